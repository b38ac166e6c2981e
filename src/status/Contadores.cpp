/*
 * Keeps the station's per-line counts behind one mutex and feeds them from the reading threads. A
 * MedidaCaixa lives for one box on the thread that handles it, and its constructor makes it that
 * thread's current measure. This lets caixaArmazenada and etiquetaImpressa stamp times without
 * being handed it, and its destructor turns what the box's fields hold into a CaixaRegistrada for
 * registrarCaixa. ProducaoRodando does the same for the line key, so write-lock waits and printer
 * states go under the line running on the calling thread. Both keep the previous pointer and
 * restore it when they go, so they nest.
 */
#include "Contadores.h"

#include <algorithm>
#include <exception>

namespace status {
namespace {
// The box the calling reading thread is measuring.
thread_local MedidaCaixa* t_medidaAtual = nullptr;
// The line whose production runs on this thread, if any.
thread_local const ChaveLinha* t_linhaAtual = nullptr;
}  // namespace

// The line id is cut to an integer: 12.0 and 12.7 both give line "12".
ChaveLinha chaveLinha(const QString& estacao, double idLinhaProducao) {
    return {estacao, QString::number(qint64(idLinhaProducao))};
}

// "ERROR_0002: peso" gives ERROR_0002, and a coded message with no colon gives itself trimmed. The
// success message has no prefix, so it counts under its whole text.
QString codigoDesfecho(const QString& mensagem) {
    static const QString prefixo = QStringLiteral("ERROR_");
    if (!mensagem.startsWith(prefixo)) {
        return mensagem;
    }
    const qsizetype fim = mensagem.indexOf(QLatin1Char(':'));
    return mensagem.left(fim < 0 ? mensagem.size() : fim).trimmed();
}

QString nomeDispositivo(Dispositivo dispositivo) {
    switch (dispositivo) {
        case Dispositivo::Esteira:
            return QStringLiteral("conveyor");
        case Dispositivo::Leitor:
            return QStringLiteral("reader");
        case Dispositivo::Balanca:
            return QStringLiteral("scale");
        case Dispositivo::Plc:
            return QStringLiteral("plc");
        case Dispositivo::Impressora:
            return QStringLiteral("printer");
    }
    // A value outside the enum gives an empty name.
    return {};
}

QString nomeEstado(EstadoDispositivo estado) {
    switch (estado) {
        case EstadoDispositivo::Desconhecido:
            return QStringLiteral("unknown");
        case EstadoDispositivo::Conectado:
            return QStringLiteral("connected");
        case EstadoDispositivo::Desconectado:
            return QStringLiteral("disconnected");
    }
    return {};
}

// Buckets are cumulative: 0.3 s with kLimitesCaixa adds one to the 0.5, 1, 2.5, 5, 10 and 30
// buckets. A value above the last bound shows only in contagem and soma.
void Histograma::observar(double segundos) {
    for (std::size_t i = 0; i < limites.size(); ++i) {
        if (segundos <= limites[i]) {
            ++cumulativos[i];
        }
    }
    ++contagem;
    soma += segundos;
}

// One instance per process, made on first use.
Contadores& Contadores::daEstacao() {
    static Contadores contadores;
    return contadores;
}

void Contadores::registrarCaixa(const ChaveLinha& chave, const CaixaRegistrada& caixa) {
    std::lock_guard trava(m_trava);
    // operator[] makes an empty EstadoLinha the first time a line is seen; the other setters below
    // do the same.
    EstadoLinha& linha = m_linhas[chave];
    // A stored box whose label failed adds two outcomes and two events.
    for (const QString& mensagem : caixa.mensagens) {
        ++linha.desfechos[codigoDesfecho(mensagem)];
        linha.ultimosEventos.push_front({caixa.quando, mensagem});
    }
    while (linha.ultimosEventos.size() > kUltimosEventos) {
        linha.ultimosEventos.pop_back();
    }
    if (caixa.cicloSegundos) {
        linha.cicloCaixa.observar(*caixa.cicloSegundos);
    }
    if (caixa.armazenadaSegundos) {
        linha.caixaArmazenada.observar(*caixa.armazenadaSegundos);
    }
    if (caixa.falhaEtiqueta) {
        ++linha.falhasEtiqueta;
    }
    linha.ultimaCaixa = caixa.quando;
    // Boxes are counted per wall-clock minute with seconds dropped. A new pair starts when the
    // minute differs from the last one, and pairs older than 59 minutes before it are removed. A
    // box at 10:42:17 counts under 10:42 and drops everything before 09:43.
    QDateTime minuto = caixa.quando;
    minuto.setTime(QTime(minuto.time().hour(), minuto.time().minute()));
    auto& porMinuto = linha.caixasPorMinuto;
    if (porMinuto.empty() || porMinuto.back().first != minuto) {
        porMinuto.emplace_back(minuto, 0);
    }
    ++porMinuto.back().second;
    const QDateTime limite = minuto.addSecs(-60 * (kMinutosGuardados - 1));
    // Old minutes are dropped only when a box arrives; jsonEstado picks out the last hour by
    // itself.
    std::erase_if(porMinuto, [&](const auto& par) { return par.first < limite; });
}

void Contadores::definirProducao(const ChaveLinha& chave, bool rodando) {
    std::lock_guard trava(m_trava);
    m_linhas[chave].producaoRodando = rodando;
}

void Contadores::registrarEsperaTravaEscrita(const ChaveLinha& chave, double segundos) {
    std::lock_guard trava(m_trava);
    m_linhas[chave].esperaTravaEscrita.observar(segundos);
}

void Contadores::definirDispositivo(const ChaveLinha& chave, Dispositivo dispositivo,
                                    EstadoDispositivo estado) {
    std::lock_guard trava(m_trava);
    // Indexed by the enum's value, which matches the order of kDispositivos.
    m_linhas[chave].dispositivos[std::size_t(dispositivo)] = estado;
}

std::map<ChaveLinha, EstadoLinha> Contadores::retrato() const {
    std::lock_guard trava(m_trava);
    // The copy is taken under the mutex, so a reader formats it without holding the lock.
    return m_linhas;
}

// std::exchange makes this the thread's current measure and keeps the one it replaces. The box's
// referenced fields must outlive the measure.
MedidaCaixa::MedidaCaixa(ChaveLinha chave, const QString& evento, const QString& erro,
                         const double& idSucesso)
    : m_chave(std::move(chave)),
      m_evento(evento),
      m_erro(erro),
      m_idSucesso(idSucesso),
      m_anterior(std::exchange(t_medidaAtual, this)) {}

MedidaCaixa::~MedidaCaixa() {
    // The previous measure is restored first, so later stamps go to it, or nowhere.
    t_medidaAtual = m_anterior;
    // More uncaught exceptions than at construction means the measure is going during unwinding,
    // so the box ended in an exception.
    const bool excecao = std::uncaught_exceptions() > m_excecoesAntes;
    if (m_evento.isEmpty() && m_erro.isEmpty() && !excecao) {
        return;  // no event came (a stop): no box
    }
    CaixaRegistrada caixa;
    caixa.quando = QDateTime::currentDateTime();
    // Stored means a success id above zero. The cycle is timed only when the label stamp was set,
    // and a stored box that still has an error counts as a label failure.
    const bool armazenada = m_idSucesso > 0;
    if (armazenada) {
        caixa.mensagens.push_back(kMensagemSucesso());
        if (m_etiquetada) {
            caixa.cicloSegundos = std::chrono::duration<double>(*m_etiquetada - m_inicio).count();
        }
        caixa.falhaEtiqueta = !m_erro.isEmpty();
        if (m_armazenada) {
            caixa.armazenadaSegundos =
                std::chrono::duration<double>(*m_armazenada - m_inicio).count();
        }
    }
    if (!m_erro.isEmpty()) {
        caixa.mensagens.push_back(m_erro);
    } else if (excecao) {
        // The thread's exception path writes the box's ERROR_9999 row.
        caixa.mensagens.push_back(QStringLiteral("ERROR_9999"));
    }
    // An event with no success id, no error and no exception leaves no message and is not
    // recorded.
    if (!caixa.mensagens.empty()) {
        Contadores::daEstacao().registrarCaixa(m_chave, caixa);
    }
}

void caixaArmazenada() {
    // With no measure on this thread, the stamp is dropped.
    if (t_medidaAtual) {
        t_medidaAtual->m_armazenada = std::chrono::steady_clock::now();
    }
}

void etiquetaImpressa() {
    if (t_medidaAtual) {
        t_medidaAtual->m_etiquetada = std::chrono::steady_clock::now();
    }
}

// Marks the line running and makes its key this thread's current line, keeping the previous one.
// The destructor restores it and marks the line stopped.
ProducaoRodando::ProducaoRodando(ChaveLinha chave)
    : m_chave(std::move(chave)), m_anterior(t_linhaAtual) {
    t_linhaAtual = &m_chave;
    Contadores::daEstacao().definirProducao(m_chave, true);
}

ProducaoRodando::~ProducaoRodando() {
    t_linhaAtual = m_anterior;
    Contadores::daEstacao().definirProducao(m_chave, false);
}

void esperaTravaEscrita(std::chrono::nanoseconds espera) {
    // Waits on a thread with no running line are not counted.
    if (t_linhaAtual) {
        Contadores::daEstacao().registrarEsperaTravaEscrita(
            *t_linhaAtual, std::chrono::duration<double>(espera).count());
    }
}

void impressoraAlcancada(bool alcancada) {
    if (t_linhaAtual) {
        dispositivoConectado(*t_linhaAtual, Dispositivo::Impressora, alcancada);
    }
}

void dispositivoConectado(const ChaveLinha& chave, Dispositivo dispositivo, bool conectado) {
    Contadores::daEstacao().definirDispositivo(
        chave, dispositivo,
        conectado ? EstadoDispositivo::Conectado : EstadoDispositivo::Desconectado);
}

}  // namespace status
