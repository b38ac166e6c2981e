#pragma once

#include "BackendPlc.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace opc {

// The OPC library's state: its connections, each with its PLC backend, its groups and the
// items registered in each group. Every method may be called from any thread: the table
// has one lock, each connection another that keeps its requests one at a time, so the main
// thread's writes and the reading thread's reads never interleave on one PLC line. A
// connection removed while another thread uses it lives until that call returns.
class RegistroConexoes {
public:
    using FabricaBackend = std::function<std::unique_ptr<BackendPlc>(const std::string& servidor)>;

    explicit RegistroConexoes(FabricaBackend fabrica);

    // The library's single registry, with the backend of criarBackendPlc().
    static RegistroConexoes& global();

    // A connection handle (> 0), -1 when the PLC is unreachable or does not serve `servidor`.
    int32_t conectar(const std::string& servidor);
    // A group handle (> 0), 0 for an unknown connection.
    int32_t adicionarGrupo(int32_t conexao);
    // The number of tags the server offers, 0 when unknown; keeps the names for nomeItem.
    int32_t quantidadeItens(int32_t conexao);
    // The name of tag `indice` (0-based) of the server's list.
    bool nomeItem(int32_t conexao, int32_t indice, std::string* nome);
    // The item handle (> 0), 0 when the connection, the group or the tag is unknown.
    int32_t adicionarItem(int32_t conexao, int32_t grupo, const std::string& nome);
    // Only items registered in the group are read or written.
    bool lerItem(int32_t conexao, int32_t grupo, int32_t item, VarianteOpc* valor,
                 int64_t* horario);
    bool escreverItem(int32_t conexao, int32_t grupo, int32_t item, const VarianteOpc& valor);
    bool removerItem(int32_t conexao, int32_t grupo, int32_t item);
    bool removerGrupo(int32_t conexao, int32_t grupo);
    bool desconectar(int32_t conexao);

private:
    struct Conexao {
        std::mutex trava;  // one PLC request at a time
        std::unique_ptr<BackendPlc> backend;
        std::map<int32_t, std::set<int32_t>> grupos;
        int32_t proximoGrupo = 1;
        std::vector<std::string> nomesItens;
    };

    std::shared_ptr<Conexao> buscar(int32_t conexao) const;

    FabricaBackend m_fabrica;
    mutable std::mutex m_trava;  // the table only
    std::map<int32_t, std::shared_ptr<Conexao>> m_conexoes;
    int32_t m_proximaConexao = 1;
};

}  // namespace opc
