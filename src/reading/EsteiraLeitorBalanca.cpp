// The line of a serial reader and a serial or IP scale: the reader's code names the box's
// pre-label, then the scale is read for the line's weighing time-out.

#include "EsteiraLeitorBalanca.h"

#include "ConsultasLeitura.h"

#include "CicloCaixa.h"
#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "devices/PortaSerial.h"
#include "devices/Rotinas.h"
#include "devices/Texto.h"
#include "devices/U_RotinaBalanca.h"
#include "engine/FormatSettings.h"
#include "engine/Variant.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "host/PaginaCodigo.h"
#include "host/RotinasEstacao.h"
#include "status/Contadores.h"

#include <vector>

namespace reading {
namespace {

using Campo = console::CanalConsole::Campo;

QString kSemBalancas() {
    return QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
}
QString kSemPortaSerial() {
    return QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");
}
QString kErroPesagem() {
    return QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:");
}

constexpr int kTamanhoCodigoLeitor = 25;

}  // namespace

// Sets the line up in order: the reader's port first, then the station's scale row, then the
// scale's serial port, socket and parameters. It returns false with a warning when the station has
// no scale row or no serial port, and liberar copes with whichever devices were created before
// that.
bool EsteiraLeitorBalanca::abrir() {
    ComPortLeitor = new devices::TPortaSerial;
    DataPacketLeitor = new devices::TPacoteDados;
    // Each packet from the reader replaces the reader field, trimmed, and the handler runs on the
    // thread of m_contexto.thread; lerEvento waits on that field.
    QObject::connect(DataPacketLeitor, &devices::TPacoteDados::pacote, &m_contexto.thread,
                     [this](const QString& pacote) {
                         m_contexto.canal.definir(Campo::vRetornoComPortLeitor,
                                                  devices::Aparar(pacote));
                     });

    const QString estacao = host::NomeMaquina();
    engine::Query Q_Balanca{host::kBancoDados};
    montarQ_Balanca(Q_Balanca);
    Q_Balanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_Balanca.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(m_contexto.codigoEmpresa);
    Q_Balanca.Open();
    // This return comes before the scale's devices exist, so ComPortBalanca, DataPacketBalanca and
    // ssClientBalanca stay null.
    if (Q_Balanca.isEmpty()) {
        advertir(kSemBalancas());
        return false;
    }

    ComPortBalanca = new devices::TPortaSerial;
    DataPacketBalanca = new devices::TPacoteDados;
    QObject::connect(DataPacketBalanca, &devices::TPacoteDados::pacote, &m_contexto.thread,
                     [this](const QString& pacote) {
                         m_contexto.canal.definir(Campo::vRetornoComPortBalanca,
                                                  devices::Aparar(pacote));
                     });
    ssClientBalanca = new devices::TSocketCliente;
    // Socket data is appended rather than replaced, because the scale's frames can arrive split
    // over several reads; pesar takes the accumulated text.
    QObject::connect(ssClientBalanca, &QTcpSocket::readyRead, &m_contexto.thread, [this] {
        m_contexto.canal.anexar(Campo::vRetornossClientBalanca,
                                host::daPaginaCodigo(ssClientBalanca->readAll()));
    });
    QObject::connect(ssClientBalanca, &QTcpSocket::disconnected, &m_contexto.thread, [this] {
        status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Balanca, false);
    });

    parametrizado = true;
    parametroPeriferico = devices::CarregarParametrizacaoPeriferico(
        m_contexto.codigoEmpresa, estacao,
        Q_Balanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        advertir(kSemPortaSerial());
        return false;
    }
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    // The generic scale set-up runs only for routine type "G", and always before
    // SetarConfiguracaoBalanca.
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G")) {
        SetarConfiguracaoBalancaGenerica();
    }
    // Cleared before the scale is configured, so readings that arrive outside a weighing are
    // ignored by LeituraGenerica.
    pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    return true;
}

QString EsteiraLeitorBalanca::lerEvento() {
    const QString codigo =
        m_contexto.canal.aguardarETomar(Campo::vRetornoComPortLeitor, m_contexto.parar);
    if (codigo.isEmpty()) {
        return QString();
    }
    QString& vERRO = m_contexto.caixa.vERRO;
    QString resultado = codigo;
    // A code of any length other than 25 becomes the filler event and records ERROR_0019 with the
    // code as read.
    if (codigo.size() != kTamanhoCodigoLeitor) {
        resultado = kEventoPreenchimento;
        vERRO = console::ERROR_0019() + QStringLiteral(": ") + codigo;
    }
    if (resultado != kEventoPreenchimento) {
        // The id is the ten characters from position 9 to 18: for example, "   012345" there trims
        // to "012345", which becomes 12345. An id that is not all digits, or is zero, records
        // ERROR_0001.
        const QString id = resultado.mid(9, 10).trimmed();
        if (!somenteDigitos(id) || id.toLongLong() == 0) {
            vERRO = console::ERROR_0001();
        }
        QString idPreEtiqueta;
        // The pre-label lookup runs only while vERRO is empty, and vERRO is tested again after it,
        // so the box is weighed only if the lookup also left it empty.
        if (vERRO.isEmpty()) {
            montarPreEtiquetaLeitor(m_preEtiqueta.consulta());
            m_preEtiqueta.consulta()
                .ParamByName(QStringLiteral("id_pre_etiqueta"))
                .setAsInteger(id.toLongLong());
            m_preEtiqueta.buscar(m_contexto.caixa, &idPreEtiqueta);
        }
        if (vERRO.isEmpty()) {
            resultado = pesar(codigo);
        }
    }
    // After each code, the scale port's buffers are flushed on the port's own thread through a
    // queued call, which captures the pointer as it stands now.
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
QString EsteiraLeitorBalanca::pesar(const QString& codigo) {
    // LeituraGenerica returns nothing until this flag is set, and sincronizar shows the
    // reading-weight status.
    pesagemAtiva = true;
    objBalanca.IniciarPesagem();
    sincronizar();
    const bool ip = parametroPeriferico.balancaComunicacao == QLatin1String("I");
    bool lido = false;
    const auto lerBalanca = [&] {
        if (!ip) {
            const QString leitura = m_contexto.canal.tomar(Campo::vRetornoComPortBalanca);
            if (!leitura.isEmpty() && !LeituraGenerica(leitura).isEmpty()) {
                lido = true;
            }
            return;
        }
        QString pedaco = m_contexto.canal.tomar(Campo::vRetornossClientBalanca);
        if (pedaco.isEmpty()) {
            return;
        }
        // Records the time of the latest IP data, as a day count.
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

    // The deadline is fixed once: with a limit of 3000 ms, the window closes 3 s after this line
    // whatever the scale sends.
    const auto fim =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_preEtiqueta.limitePesagem());
    // The channel version is taken before the first read, so a change that lands between this read
    // and the wait still wakes the loop.
    quint64 versao = m_contexto.canal.versao();
    // Reads once before waiting, so a reading already in the channel is not lost.
    lerBalanca();
    while (!m_contexto.parar && std::chrono::steady_clock::now() < fim) {
        versao = m_contexto.canal.aguardarMudanca(versao, m_contexto.parar, fim);
        lerBalanca();
    }
    pesagemAtiva = false;
    // With no parsed reading, the box gets ERROR_0002 and the plain code; otherwise the code has
    // the last weight appended in grams.
    if (!lido) {
        m_contexto.caixa.vERRO = console::ERROR_0002();
        return codigo;
    }
    return codigo + gramas(m_pesoLido) + QLatin1Char('g');
}

QString EsteiraLeitorBalanca::LeituraGenerica(const QString& leitura) {
    if (!pesagemAtiva) {
        return QString();
    }
    try {
        // Zeroed first, so a reading whose parse throws leaves the box at 0 and not at an earlier
        // weight.
        m_contexto.caixa.Peso_Gravar = 0;
        // Each reading waits the peripheral's TempoEspera milliseconds before it is parsed, which
        // adds to the time spent inside the weighing window.
        m_contexto.esperar(std::chrono::milliseconds(parametroPeriferico.TempoEspera));
        objBalanca.processarString(leitura);
        m_contexto.caixa.Peso_Gravar = objBalanca.FPeso;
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

void EsteiraLeitorBalanca::aguardando() {
    m_contexto.canal.definirStatus(kAguardando());
}

void EsteiraLeitorBalanca::sincronizar() {
    m_contexto.canal.definirStatus(kLendoPeso());
}

void EsteiraLeitorBalanca::fechar() {
    // Cleared first, so scale data that arrives after the close is not parsed.
    pesagemAtiva = false;
    for (QObject* componente :
         std::initializer_list<QObject*>{ComPortLeitor, ComPortBalanca, ssClientBalanca}) {
        devices::FecharComunicacao(componente);
    }
    // Both devices are marked disconnected whatever state they were in.
    status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Leitor, false);
    status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Balanca, false);
}

void EsteiraLeitorBalanca::liberar() {
    // The scale's port may be one of the list's components: it is nulled here so the loop below
    // does not delete it a second time.
    for (auto& [porta, componente] : FListaDeBalanca) {
        if (componente == ComPortBalanca) {
            ComPortBalanca = nullptr;  // deleted with the list
        }
        componente->deleteLater();
    }
    FListaDeBalanca.clear();
    for (QObject* componente : std::initializer_list<QObject*>{
             DataPacketLeitor, DataPacketBalanca, ComPortLeitor, ComPortBalanca, ssClientBalanca}) {
        // Null components, such as those never created when abrir returned early, are skipped.
        if (componente) {
            componente->deleteLater();
        }
    }
    DataPacketLeitor = DataPacketBalanca = nullptr;
    ComPortLeitor = ComPortBalanca = nullptr;
    ssClientBalanca = nullptr;
}

// Builds the line from its context, which is moved into it.
std::unique_ptr<Esteira> criarEsteiraLeitorBalanca(ContextoEsteira contexto) {
    return std::make_unique<EsteiraLeitorBalanca>(std::move(contexto));
}

}  // namespace reading
