/*
 * Simulates a PLC on loopback. iniciar opens a listening socket and a wake pipe, then starts a
 * thread running servir. servir polls the pipe, the listener and every client until the deadline
 * passes, the pipe's write end closes or poll fails. Each complete line from a client goes through
 * atender and responder; a client must first send HELLO with the configured server name. Under
 * m_trava, ITEMS, ADD, READ and WRITE act on the tag values, and avancar may then show the next
 * queued event. The public test methods share that state under the same lock, and changes wake
 * waiters through m_mudou.
 */
#include "SimuladorPlc.h"

#include "CanalLinha.h"
#include "ProtocoloPlc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace opc {
namespace {

using Relogio = std::chrono::steady_clock;

// A client that does not take its reply in this time is left behind.
constexpr std::chrono::milliseconds kPrazoEnvio{1000};

// Other types give "", which the handshake checks treat as neither "0" nor "1". Text is cut at
// OPC_TAMANHO_TEXTO even without a terminator.
std::string textoDoValor(const VarianteOpc& valor) {
    switch (valor.tipo) {
        case OPC_INTEIRO:
            return std::to_string(valor.inteiro);
        case OPC_TEXTO:
            return std::string(valor.texto, strnlen(valor.texto, OPC_TAMANHO_TEXTO));
        default:
            return {};
    }
}

std::string erroSistema(const char* onde) {
    return std::string(onde) + ": " + std::strerror(errno);
}

}  // namespace

struct SimuladorPlc::Cliente {
    std::unique_ptr<CanalLinha> canal;
    bool saudado = false;
};

// m_falhas is a working copy whose counters run down as faults are played; definirFalhas replaces
// it.
SimuladorPlc::SimuladorPlc(Opcoes opcoes) : m_opcoes(std::move(opcoes)), m_falhas(m_opcoes.falhas) {
    // 3 - 1 + 32 = 34 slots, handle h at index h - 1. The station's tag starts empty, so no event
    // is shown until a client writes "1".
    m_valores.resize(kPrimeiroItemLeitura - 1 + kTagsLeitura);
    m_valores[kItemIdentificador - 1] = varianteDeTexto("0");
}

SimuladorPlc::~SimuladorPlc() {
    parar();
    // parar has already set the write end to -1, so it is not closed twice. Descriptors opened
    // before a failed iniciar are closed here.
    for (const int fd : {m_escuta, m_despertar[0], m_despertar[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

uint16_t SimuladorPlc::iniciar(uint16_t porta, std::string* erro) {
    m_escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_escuta < 0) {
        *erro = erroSistema("socket");
        return 0;
    }
    const int sim = 1;
    // Lets a new simulator bind the same port right after an earlier one closed it.
    setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // With porta 0, getsockname fills in the port the kernel chose, which is returned.
    if (bind(m_escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        listen(m_escuta, 8) != 0 ||
        getsockname(m_escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        *erro = erroSistema("listen");
        return 0;
    }
    if (pipe2(m_despertar, O_CLOEXEC) != 0) {
        *erro = erroSistema("pipe");
        return 0;
    }
    // The thread starts only after every setup step succeeded, so on failure parar finds nothing
    // to join.
    m_servidor = std::thread([this] { servir(); });
    return ntohs(endereco.sin_port);
}

void SimuladorPlc::parar() {
    if (m_servidor.joinable()) {
        // Closing the pipe's write end wakes the serving thread's poll.
        close(m_despertar[1]);
        m_despertar[1] = -1;
        m_servidor.join();
    }
}

bool SimuladorPlc::encerrado() const {
    std::lock_guard trava(m_trava);
    return m_encerrado;
}

void SimuladorPlc::servir() {
    const auto limite = Relogio::now() + m_opcoes.duracaoMaxima;
    std::vector<std::unique_ptr<Cliente>> clientes;
    for (;;) {
        const auto restante =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
        if (restante.count() <= 0) {
            break;
        }
        // Slot 0 is the pipe and slot 1 the listener, so client i is at slot i + 2.
        std::vector<pollfd> vigiados{{m_despertar[0], POLLIN, 0}, {m_escuta, POLLIN, 0}};
        for (const auto& c : clientes) {
            vigiados.push_back({c->canal->socket(), POLLIN, 0});
        }
        const int prontos =
            poll(vigiados.data(), vigiados.size(), static_cast<int>(restante.count()));
        if (prontos < 0 && errno != EINTR) {
            break;
        }
        // Any event on the read end, including the hang-up after the write end closes, ends
        // serving.
        if (vigiados[0].revents != 0) {
            break;
        }
        // Requests of the clients that were polled; a client closed here is removed after.
        std::vector<Cliente*> fechados;
        for (size_t i = 0; i < clientes.size(); ++i) {
            if (vigiados[i + 2].revents == 0) {
                continue;
            }
            Cliente& cliente = *clientes[i];
            // Lines already received are answered even when this read found the peer closed; the
            // client is dropped only afterwards.
            const bool aberto = cliente.canal->lerDisponivel();
            std::string pedido;
            while (cliente.canal->extrairLinha(&pedido)) {
                atender(cliente, pedido);
            }
            if (!aberto) {
                fechados.push_back(&cliente);
            }
        }
        // Removed after the loop so that clientes stays aligned with vigiados while it is walked.
        std::erase_if(clientes, [&](const auto& c) {
            return std::find(fechados.begin(), fechados.end(), c.get()) != fechados.end();
        });
        // Accepted last, so a new client is polled from the next round.
        if (vigiados[1].revents != 0) {
            const int s = accept4(m_escuta, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (s >= 0) {
                auto novo = std::make_unique<Cliente>();
                novo->canal = std::make_unique<CanalLinha>(s);
                clientes.push_back(std::move(novo));
            }
        }
    }
    // Ended: nobody may connect any more, nor be left waiting for an answer.
    clientes.clear();
    close(m_escuta);
    m_escuta = -1;
    // Set under the lock and announced, so esperarConsumidos stops waiting once serving ends.
    std::lock_guard trava(m_trava);
    m_encerrado = true;
    m_mudou.notify_all();
}

void SimuladorPlc::atender(Cliente& cliente, const std::string& pedido) {
    std::vector<std::string> extras;
    const std::string resposta = responder(cliente, pedido, &extras);
    // When the reply cannot be sent within kPrazoEnvio, the extra lines are dropped too.
    if (!cliente.canal->enviarLinha(resposta, kPrazoEnvio)) {
        return;
    }
    for (const auto& linha : extras) {
        if (!cliente.canal->enviarLinha(linha, kPrazoEnvio)) {
            return;
        }
    }
}

std::string SimuladorPlc::responder(Cliente& cliente, const std::string& pedido,
                                    std::vector<std::string>* extras) {
    // "WRITE 1 0" gives command WRITE and argument "1 0"; a line without a space has an empty
    // argument.
    const size_t espaco = pedido.find(' ');
    const std::string comando = pedido.substr(0, espaco);
    const std::string argumento = espaco == std::string::npos ? "" : pedido.substr(espaco + 1);
    if (comando == "HELLO") {
        // A later HELLO with the wrong name withdraws the greeting.
        cliente.saudado = argumento == m_opcoes.servidor;
        return cliente.saudado ? "OK" : "ERR";
    }
    if (!cliente.saudado) {
        return "ERR";
    }
    // saudado is touched only by the serving thread, so the lock is needed only from here on.
    std::lock_guard trava(m_trava);
    if (comando == "ITEMS") {
        *extras = nomesTags();
        return "OK " + std::to_string(extras->size());
    }
    if (comando == "ADD") {
        // Recorded before validation, so refused names are listed too.
        m_itensPedidos.push_back(argumento);
        const auto nomes = nomesTags();
        const auto encontrado = std::find(nomes.begin(), nomes.end(), argumento);
        if (encontrado == nomes.end() || m_falhas.tagsAusentes.count(argumento) != 0) {
            return "ERR";
        }
        // Handles follow nomesTags' order: estacao 1, identificador 2, leitura[0] 3, matching the
        // k constants.
        return "OK " + std::to_string(encontrado - nomes.begin() + 1);
    }
    const size_t separador = argumento.find(' ');
    const auto item = inteiroDecimal(std::string_view(argumento).substr(0, separador));
    // A handle outside 1..34 answers ERR without calling avancar.
    if (!item || *item < 1 || *item > static_cast<int64_t>(m_valores.size())) {
        return "ERR";
    }
    std::string resposta = "ERR";
    // READ must carry no value and WRITE must carry one; any other command with a valid handle
    // still answers ERR but still advances.
    if (comando == "READ" && separador == std::string::npos) {
        resposta = ler(static_cast<int32_t>(*item));
    } else if (comando == "WRITE" && separador != std::string::npos) {
        resposta = escrever(static_cast<int32_t>(*item), argumento.substr(separador + 1));
    }
    avancar();
    m_mudou.notify_all();
    return resposta;
}

std::vector<std::string> SimuladorPlc::nomesTags() const {
    std::vector<std::string> nomes{m_opcoes.tags.estacao, m_opcoes.tags.identificador};
    for (int i = 0; i < kTagsLeitura; ++i) {
        nomes.push_back(m_opcoes.tags.leitura + '[' + std::to_string(i) + ']');
    }
    return nomes;
}

std::string SimuladorPlc::ler(int32_t item) {
    const int64_t agora = horarioArquivoAgora();
    VarianteOpc& valor = m_valores[static_cast<size_t>(item - 1)];
    if (item == kItemIdentificador) {
        // This fault answers before m_zeroVisto is touched, so an erroring read does not count as
        // seeing "0".
        if (m_falhas.leiturasIdentificadorComErro > 0) {
            --m_falhas.leiturasIdentificadorComErro;
            return "ERR";
        }
        // Formatted before any drop: with leiturasIdentificadorLento 2, the first two reads after
        // consumption return "1", the second one drops it, and the third returns "0".
        const std::string resposta = formatarLeitura(valor, agora);
        if (textoDoValor(valor) == "0") {
            m_zeroVisto = true;
        } else if (m_leiturasAteQueda > 0 && --m_leiturasAteQueda == 0) {
            baixarIdentificador();
        }
        return resposta;
    }
    // A set, so reading one tag twice counts once; reads made while no event is shown are not
    // tracked.
    if (item >= kPrimeiroItemLeitura && m_temEventoMostrado) {
        const int indice = item - kPrimeiroItemLeitura;
        m_tagsLidas.insert(indice);
        // An index past the event's end has no character, so the fault does not apply there.
        if (indice == m_falhas.indiceTagNaoInteira && m_falhas.leiturasTagNaoInteira > 0 &&
            static_cast<size_t>(indice) < m_eventoMostrado.size()) {
            --m_falhas.leiturasTagNaoInteira;
            return formatarLeitura(
                varianteDeTexto(std::string(1, m_eventoMostrado[static_cast<size_t>(indice)])),
                agora);
        }
    }
    return formatarLeitura(valor, agora);
}

std::string SimuladorPlc::escrever(int32_t item, const std::string& conteudo) {
    const auto valor = interpretarValorEscrita(conteudo);
    // Only the station's tag is written by the station; the others belong to the PLC.
    if (item != kItemEstacao || !valor) {
        return "ERR";
    }
    VarianteOpc& estacao = m_valores[kItemEstacao - 1];
    const std::string anterior = textoDoValor(estacao);
    estacao = *valor;
    const bool identificadorAlto = textoDoValor(m_valores[kItemIdentificador - 1]) == "1";
    // Repeating "0" does not consume twice, because the previous value must differ. The identifier
    // must be "1" and all 32 read tags must have been read.
    if (textoDoValor(estacao) == "0" && anterior != "0" && identificadorAlto &&
        m_temEventoMostrado && static_cast<int>(m_tagsLidas.size()) == kTagsLeitura) {
        // The station took the event shown.
        m_consumidos.push_back(m_eventoMostrado);
        m_tagsLidas.clear();
        // The slow-drop fault is used by one consumption only.
        m_leiturasAteQueda = m_falhas.leiturasIdentificadorLento;
        m_falhas.leiturasIdentificadorLento = 0;
        if (m_leiturasAteQueda == 0) {
            baixarIdentificador();
        }
    }
    return "OK";
}

void SimuladorPlc::baixarIdentificador() {
    // m_zeroVisto is reset so the new "0" must be read once before another event is shown.
    m_valores[kItemIdentificador - 1] = varianteDeTexto("0");
    m_temEventoMostrado = false;
    m_zeroVisto = false;
}

void SimuladorPlc::avancar() {
    // "1" on the station's tag means idle.
    const bool estacaoLivre = textoDoValor(m_valores[kItemEstacao - 1]) == "1";
    const bool identificadorBaixo = textoDoValor(m_valores[kItemIdentificador - 1]) == "0";
    if (estacaoLivre && identificadorBaixo && m_zeroVisto && !m_fila.empty()) {
        mostrarProximoEvento();
    }
}

void SimuladorPlc::mostrarProximoEvento() {
    m_eventoMostrado = m_fila.front().substr(0, kTagsLeitura);
    m_fila.pop_front();
    for (int i = 0; i < kTagsLeitura; ++i) {
        VarianteOpc& tag = m_valores[static_cast<size_t>(kPrimeiroItemLeitura - 1 + i)];
        // Taken as unsigned char, so 8-bit characters give codes 128..255 rather than negatives.
        // Positions past the event's end get an empty VarianteOpc.
        tag = static_cast<size_t>(i) < m_eventoMostrado.size()
                  ? varianteDeInteiro(static_cast<unsigned char>(m_eventoMostrado[i]))
                  : VarianteOpc{};
    }
    m_tagsLidas.clear();
    m_temEventoMostrado = true;
    m_valores[kItemIdentificador - 1] = varianteDeTexto("1");
}

void SimuladorPlc::enfileirar(const std::string& evento) {
    std::lock_guard trava(m_trava);
    m_fila.push_back(evento);
    // An event can be shown at once, without waiting for a client request, when the handshake
    // already allows it.
    avancar();
    m_mudou.notify_all();
}

void SimuladorPlc::definirFalhas(const Falhas& falhas) {
    std::lock_guard trava(m_trava);
    // Replaces every counter, including ones partly used up.
    m_falhas = falhas;
}

std::vector<std::string> SimuladorPlc::eventosConsumidos() const {
    std::lock_guard trava(m_trava);
    return m_consumidos;
}

bool SimuladorPlc::esperarConsumidos(size_t quantidade, std::chrono::milliseconds prazo) const {
    std::unique_lock trava(m_trava);
    // The count is checked again, so an early wake caused by shutdown returns false.
    m_mudou.wait_for(trava, prazo,
                     [&] { return m_consumidos.size() >= quantidade || m_encerrado; });
    return m_consumidos.size() >= quantidade;
}

size_t SimuladorPlc::eventosPendentes() const {
    std::lock_guard trava(m_trava);
    return m_fila.size();
}

std::vector<std::string> SimuladorPlc::itensPedidos() const {
    std::lock_guard trava(m_trava);
    return m_itensPedidos;
}

std::string SimuladorPlc::valorEstacao() const {
    std::lock_guard trava(m_trava);
    return textoDoValor(m_valores[kItemEstacao - 1]);
}

std::string SimuladorPlc::valorIdentificador() const {
    std::lock_guard trava(m_trava);
    return textoDoValor(m_valores[kItemIdentificador - 1]);
}

bool SimuladorPlc::esperarEstacao(const std::string& valor, std::chrono::milliseconds prazo) const {
    std::unique_lock trava(m_trava);
    // Unlike esperarConsumidos, this wait does not stop early when serving ends; it returns the
    // predicate's value at the time-out.
    return m_mudou.wait_for(trava, prazo,
                            [&] { return textoDoValor(m_valores[kItemEstacao - 1]) == valor; });
}

}  // namespace opc
