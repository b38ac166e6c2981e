#pragma once

// The C interface of the OPC client library (WTClient.DLL): what the station's loader
// resolves and what our own library exports. Handles are 32-bit integers, texts are
// NUL-terminated 8-bit strings, every call is thread-safe (the main thread connects, adds
// items and writes; the reading thread reads).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A small tagged value: the library's stand-in for an OLE variant.
enum TipoVarianteOpc { OPC_VAZIO = 0, OPC_INTEIRO = 1, OPC_REAL = 2, OPC_TEXTO = 3 };

#define OPC_TAMANHO_TEXTO 256

typedef struct VarianteOpc {
    int32_t tipo;                   // TipoVarianteOpc
    int32_t inteiro;                // OPC_INTEIRO
    double real;                    // OPC_REAL
    char texto[OPC_TAMANHO_TEXTO];  // OPC_TEXTO, NUL-terminated
} VarianteOpc;

typedef int32_t (*FnConnectOPC)(const char* machine, const char* server, int32_t enableBuffering);
typedef int32_t (*FnAddOPCGroup)(int32_t conn, const char* name, int32_t* updateRate,
                                 float* deadBand);
typedef int32_t (*FnNumberOfOPCItems)(int32_t conn);
typedef int32_t (*FnGetOPCItemName)(int32_t conn, int32_t index, char* buffer, int32_t size);
typedef int32_t (*FnAddOPCItem)(int32_t conn, int32_t group, const char* item);
typedef int32_t (*FnReadOPCItem)(int32_t conn, int32_t group, int32_t item, VarianteOpc* value,
                                 int64_t* fileTime, int32_t* quality);
typedef int32_t (*FnConvertFileTimeToVBDate)(const int64_t* fileTime, double* date);
typedef int32_t (*FnWriteOPCItem)(int32_t conn, int32_t group, int32_t item,
                                  const VarianteOpc* value, int32_t flag);
typedef int32_t (*FnRemoveOPCItem)(int32_t conn, int32_t group, int32_t item);
typedef int32_t (*FnRemoveOPCGroup)(int32_t conn, int32_t group);
typedef int32_t (*FnDisconnectOPC)(int32_t conn);

#ifdef __cplusplus
}
#endif
