// The C entry points of the OPC client library. Only these eleven are exported; each one
// forwards to the library's registry of connections.

#include "ProtocoloPlc.h"
#include "RegistroConexoes.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#define OPC_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFalha = -1;

int32_t status(bool sucesso) {
    return sucesso ? kOk : kFalha;
}

std::string texto(const char* c) {
    return c == nullptr ? std::string() : std::string(c);
}

// 100 ns intervals per day, and days from 1601-01-01 to the date epoch 1899-12-30.
constexpr double kHorarioArquivoPorDia = 864000000000.0;
constexpr double kDiasAteEpocaData = 109205.0;

// The date-time number of the platform: whole days since 1899-12-30 and the time of day as
// a fraction; before that epoch the day count is negative while the fraction still counts
// forward from midnight (so 6 a.m. of 1899-12-29 is -1.25).
double dataDeHorarioArquivo(int64_t horario) {
    const double dias = static_cast<double>(horario) / kHorarioArquivoPorDia - kDiasAteEpocaData;
    if (dias >= 0) {
        return dias;
    }
    const double inteiros = std::floor(dias);
    const double fracao = dias - inteiros;
    return inteiros - fracao;
}

}  // namespace

OPC_EXPORTA int32_t ConnectOPC(const char* /*machine: the PLC's address is a setting*/,
                               const char* server, int32_t /*enableBuffering*/) {
    return opc::RegistroConexoes::global().conectar(texto(server));
}

OPC_EXPORTA int32_t AddOPCGroup(int32_t conn, const char* /*name*/, int32_t* /*updateRate*/,
                                float* /*deadBand*/) {
    return opc::RegistroConexoes::global().adicionarGrupo(conn);
}

OPC_EXPORTA int32_t NumberOfOPCItems(int32_t conn) {
    return opc::RegistroConexoes::global().quantidadeItens(conn);
}

OPC_EXPORTA int32_t GetOPCItemName(int32_t conn, int32_t index, char* buffer, int32_t size) {
    std::string nome;
    if (buffer == nullptr || size <= 0 ||
        !opc::RegistroConexoes::global().nomeItem(conn, index, &nome)) {
        return kFalha;
    }
    const size_t tamanho = std::min(nome.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, nome.data(), tamanho);
    buffer[tamanho] = '\0';
    return kOk;
}

OPC_EXPORTA int32_t AddOPCItem(int32_t conn, int32_t group, const char* item) {
    return opc::RegistroConexoes::global().adicionarItem(conn, group, texto(item));
}

OPC_EXPORTA int32_t ReadOPCItem(int32_t conn, int32_t group, int32_t item, VarianteOpc* value,
                                int64_t* fileTime, int32_t* quality) {
    VarianteOpc lido{};
    int64_t horario = 0;
    const bool sucesso =
        opc::RegistroConexoes::global().lerItem(conn, group, item, &lido, &horario);
    if (sucesso) {
        if (value != nullptr) {
            *value = lido;
        }
        if (fileTime != nullptr) {
            *fileTime = horario;
        }
    }
    if (quality != nullptr) {
        // The OPC qualities "good" and "bad".
        *quality = sucesso ? 0xC0 : 0x00;
    }
    return status(sucesso);
}

OPC_EXPORTA int32_t ConvertFileTimeToVBDate(const int64_t* fileTime, double* date) {
    if (fileTime == nullptr || date == nullptr) {
        return kFalha;
    }
    *date = dataDeHorarioArquivo(*fileTime);
    return kOk;
}

OPC_EXPORTA int32_t WriteOPCItem(int32_t conn, int32_t group, int32_t item,
                                 const VarianteOpc* value, int32_t /*flag*/) {
    return status(value != nullptr &&
                  opc::RegistroConexoes::global().escreverItem(conn, group, item, *value));
}

OPC_EXPORTA int32_t RemoveOPCItem(int32_t conn, int32_t group, int32_t item) {
    return status(opc::RegistroConexoes::global().removerItem(conn, group, item));
}

OPC_EXPORTA int32_t RemoveOPCGroup(int32_t conn, int32_t group) {
    return status(opc::RegistroConexoes::global().removerGrupo(conn, group));
}

OPC_EXPORTA int32_t DisconnectOPC(int32_t conn) {
    return status(opc::RegistroConexoes::global().desconectar(conn));
}

// The exports keep the signatures the loader resolves them with.
static_assert(std::is_same_v<decltype(&ConnectOPC), FnConnectOPC>);
static_assert(std::is_same_v<decltype(&AddOPCGroup), FnAddOPCGroup>);
static_assert(std::is_same_v<decltype(&NumberOfOPCItems), FnNumberOfOPCItems>);
static_assert(std::is_same_v<decltype(&GetOPCItemName), FnGetOPCItemName>);
static_assert(std::is_same_v<decltype(&AddOPCItem), FnAddOPCItem>);
static_assert(std::is_same_v<decltype(&ReadOPCItem), FnReadOPCItem>);
static_assert(std::is_same_v<decltype(&ConvertFileTimeToVBDate), FnConvertFileTimeToVBDate>);
static_assert(std::is_same_v<decltype(&WriteOPCItem), FnWriteOPCItem>);
static_assert(std::is_same_v<decltype(&RemoveOPCItem), FnRemoveOPCItem>);
static_assert(std::is_same_v<decltype(&RemoveOPCGroup), FnRemoveOPCGroup>);
static_assert(std::is_same_v<decltype(&DisconnectOPC), FnDisconnectOPC>);
