// The device protocol: each line kind's text turned into one event string, the status
// texts and the few answers that go back to the line.

#include "Fornecedores.h"
#include "TThreadLeitura.h"

#include "ConsultasLeitura.h"
#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "devices/PortaSerial.h"
#include "devices/Texto.h"
#include "engine/Errors.h"
#include "engine/FormatSettings.h"
#include "host/Operador.h"
#include "host/PaginaCodigo.h"

#include <QTime>

namespace reading {
namespace {

using Campo = console::CanalConsole::Campo;

QString kErroPesagem() {
    return QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:");
}

constexpr int kTamanhoCodigoLeitor = 25;

}  // namespace

QString TThreadLeitura::CompletarZerosEsquerda(const QString& texto, int tamanho) {
    return completarZerosEsquerda(texto, tamanho);
}

qint64 TThreadLeitura::MilissegundosDoDia(const QTime& hora) {
    return qint64(hora.hour()) * 3600000 + qint64(hora.minute()) * 60000 +
           qint64(hora.second()) * 1000 + hora.msec();
}

QString TThreadLeitura::gramas(double quilos) {
    return reading::gramas(quilos);
}

void TThreadLeitura::Aguardando() {
    if (m_esteira) {
        m_esteira->aguardando();
    } else {
        m_canal->definirStatus(kAguardando());
    }
}

void TThreadLeitura::Sincronizar() {
    if (m_esteira) {
        m_esteira->sincronizar();
    } else {
        m_canal->definirStatus(kLendoPeso());
    }
}

void TThreadLeitura::esperar(std::chrono::milliseconds tempo) {
    std::unique_lock trava(m_travaEspera);
    m_acordar.wait_for(trava, tempo, [this] { return m_parar.load(); });
}

QString TThreadLeitura::LerEventoEsteira() {
    if (m_esteira) {
        return m_esteira->lerEvento();
    }
    return lerLeitorBalanca();
}

// ---- serial reader and scale

QString TThreadLeitura::lerLeitorBalanca() {
    const QString codigo = m_canal->aguardarETomar(Campo::vRetornoComPortLeitor, m_parar);
    if (codigo.isEmpty()) {
        return QString();
    }
    QString& vERRO = m_caixa.vERRO;
    QString resultado = codigo;
    if (codigo.size() != kTamanhoCodigoLeitor) {
        resultado = kEventoPreenchimento;
        vERRO = console::ERROR_0019() + QStringLiteral(": ") + codigo;
    }
    if (resultado != kEventoPreenchimento) {
        const QString id = resultado.mid(9, 10).trimmed();
        if (!somenteDigitos(id) || id.toLongLong() == 0) {
            vERRO = console::ERROR_0001();
        }
        QString idPreEtiqueta;
        if (vERRO.isEmpty()) {
            montarPreEtiquetaLeitor(m_preEtiqueta.consulta());
            m_preEtiqueta.consulta()
                .ParamByName(QStringLiteral("id_pre_etiqueta"))
                .setAsInteger(id.toLongLong());
            m_preEtiqueta.buscar(m_caixa, &idPreEtiqueta);
        }
        if (vERRO.isEmpty()) {
            resultado = pesar(codigo);
        }
    }
    if (ComPortBalanca) {
        QMetaObject::invokeMethod(
            ComPortBalanca,
            [porta = ComPortBalanca] {
                if (porta->conectada()) {
                    porta->limparBuffers();
                }
            },
            Qt::QueuedConnection);
    }
    return resultado;
}

// The weighing window: vLimite milliseconds on a monotonic clock, keeping the latest
// reading. A stop ends the window at once with what was read so far.
QString TThreadLeitura::pesar(const QString& codigo) {
    pesagemAtiva = true;
    objBalanca.IniciarPesagem();
    Sincronizar();
    const bool ip = parametroPeriferico.balancaComunicacao == QLatin1String("I");
    bool lido = false;
    const auto lerBalanca = [&] {
        if (!ip) {
            const QString leitura = m_canal->tomar(Campo::vRetornoComPortBalanca);
            if (!leitura.isEmpty() && !LeituraGenerica(leitura).isEmpty()) {
                lido = true;
            }
            return;
        }
        QString pedaco = m_canal->tomar(Campo::vRetornossClientBalanca);
        if (pedaco.isEmpty()) {
            return;
        }
        objBalanca.FUltimaLeituraBalanca = engine::toDayCount(QDateTime::currentDateTime());
        // Each chunk is searched once; the frames it completes are read in order.
        for (;;) {
            QString quadro;
            objBalanca.geraStringLeitura(pedaco, quadro);
            pedaco.clear();
            if (quadro.isEmpty()) {
                break;
            }
            if (!LeituraGenerica(quadro).isEmpty()) {
                lido = true;
            }
        }
    };

    const auto fim =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_preEtiqueta.limitePesagem());
    quint64 versao = m_canal->versao();
    lerBalanca();
    while (!m_parar && std::chrono::steady_clock::now() < fim) {
        versao = m_canal->aguardarMudanca(versao, m_parar, fim);
        lerBalanca();
    }
    pesagemAtiva = false;
    if (!lido) {
        m_caixa.vERRO = console::ERROR_0002();
        return codigo;
    }
    return codigo + gramas(m_pesoLido) + QLatin1Char('g');
}

QString TThreadLeitura::LeituraGenerica(const QString& leitura) {
    if (!pesagemAtiva) {
        return QString();
    }
    try {
        m_caixa.Peso_Gravar = 0;
        esperar(std::chrono::milliseconds(parametroPeriferico.TempoEspera));
        objBalanca.processarString(leitura);
        m_caixa.Peso_Gravar = objBalanca.FPeso;
        m_pesoLido = objBalanca.FPeso;
        return engine::floatToText(objBalanca.FPeso,
                                   engine::FormatSettings::current().decimalSeparator);
    } catch (const std::exception& erro) {
        host::Operador::atual().mensagem(QString(),
                                         kErroPesagem() + QString::fromStdString(erro.what()),
                                         host::Operador::Icone::Erro);
        return QString();
    }
}

void TThreadLeitura::EscreverItemOPC(const QString&, int indice, const QString& valor) {
    if (m_esteira) {
        m_esteira->escreverItemOpc(indice, valor);
    }
}

}  // namespace reading
