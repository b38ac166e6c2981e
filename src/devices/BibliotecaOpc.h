#pragma once

#include "devices/InterfaceOpc.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLibrary;

namespace devices {

// The OPC client library "WTClient.DLL", loaded at run time from a folder (the host
// executable's), its eleven entry points resolved by name and kept for the process.
//
// The names the station asks for are the decorated ones of the original platform
// ("_ConnectOPC@12"); an ELF library exports plain C symbols, so each decorated name maps to
// its plain symbol ("ConnectOPC"). An entry point that could not be resolved is null and is
// never called: each call below then reports failure (connection -1, handle 0, status -1)
// and the caller takes its failure path.
//
// Thread-safe as the library is: any thread may call.
class BibliotecaOpc {
public:
    // The library's file name, exactly.
    static QString nomeArquivo();
    // Loads the library from `pasta`. Returns null when the file is missing or cannot be
    // loaded, with the reason in *erro. A library that loads with entry points missing is
    // returned: entradasAusentes() names them.
    static std::unique_ptr<BibliotecaOpc> carregar(const QString& pasta, QString* erro);
    ~BibliotecaOpc();

    // The decorated names that could not be resolved, in the order of the table.
    QStringList entradasAusentes() const;

    // Texts are cut at 100 characters and converted to the station's 8-bit code page.
    int32_t ConnectOPC(const QString& maquina, const QString& servidor, bool bufferizar) const;
    int32_t AddOPCGroup(int32_t conexao, const QString& nome, int32_t* taxa,
                        float* bandaMorta) const;
    int32_t NumberOfOPCItems(int32_t conexao) const;
    // The name of item `indice` (0-based) in a 100-byte buffer; empty text on failure.
    QString GetOPCItemName(int32_t conexao, int32_t indice) const;
    int32_t AddOPCItem(int32_t conexao, int32_t grupo, const QString& item) const;
    int32_t ReadOPCItem(int32_t conexao, int32_t grupo, int32_t item, VarianteOpc* valor,
                        int64_t* horario, int32_t* qualidade) const;
    int32_t ConvertFileTimeToVBDate(const int64_t* horario, double* data) const;
    int32_t WriteOPCItem(int32_t conexao, int32_t grupo, int32_t item, const VarianteOpc& valor,
                         int32_t flag) const;
    int32_t RemoveOPCItem(int32_t conexao, int32_t grupo, int32_t item) const;
    int32_t RemoveOPCGroup(int32_t conexao, int32_t grupo) const;
    int32_t DisconnectOPC(int32_t conexao) const;

private:
    BibliotecaOpc();
    struct Entradas;
    std::unique_ptr<QLibrary> m_biblioteca;
    std::unique_ptr<Entradas> m_entradas;
};

// A variant holding a text (an OLE text variant), cut to the variant's room.
VarianteOpc varianteTexto(const QString& texto);
// The value of a variant as text (empty for an empty variant); integers in decimal.
QString textoVariante(const VarianteOpc& valor);

}  // namespace devices
