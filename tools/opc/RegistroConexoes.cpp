/*
 * Keeps a table of connections by handle; each entry holds its backend from the factory, its
 * groups of item handles, and its cached item names. The table's lock guards only finding, adding
 * and erasing entries. Each call then works under the connection's own lock, holding a shared_ptr,
 * so a concurrent desconectar cannot free a connection in use. Failures come back as -1, 0 or
 * false.
 */
#include "RegistroConexoes.h"

namespace opc {

RegistroConexoes::RegistroConexoes(FabricaBackend fabrica) : m_fabrica(std::move(fabrica)) {}

RegistroConexoes& RegistroConexoes::global() {
    // Built on first use, with criarBackendPlc as its factory.
    static RegistroConexoes registro(criarBackendPlc);
    return registro;
}

std::shared_ptr<RegistroConexoes::Conexao> RegistroConexoes::buscar(int32_t conexao) const {
    std::lock_guard trava(m_trava);
    const auto encontrada = m_conexoes.find(conexao);
    // Returns a shared_ptr copy, so the connection outlives a desconectar that happens meanwhile.
    return encontrada == m_conexoes.end() ? nullptr : encontrada->second;
}

int32_t RegistroConexoes::conectar(const std::string& servidor) {
    auto nova = std::make_shared<Conexao>();
    nova->backend = m_fabrica(servidor);
    // The PLC is reached outside the table's lock: a slow PLC must not hold other callers.
    if (nova->backend == nullptr || !nova->backend->conectar(servidor)) {
        // A failed connection gets no handle, and its backend goes away with nova.
        return -1;
    }
    std::lock_guard trava(m_trava);
    // Each connection takes the counter's next number, so an erased handle is not handed out again
    // by it.
    const int32_t handle = m_proximaConexao++;
    m_conexoes.emplace(handle, std::move(nova));
    return handle;
}

int32_t RegistroConexoes::adicionarGrupo(int32_t conexao) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return 0;
    }
    std::lock_guard trava(c->trava);
    const int32_t grupo = c->proximoGrupo++;
    // operator[] creates the group, empty.
    c->grupos[grupo];
    return grupo;
}

int32_t RegistroConexoes::quantidadeItens(int32_t conexao) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return 0;
    }
    std::lock_guard trava(c->trava);
    // Refreshes the cached names on every call. On failure it returns 0 and leaves the cache as
    // listarItens left it.
    if (!c->backend->listarItens(&c->nomesItens)) {
        return 0;
    }
    return static_cast<int32_t>(c->nomesItens.size());
}

bool RegistroConexoes::nomeItem(int32_t conexao, int32_t indice, std::string* nome) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return false;
    }
    std::lock_guard trava(c->trava);
    // Lists only when the cache is empty, so the backend is asked again on each call while its
    // list stays empty.
    if (c->nomesItens.empty() && !c->backend->listarItens(&c->nomesItens)) {
        return false;
    }
    if (indice < 0 || static_cast<size_t>(indice) >= c->nomesItens.size()) {
        return false;
    }
    *nome = c->nomesItens[static_cast<size_t>(indice)];
    return true;
}

int32_t RegistroConexoes::adicionarItem(int32_t conexao, int32_t grupo, const std::string& nome) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return 0;
    }
    std::lock_guard trava(c->trava);
    const auto g = c->grupos.find(grupo);
    if (g == c->grupos.end()) {
        return 0;
    }
    const int32_t item = c->backend->adicionarItem(nome);
    // Only positive handles are recorded in the group; any other value is passed back unrecorded.
    if (item > 0) {
        g->second.insert(item);
    }
    return item;
}

bool RegistroConexoes::lerItem(int32_t conexao, int32_t grupo, int32_t item, VarianteOpc* valor,
                               int64_t* horario) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return false;
    }
    std::lock_guard trava(c->trava);
    const auto g = c->grupos.find(grupo);
    // The item must belong to the group; otherwise the backend is not asked.
    return g != c->grupos.end() && g->second.count(item) != 0 &&
           c->backend->lerItem(item, valor, horario);
}

bool RegistroConexoes::escreverItem(int32_t conexao, int32_t grupo, int32_t item,
                                    const VarianteOpc& valor) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return false;
    }
    std::lock_guard trava(c->trava);
    const auto g = c->grupos.find(grupo);
    return g != c->grupos.end() && g->second.count(item) != 0 &&
           c->backend->escreverItem(item, valor);
}

bool RegistroConexoes::removerItem(int32_t conexao, int32_t grupo, int32_t item) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return false;
    }
    std::lock_guard trava(c->trava);
    const auto g = c->grupos.find(grupo);
    // Removal only takes the item out of the group; the backend is not told.
    return g != c->grupos.end() && g->second.erase(item) != 0;
}

bool RegistroConexoes::removerGrupo(int32_t conexao, int32_t grupo) {
    const auto c = buscar(conexao);
    if (c == nullptr) {
        return false;
    }
    std::lock_guard trava(c->trava);
    return c->grupos.erase(grupo) != 0;
}

bool RegistroConexoes::desconectar(int32_t conexao) {
    std::lock_guard trava(m_trava);
    // Erasing drops only the table's reference; the connection and its backend live until the last
    // caller holding them returns.
    return m_conexoes.erase(conexao) != 0;
}

}  // namespace opc
