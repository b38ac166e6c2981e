#pragma once

#include "devices/InterfaceOpc.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace opc {

class CanalLinha;

// The PLC of an OPC conveyor line, served over the loopback line protocol of
// ProtocoloPlc.h. It offers the station's write tag, the identifier tag and 32 read tags and
// plays the conveyor's handshake:
//
//   1. when the station's tag is "1" (idle), the identifier "0" and that "0" has been read
//      once, the next queued event goes into the read tags (tag i holds the character code
//      of character i, empty past the event's end) and the identifier becomes "1";
//   2. when the station's tag goes to "0" after it read the 32 read tags of the event shown,
//      the event counts as consumed and the identifier drops to "0".
//
// Runs its own thread: usable from tests without an event loop and from line-sim. Every
// public method may be called from any thread. Stops by itself after `duracaoMaxima`.
class SimuladorPlc {
public:
    // The names of the tags; the demo plant's by default.
    struct Tags {
        std::string estacao = "CB1_Estacao";
        std::string identificador = "CB1_Identificador";
        std::string leitura = "CB1_Balanza";  // leitura[0] .. leitura[31]
    };

    // Faults to play. Counts are of requests: each faulty answer uses one up.
    struct Falhas {
        // ADD of these names answers ERR, as for a tag the PLC does not have.
        std::set<std::string> tagsAusentes;
        // The next reads of the identifier answer ERR.
        int leiturasIdentificadorComErro = 0;
        // The next reads of read tag `indiceTagNaoInteira`, while an event is shown, give
        // its character as text instead of its code.
        int leiturasTagNaoInteira = 0;
        int indiceTagNaoInteira = 0;
        // After the next event is consumed the identifier still reads "1" this many times.
        int leiturasIdentificadorLento = 0;
    };

    struct Opcoes {
        std::string servidor = "Orvex.PlcSimulado.1";
        Tags tags;
        Falhas falhas;
        std::chrono::milliseconds duracaoMaxima{std::chrono::minutes(10)};
    };

    static constexpr int kTagsLeitura = 32;

    explicit SimuladorPlc(Opcoes opcoes);
    ~SimuladorPlc();
    SimuladorPlc(const SimuladorPlc&) = delete;
    SimuladorPlc& operator=(const SimuladorPlc&) = delete;

    // Listens on 127.0.0.1:porta (0: any free port) and starts serving. Returns the port,
    // or 0 with the reason in *erro. Call once.
    uint16_t iniciar(uint16_t porta, std::string* erro);
    // Stops serving and closes every connection; also done by the destructor.
    void parar();
    // True once serving ended (stopped, or its time ran out).
    bool encerrado() const;

    // Queues an event (8-bit text; only its first 32 characters fit in the read tags).
    void enfileirar(const std::string& evento);
    void definirFalhas(const Falhas& falhas);

    // The events the station took, in order; an event taken twice appears twice.
    std::vector<std::string> eventosConsumidos() const;
    // Waits until `quantidade` events were consumed; false when the time-out passed or the
    // simulator ended first.
    bool esperarConsumidos(size_t quantidade, std::chrono::milliseconds prazo) const;
    // Events queued and not yet shown to the station.
    size_t eventosPendentes() const;
    // The names the clients asked to add (ADD), in arrival order, refused ones included.
    std::vector<std::string> itensPedidos() const;

    // The current values, as text ("" for an empty tag).
    std::string valorEstacao() const;
    std::string valorIdentificador() const;
    // Waits until the station's tag holds `valor`; false when the time-out passed first.
    bool esperarEstacao(const std::string& valor, std::chrono::milliseconds prazo) const;

private:
    struct Cliente;

    void servir();
    void atender(Cliente& cliente, const std::string& pedido);
    std::string responder(Cliente& cliente, const std::string& pedido,
                          std::vector<std::string>* extras);
    std::string ler(int32_t item);
    std::string escrever(int32_t item, const std::string& valor);
    void avancar();
    void baixarIdentificador();
    void mostrarProximoEvento();

    // Tag handles: 1 the station's tag, 2 the identifier, 3.. the read tags.
    static constexpr int32_t kItemEstacao = 1;
    static constexpr int32_t kItemIdentificador = 2;
    static constexpr int32_t kPrimeiroItemLeitura = 3;
    std::vector<std::string> nomesTags() const;

    const Opcoes m_opcoes;
    mutable std::mutex m_trava;
    mutable std::condition_variable m_mudou;
    Falhas m_falhas;
    std::vector<VarianteOpc> m_valores;  // by handle - 1
    std::deque<std::string> m_fila;
    std::string m_eventoMostrado;
    bool m_temEventoMostrado = false;
    std::set<int> m_tagsLidas;   // read tags read since the event was shown
    bool m_zeroVisto = false;    // the identifier's "0" was read since it dropped
    int m_leiturasAteQueda = 0;  // slow drop: identifier reads left before it goes "0"
    std::vector<std::string> m_consumidos;
    std::vector<std::string> m_itensPedidos;
    bool m_encerrado = false;

    int m_escuta = -1;
    int m_despertar[2] = {-1, -1};
    std::thread m_servidor;
};

}  // namespace opc
