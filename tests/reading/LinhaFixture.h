#pragma once

#include "PlantaLeitura.h"
#include "ProducaoLinha.h"
#include "devices/PseudoTerminal.h"
#include "erpdb/Consulta.h"
#include "reading/TThreadLeitura.h"
#include "status/Contadores.h"
#include "status/Metricas.h"
#include "support/OperadorGravador.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

// The demo plant's lines running real reading threads, started as the console starts them
// (`producao`): the steps after a box's checks are a recorder (each box that reaches them is
// kept, as its event string and its weight) unless a test asks for the whole production
// cycle, error labels are recorded by their number, the operator records its messages, serial
// ports are pseudo-terminals behind a port map, and every line's weighing lasts `kLimite` ms.
class LinhaFixture : public PlantaLeitura {
protected:
    static constexpr int kLimite = 1500;

    LinhaFixture() : operador(OperadorGravador::instalar()) {
        qputenv("ClientName", "ESTACAO01");
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        qputenv("STATION_CONVEYOR_RECONNECT_MS", "200");
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET timeout_pesagem = ") +
            QString::number(kLimite));
        ultimoId = erpdb::teste::valor(QStringLiteral("SELECT MAX(id_producao_automatica) FROM "
                                                      "orvex_pcp.producao_automatica"))
                       .toFloat();
        instalarFabrica();
        producao = std::make_unique<ProducaoLinha>();
    }

    ~LinhaFixture() override {
        producao.reset();
        esvaziarEventos();
        console::instalarFabricaThreadLeitura({});
        host::Operador::instalar(nullptr);
        qunsetenv("TMPDIR");
        qunsetenv("STATION_CONVEYOR_RECONNECT_MS");
    }

    // cicloCompleto: the thread's own steps after the checks (order, lot, stock, label).
    void instalarFabrica(bool cicloCompleto = false) {
        reading::OpcoesLeitura opcoes;
        if (!cicloCompleto) {
            opcoes.concluirCaixa = [this](reading::DadosCaixa& caixa) {
                std::lock_guard trava(m_trava);
                m_concluidas << caixa.FRetorno;
                m_pesos << caixa.Peso_Gravar;
                return true;
            };
        }
        opcoes.imprimirEtiquetaErro = [this](const console::OrigemEtiquetaErro&, int, double,
                                             const QString& numero) {
            std::lock_guard trava(m_trava);
            m_etiquetas << numero;
            return true;
        };
        opcoes.pastaBibliotecaOpc = pastaBibliotecaOpc;
        reading::instalarFabricaLeitura(opcoes);
    }

    // Starts the line of that description.
    void iniciar(const QString& descricao) { producao->iniciar(descricao); }
    reading::TThreadLeitura* thread() const { return producao->thread(); }

    // Processes events until the condition holds or a generous limit passes.
    template <typename Condicao>
    static bool aguardar(Condicao condicao, int limiteMs = 20000) {
        QDeadlineTimer limite(limiteMs);
        while (!condicao() && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return condicao();
    }
    // Lets queued calls and deletions run for a short while.
    static void esvaziarEventos(int ms = 200) {
        aguardar([] { return false; }, ms);
    }

    QStringList concluidas() const {
        std::lock_guard trava(m_trava);
        return m_concluidas;
    }
    // The gross weight (kg) the cycle read for each box that reached the recorder.
    QList<double> pesos() const {
        std::lock_guard trava(m_trava);
        return m_pesos;
    }
    QStringList etiquetas() const {
        std::lock_guard trava(m_trava);
        return m_etiquetas;
    }
    // The messages of the rows written since the fixture began, oldest first.
    QStringList mensagens() const {
        engine::Query linhas = erpdb::teste::abrirConsulta(
            QStringLiteral("SELECT mensagem_erro FROM orvex_pcp.producao_automatica "
                           "WHERE id_producao_automatica > :id ORDER BY id_producao_automatica"),
            {{"id", ultimoId}});
        QStringList textos;
        for (; !linhas.Eof(); linhas.Next()) {
            textos << linhas.Fields(0).asString();
        }
        return textos;
    }
    // A column of the last row written.
    engine::Variant ultimaLinha(const char* coluna) const {
        return erpdb::teste::valor(
            QStringLiteral("SELECT ") + QLatin1String(coluna) +
            QStringLiteral(" FROM orvex_pcp.producao_automatica WHERE id_producao_automatica = "
                           "(SELECT MAX(id_producao_automatica) FROM "
                           "orvex_pcp.producao_automatica)"));
    }

    // What the station's status counters show for a device of line `idLinha`.
    static status::EstadoDispositivo estadoDispositivo(int idLinha,
                                                       status::Dispositivo dispositivo) {
        for (const auto& [chave, linha] : status::Contadores::daEstacao().retrato()) {
            if (chave.linha == QString::number(idLinha)) {
                return linha.dispositivos[std::size_t(dispositivo)];
            }
        }
        return status::EstadoDispositivo::Desconhecido;
    }
    static bool aguardarDispositivo(int idLinha, status::Dispositivo dispositivo,
                                    status::EstadoDispositivo estado) {
        return aguardar([&] { return estadoDispositivo(idLinha, dispositivo) == estado; });
    }

    // The value of a sample of line `idLinha` in the station's /metrics text: the sample named
    // `nome` whose labels include `rotulos` (e.g. `device="printer",state="connected"`);
    // empty when the text has none.
    static QString valorMetrica(int idLinha, const QString& nome, const QString& rotulos = {}) {
        const QString texto =
            QString::fromUtf8(status::textoMetricas(status::Contadores::daEstacao().retrato()));
        const QString daLinha = QStringLiteral("line=\"%1\"").arg(idLinha);
        for (const QString& amostra : texto.split(QLatin1Char('\n'))) {
            if (amostra.startsWith(nome + QLatin1Char('{')) && amostra.contains(daLinha) &&
                amostra.contains(rotulos)) {
                return amostra.section(QLatin1Char(' '), -1);
            }
        }
        return {};
    }

    // A free loopback port for a peer or for the station to listen on.
    static quint16 portaLivre() {
        QTcpServer reserva;
        reserva.listen(QHostAddress::LocalHost, 0);
        return reserva.serverPort();
    }

    QTemporaryDir temporaria;
    QString pastaBibliotecaOpc;
    OperadorGravador& operador;
    double ultimoId = 0;
    std::unique_ptr<ProducaoLinha> producao;

private:
    mutable std::mutex m_trava;
    QStringList m_concluidas;
    QList<double> m_pesos;
    QStringList m_etiquetas;
};

inline const QString kLinhaAplipack = QStringLiteral("LINHA 01 - ESTEIRA APLIPACK");
inline const QString kLinhaTorfresma = QStringLiteral("LINHA 02 - ESTEIRA TORFRESMA");
inline const QString kLinhaAsuan = QStringLiteral("LINHA 03 - ESTEIRA ASUAN");
inline const QString kLinhaSerial = QStringLiteral("LINHA 04 - LEITOR E BALANÇA");
