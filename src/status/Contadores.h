#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace status {

// Which line of which station a count belongs to.
struct ChaveLinha {
    QString estacao;
    QString linha;
    bool operator<(const ChaveLinha& outra) const {
        return std::tie(estacao, linha) < std::tie(outra.estacao, outra.linha);
    }
};
ChaveLinha chaveLinha(const QString& estacao, double idLinhaProducao);
// The key of what a reading thread took from its console: its station and line.
template <typename Retrato>
ChaveLinha chaveDe(const Retrato& retrato) {
    return chaveLinha(retrato.estacao, retrato.idLinhaProducao);
}

// The success row's message: a stored box.
inline QString kMensagemSucesso() {
    return QStringLiteral("Gerado Lote Entrada");
}

// The outcome a row counts under: the code of a coded message ("ERROR_0002: ..." gives
// ERROR_0002), or the whole message otherwise.
QString codigoDesfecho(const QString& mensagem);

enum class Dispositivo { Esteira, Leitor, Balanca, Plc, Impressora };
inline constexpr std::array kDispositivos{Dispositivo::Esteira, Dispositivo::Leitor,
                                          Dispositivo::Balanca, Dispositivo::Plc,
                                          Dispositivo::Impressora};
enum class EstadoDispositivo { Desconhecido, Conectado, Desconectado };
QString nomeDispositivo(Dispositivo dispositivo);  // conveyor, reader, ...
QString nomeEstado(EstadoDispositivo estado);      // unknown, connected, disconnected

// The upper bounds of a box's times (a cycle of seconds) and of a wait for the database's
// write lock (mostly milliseconds, up to a lock time-out).
inline constexpr std::array kLimitesCaixa{0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 10.0, 30.0};
inline constexpr std::array kLimitesTrava{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                          0.25,  0.5,    1.0,   2.5,  5.0,   10.0, 30.0};

// A histogram of seconds with fixed upper bounds, given once (the last bucket, +Inf, is the
// count).
struct Histograma {
    explicit Histograma(std::span<const double> limitesBaldes)
        : limites(limitesBaldes), cumulativos(limitesBaldes.size()) {}
    std::span<const double> limites;
    std::vector<quint64> cumulativos;
    quint64 contagem = 0;
    double soma = 0;
    void observar(double segundos);
};

// One recorded row, as the status page lists it.
struct EventoRegistrado {
    QDateTime quando;
    QString mensagem;
};

// What became of one box: the messages of its rows (a stored box whose label failed has its
// success row and its error row), and, for a stored box, its cycle from the event to its
// label job done with the label printed, and to its rows committed.
struct CaixaRegistrada {
    std::vector<QString> mensagens;
    std::optional<double> cicloSegundos;       // from the event to its label printed
    std::optional<double> armazenadaSegundos;  // from the event to its rows committed
    bool falhaEtiqueta = false;
    QDateTime quando;
};

// What one line of a station did since the station started.
struct EstadoLinha {
    std::map<QString, quint64> desfechos;       // rows by outcome code
    Histograma cicloCaixa{kLimitesCaixa};       // event to stored and labelled box
    Histograma caixaArmazenada{kLimitesCaixa};  // event to the box's rows committed
    // A transaction's wait for the database's write lock.
    Histograma esperaTravaEscrita{kLimitesTrava};
    quint64 falhasEtiqueta = 0;
    bool producaoRodando = false;
    std::array<EstadoDispositivo, kDispositivos.size()> dispositivos{};
    QDateTime ultimaCaixa;                                       // invalid before the first box
    std::deque<EventoRegistrado> ultimosEventos;                 // newest first
    std::vector<std::pair<QDateTime, quint64>> caixasPorMinuto;  // oldest first, last hour
};

// The station's counters, fed by the reading threads and read by the status endpoint. Every
// call takes one mutex for a few assignments, so a reading thread never waits on a request
// for longer than a copy; any thread may call.
class Contadores {
public:
    static constexpr std::size_t kUltimosEventos = 50;
    static constexpr int kMinutosGuardados = 60;

    // The counters the station's threads feed.
    static Contadores& daEstacao();

    // One box's end: its rows, its cycle and whether its label failed.
    void registrarCaixa(const ChaveLinha& chave, const CaixaRegistrada& caixa);
    void definirProducao(const ChaveLinha& chave, bool rodando);
    void registrarEsperaTravaEscrita(const ChaveLinha& chave, double segundos);
    void definirDispositivo(const ChaveLinha& chave, Dispositivo dispositivo,
                            EstadoDispositivo estado);

    // A copy of every line's state, for one answer.
    std::map<ChaveLinha, EstadoLinha> retrato() const;

private:
    mutable std::mutex m_trava;
    std::map<ChaveLinha, EstadoLinha> m_linhas;
};

// The reading thread's measure of one box: made when the box's event arrived, it records the
// box's rows when it goes (at the end of the box, or when the box ends in an exception). It
// reads the box's fields by reference: the event text, its error and its success row's id.
class MedidaCaixa {
public:
    MedidaCaixa(ChaveLinha chave, const QString& evento, const QString& erro,
                const double& idSucesso);
    // The thread's console snapshot and its box (FRetorno, vERRO, idSucesso).
    template <typename Retrato, typename Caixa>
    MedidaCaixa(const Retrato& retrato, const Caixa& caixa)
        : MedidaCaixa(chaveDe(retrato), caixa.FRetorno, caixa.vERRO, caixa.idSucesso) {}
    ~MedidaCaixa();
    MedidaCaixa(const MedidaCaixa&) = delete;
    MedidaCaixa& operator=(const MedidaCaixa&) = delete;

private:
    ChaveLinha m_chave;
    const QString& m_evento;
    const QString& m_erro;
    const double& m_idSucesso;
    std::chrono::steady_clock::time_point m_inicio = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> m_armazenada;
    std::optional<std::chrono::steady_clock::time_point> m_etiquetada;
    int m_excecoesAntes = std::uncaught_exceptions();
    MedidaCaixa* m_anterior;

    friend void caixaArmazenada();
    friend void etiquetaImpressa();
};

// The current box of the calling thread (its MedidaCaixa) had its rows committed; nothing
// when the thread measures no box.
void caixaArmazenada();
// The label job of the calling thread's current box finished with its label printed: the
// box's cycle ends here, not when the thread is done with the box (its reply and refresh).
// Nothing when the thread measures no box.
void etiquetaImpressa();

// Production of a line runs while this lives (the reading thread's body).
class ProducaoRodando {
public:
    explicit ProducaoRodando(ChaveLinha chave);
    template <typename Retrato>
    explicit ProducaoRodando(const Retrato& retrato) : ProducaoRodando(chaveDe(retrato)) {}
    ~ProducaoRodando();
    ProducaoRodando(const ProducaoRodando&) = delete;
    ProducaoRodando& operator=(const ProducaoRodando&) = delete;

private:
    ChaveLinha m_chave;
    const ChaveLinha* m_anterior;
};

// The calling thread waited for the database's write lock: counted under the line whose
// production runs on this thread (its ProducaoRodando); a thread of no line is not counted.
void esperaTravaEscrita(std::chrono::nanoseconds espera);

// The calling thread's label job reached its line's printer (true) or could not (false):
// the printer's state of the line whose production runs on this thread (its
// ProducaoRodando); a thread of no line reports nothing.
void impressoraAlcancada(bool alcancada);

// A device of the line was connected (true) or lost (false).
void dispositivoConectado(const ChaveLinha& chave, Dispositivo dispositivo, bool conectado);
template <typename Retrato>
void dispositivoConectado(const Retrato& retrato, Dispositivo dispositivo, bool conectado) {
    dispositivoConectado(chaveDe(retrato), dispositivo, conectado);
}

}  // namespace status
