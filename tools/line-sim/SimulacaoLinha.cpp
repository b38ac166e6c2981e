/*
 * Plays the outside peers of one production line against a running station, and reports what
 * happened. lerArgumentos checks each command-line option and builds OpcoesSimulacao. simular then
 * opens the ERP database, reads the line and the station's peripheral parameters, picks the line's
 * kind and plans the boxes to send. A Roteiro walks that plan in order, pausing after each box and
 * taking the raw-TCP printer down for boxes that ask for it. One per-kind function sends each box:
 * an Aplipack server, a Torfresma client, a simulated PLC, or a serial reader with a serial or IP
 * scale. The counts land in a Resumo, and after the run the printer's labels are awaited,
 * optionally written out with PNG pictures, and summed up in one line.
 */
#include "SimulacaoLinha.h"

#include "devices/ParametrizacaoPeriferico.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/PostgresConnection.h"
#include "erpdb/ErpDb.h"
#include "host/Ajustes.h"
#include "labels/DesenhoZpl.h"
#include "peers/Balancas.h"
#include "peers/ClienteTorfresma.h"
#include "peers/DadosLinha.h"
#include "peers/ImpressoraRaw.h"
#include "peers/LeitorSerial.h"
#include "peers/ServidorAplipack.h"

#include "BackendLinhaPlc.h"
#include "PlcOpcUaSimulado.h"
#include "SimuladorPlc.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace linesim {

namespace {

// Labels may follow the last box by a moment.
constexpr int kEsperaEtiquetasMs = 3000;
// Pause between boxes on a line that is not a reader line, used only when opcoes.intervaloMs is
// negative.
constexpr int kIntervaloPadraoMs = 1000;
// Added to a reader line's weighing time-out to give its pause: a 5000 ms time-out gives 6000 ms
// between boxes.
constexpr int kFolgaPesagemMs = 1000;
// The Torfresma client's silence setting; it also enters each send's wait, so 60000 ms for the
// station gives 60000 + 300 + 60000 = 120300 ms.
constexpr int kSilencioTorfresmaMs = 300;

// Parses an option's value as an int and throws ErroUso naming the option when the text is not a
// number or is below minimo; for example "--boxes" with "0" and a minimum of 1 throws.
int numero(const QString& opcao, const QString& texto, int minimo) {
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok || valor < minimo) {
        throw ErroUso(QStringLiteral("%1 wants a whole number of at least %2, not \"%3\"")
                          .arg(opcao)
                          .arg(minimo)
                          .arg(texto));
    }
    return valor;
}

// How line-sim's OPC UA PLC is secured, from its --opcua- options.
opc::SegurancaServidorOpcUa lerSegurancaOpcUa(const QCommandLineParser& lido,
                                              const QCommandLineOption& modo,
                                              const QCommandLineOption& pki,
                                              const QCommandLineOption& usuario,
                                              const QCommandLineOption& arquivoSenha) {
    // Without --opcua-security the mode keeps the struct's own default, and that default goes
    // through the same check below.
    opc::SegurancaServidorOpcUa seguranca;
    if (lido.isSet(modo)) {
        seguranca.modo = lido.value(modo).toStdString();
    }
    if (seguranca.modo != "None" && seguranca.modo != "Sign" &&
        seguranca.modo != "SignAndEncrypt") {
        throw ErroUso(QStringLiteral("--opcua-security is None, Sign or SignAndEncrypt, not \"%1\"")
                          .arg(lido.value(modo)));
    }
    seguranca.pastaPki = lido.value(pki).toStdString();
    // Sign and SignAndEncrypt need a certificates folder; None does not.
    if (seguranca.modo != "None" && seguranca.pastaPki.empty()) {
        throw ErroUso(
            QStringLiteral("--opcua-security %1 wants --opcua-pki").arg(lido.value(modo)));
    }
    seguranca.usuario = lido.value(usuario).toStdString();
    seguranca.arquivoSenha = lido.value(arquivoSenha).toStdString();
    // The two emptiness tests differ exactly when one of the user and the password file is given
    // without the other.
    if (seguranca.usuario.empty() != seguranca.arquivoSenha.empty()) {
        throw ErroUso(QStringLiteral("--opcua-user and --opcua-password-file go together"));
    }
    return seguranca;
}

// The LeitorBalancaIp case breaks out to the return after the switch, which also answers any value
// outside the listed cases.
QString nomeTipo(TipoLinha tipo) {
    switch (tipo) {
        case TipoLinha::Aplipack:
            return QStringLiteral("Aplipack conveyor");
        case TipoLinha::Torfresma:
            return QStringLiteral("Torfresma conveyor");
        case TipoLinha::Plc:
            return QStringLiteral("Asuan conveyor's PLC");
        case TipoLinha::LeitorBalancaSerial:
            return QStringLiteral("reader and serial scale");
        case TipoLinha::LeitorBalancaIp:
            break;
    }
    return QStringLiteral("reader and IP scale");
}

// An empty host means 127.0.0.1. The text must be an IP literal: QHostAddress built from a host
// name such as "localhost" is null, so it throws, and quem names the field in the message.
QHostAddress endereco(const QString& host, const QString& quem) {
    const QHostAddress lido(host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
    if (lido.isNull()) {
        throw ErroUso(QStringLiteral("%1 \"%2\" is not an IP address").arg(quem, host));
    }
    return lido;
}

// One line per box: its number, the bytes sent and what was played.
void relatarCaixa(QTextStream& saida, std::size_t indice, std::size_t total, const Envio& envio,
                  const QString& depois = {}) {
    // The index is shown from 1, so i = 2 of 10 prints "box 3/10: <message>  good". An empty caso
    // stands for a good box, and depois is appended as it comes, for example " -> no reply".
    saida << QStringLiteral("box %1/%2: %3  %4%5")
                 .arg(QString::number(indice + 1), QString::number(total),
                      QString::fromLatin1(envio.mensagem),
                      envio.caso.isEmpty() ? QStringLiteral("good") : envio.caso, depois)
          << Qt::endl;
}

// enviadas counts every send, so a Torfresma resend counts again; respostas is only raised by the
// Torfresma peer.
struct Resumo {
    int enviadas = 0;
    int respostas = 0;
};

// The boxes in order, the pause after each, and the printer taken down for the boxes that
// ask for it; the peer of the line's kind sends each box and says what followed.
struct Roteiro {
    // Roteiro holds references to the plan and the stream, so both must outlive it; in simular
    // they live until the function returns.
    const std::vector<Envio>& plano;
    int intervaloMs;
    ImpressoraRaw* impressora;  // null when no printer is played
    QTextStream& saida;

    // enviar sends one box, counts it in the summary and returns what to add to its line.
    Resumo tocar(const std::function<QString(const Envio&, Resumo&)>& enviar) const {
        // The printer goes down before the box is sent and comes back only after the pause. The
        // station therefore meets a closed printer port for the whole window in which it handles
        // that box.
        Resumo resumo;
        for (std::size_t i = 0; i < plano.size(); ++i) {
            const Envio& envio = plano[i];
            const bool derrubarImpressora = envio.impressoraFora && impressora;
            if (derrubarImpressora) {
                impressora->desligar();
            }
            // enviar runs before relatarCaixa writes, as arguments are evaluated first, so each
            // box's line appears after its send and wait end.
            relatarCaixa(saida, i, plano.size(), envio, enviar(envio, resumo));
            // The pause blocks this thread and starts after the send, so the time per box is the
            // send's own waiting plus intervaloMs.
            QThread::msleep(ulong(intervaloMs));
            // If the printer's port cannot be reopened, the run stops here rather than leave later
            // boxes without a printer.
            if (derrubarImpressora && !impressora->religar()) {
                throw std::runtime_error("the label printer's port cannot be listened on again");
            }
        }
        return resumo;
    }
};

Resumo simularAplipack(const OpcoesSimulacao& opcoes, const LinhaProducao& linha,
                       const Roteiro& roteiro) {
    // On this kind of line the tool is the server, on the line's host and port, and the station
    // connects to it. The port printed below is the one the server reports.
    ServidorAplipack servidor(endereco(linha.host, QStringLiteral("host_automatizacao")),
                              quint16(linha.porta));
    roteiro.saida << QStringLiteral("Aplipack server on %1:%2, waiting for the station")
                         .arg(linha.host, QString::number(servidor.porta()))
                  << Qt::endl;
    return roteiro.tocar([&](const Envio& envio, Resumo& resumo) {
        // To make a drop, the connection count is taken first and the tool then waits for one more
        // connection than that. With 1 connection before the drop, it waits until the count
        // reaches 2, meaning the station reconnected.
        if (envio.desconectar) {
            const int antes = servidor.conexoes();
            servidor.derrubarConexao();
            if (!servidor.aguardarConexoes(antes + 1, opcoes.esperaEstacaoMs)) {
                throw std::runtime_error("the station did not connect again after the drop");
            }
        }
        // Every box first waits for a connected station. Either that wait or the send failing ends
        // the whole run.
        if (!servidor.aguardarEstacao(opcoes.esperaEstacaoMs) || !servidor.enviar(envio.mensagem)) {
            throw std::runtime_error("no station connected to the Aplipack server");
        }
        ++resumo.enviadas;
        // Nothing is added to the box's line.
        return QString();
    });
}

// On this kind of line the tool is the client: it connects to the station at --station-host on the
// line's port.
Resumo simularTorfresma(const OpcoesSimulacao& opcoes, const LinhaProducao& linha,
                        const Roteiro& roteiro) {
    QTextStream& saida = roteiro.saida;
    ClienteTorfresma::Opcoes conexao;
    conexao.host = opcoes.hostEstacao;
    conexao.porta = quint16(linha.porta);
    conexao.tempoRespostaMs = opcoes.esperaEstacaoMs;
    conexao.silencioMs = kSilencioTorfresmaMs;
    ClienteTorfresma cliente(conexao);
    saida << QStringLiteral("Torfresma conveyor connecting to %1:%2")
                 .arg(conexao.host, QString::number(conexao.porta))
          << Qt::endl;
    if (!cliente.aguardarConexao(opcoes.esperaEstacaoMs)) {
        throw std::runtime_error("the station does not listen for the Torfresma conveyor");
    }
    return roteiro.tocar([&](const Envio& envio, Resumo& resumo) {
        QString relato;
        // vez counts resends. A box is sent again only when the connection was lost before the
        // station replied and resends remain. With --resend 2 a box goes out at most 3 times, and
        // each send adds to enviadas and its replies to respostas.
        for (int vez = 0;; ++vez) {
            cliente.enviar(envio.mensagem, envio.desconectar);
            // The wait allows the reply time, the silence and one more station wait. Its result is
            // not checked, and the outcome is read from the latest send record.
            cliente.aguardarConcluido(conexao.tempoRespostaMs + conexao.silencioMs +
                                      opcoes.esperaEstacaoMs);
            const ClienteTorfresma::Envio feito = cliente.envios().back();
            resumo.respostas += int(feito.respostas.size());
            ++resumo.enviadas;
            // The note for each lost connection accumulates in relato, so the box's line shows
            // every retry before the final reply or "no reply".
            if (!feito.conexaoPerdida || vez >= opcoes.reenvios) {
                return relato +
                       (feito.respostas.isEmpty()
                            ? QStringLiteral(" -> no reply")
                            : QStringLiteral(" -> ") + feito.respostas.join(QStringLiteral(" | ")));
            }
            relato += QStringLiteral(" -> connection lost, sent again");
            // The resend waits until the station listens again; if it never does, the run ends.
            if (!cliente.aguardarConexao(opcoes.esperaEstacaoMs)) {
                throw std::runtime_error("the station did not listen again after it closed");
            }
        }
    });
}

// The read tag that reads as text in the not-an-integer case: one inside the pre-label.
constexpr int kTagNaoInteira = 10;
// The identifier reads that still show "1" after a box in the slow-identifier case: enough
// for a station that polls at once to see the box again.
constexpr int kLeiturasIdentificadorLento = 3;

// The run's faults (a missing tag) plus what the PLC gets wrong for this box.
opc::SimuladorPlc::Falhas falhasDaCaixa(opc::SimuladorPlc::Falhas falhas, FalhaPlc falha) {
    // falhas arrives by value, so the run-wide faults, such as a missing tag, are copied and this
    // box's fault is added to the copy. Each box starts again from plc.falhas, so one box's fault
    // does not carry over to the next.
    switch (falha) {
        case FalhaPlc::IdentificadorIlegivel:
            falhas.leiturasIdentificadorComErro = 1;
            break;
        case FalhaPlc::TagNaoInteira:
            falhas.indiceTagNaoInteira = kTagNaoInteira;
            falhas.leiturasTagNaoInteira = 1;
            break;
        case FalhaPlc::IdentificadorLento:
            falhas.leiturasIdentificadorLento = kLeiturasIdentificadorLento;
            break;
        case FalhaPlc::Nenhuma:
            break;
    }
    return falhas;
}

// The port of the setting STATION_PLC_ADDRESS, where the station's OPC library looks.
uint16_t portaDoPlc() {
    // enderecoConfigurado gives a host and port pair, or nothing when the setting does not parse;
    // only the port is used.
    const auto endereco = opc::BackendLinhaPlc::enderecoConfigurado();
    if (!endereco) {
        throw ErroUso(QStringLiteral("the setting STATION_PLC_ADDRESS is not host:port: \"%1\"")
                          .arg(qEnvironmentVariable("STATION_PLC_ADDRESS")));
    }
    return endereco->second;
}

// The port of the setting STATION_PLC_ADDRESS as an opc.tcp:// endpoint, for the OPC UA PLC.
uint16_t portaDoPlcOpcUa() {
    const QString endpoint = qEnvironmentVariable("STATION_PLC_ADDRESS");
    const QUrl url(endpoint);
    if (url.scheme() != QLatin1String("opc.tcp") || url.port() <= 0) {
        throw ErroUso(QStringLiteral("--plc opcua wants the setting STATION_PLC_ADDRESS as "
                                     "opc.tcp://host:port, not \"%1\"")
                          .arg(endpoint));
    }
    return static_cast<uint16_t>(url.port());
}

// Waits until the station took the event in one of the takes after the first `antes`; a
// lagging identifier may let it take the previous event again in between.
bool esperarTomada(const opc::SimuladorPlc& simulador, const std::string& evento, std::size_t antes,
                   int prazoMs) {
    // Only takes after index antes are searched, so an earlier take of the same event does not
    // count. Otherwise the function waits for one more take than it has seen, within the remaining
    // time. For example, with antes = 4 and a fifth take that repeats the previous event, it waits
    // for a sixth. It returns false once the deadline passes or a wait fails.
    const QDeadlineTimer limite(prazoMs);
    for (;;) {
        const std::vector<std::string> tomados = simulador.eventosConsumidos();
        if (std::find(tomados.begin() + qsizetype(antes), tomados.end(), evento) != tomados.end()) {
            return true;
        }
        if (limite.hasExpired() ||
            !simulador.esperarConsumidos(tomados.size() + 1,
                                         std::chrono::milliseconds(limite.remainingTime()))) {
            return false;
        }
    }
}

// One line for every event the station took more often than the PLC showed it.
void relatarTomadasRepetidas(const std::vector<std::string>& tomados,
                             const std::vector<std::string>& enfileirados, QTextStream& saida) {
    // Per event: first counts takes, second counts times queued. The map reports events in sorted
    // order; takes A, A, B against queued A, B report A, taken twice and shown once.
    std::map<std::string, std::pair<int, int>> vezes;  // taken, queued
    for (const std::string& evento : tomados) {
        ++vezes[evento].first;
    }
    for (const std::string& evento : enfileirados) {
        ++vezes[evento].second;
    }
    for (const auto& [evento, contagem] : vezes) {
        if (contagem.first > contagem.second) {
            saida << QStringLiteral("the station took %1 %2 times, and it was shown %3 time(s)")
                         .arg(QString::fromStdString(evento))
                         .arg(contagem.first)
                         .arg(contagem.second)
                  << Qt::endl;
        }
    }
}

Resumo simularPlc(const OpcoesSimulacao& opcoes, const Roteiro& roteiro) {
    QTextStream& saida = roteiro.saida;
    // The simulator's options start from their defaults; only the missing tag and the maximum run
    // time are set here.
    opc::SimuladorPlc::Opcoes plc;
    if (!opcoes.tagAusente.isEmpty()) {
        plc.falhas.tagsAusentes.insert(opcoes.tagAusente.toStdString());
    }
    // Every box may wait for its take and its pause; then the PLC stops by itself.
    plc.duracaoMaxima = std::chrono::milliseconds(qint64(roteiro.plano.size() + 1) *
                                                  (roteiro.intervaloMs + opcoes.esperaEstacaoMs));
    // Over OPC UA the simulator listens on a free port behind its OPC UA face.
    const uint16_t portaOpcUa = opcoes.plcOpcUa ? portaDoPlcOpcUa() : 0;
    opc::SimuladorPlc simulador(plc);
    std::string erro;
    // The returned port is the one actually listened on, and 0 signals failure, with the reason in
    // erro.
    const uint16_t porta = simulador.iniciar(opcoes.plcOpcUa ? 0 : portaDoPlc(), &erro);
    if (porta == 0) {
        throw std::runtime_error("the PLC cannot listen: " + erro);
    }
    std::unique_ptr<opc::PlcOpcUaSimulado> faceOpcUa;
    QString onde = QStringLiteral("127.0.0.1:%1").arg(porta);
    if (opcoes.plcOpcUa) {
        // The OPC UA face is built on the simulator's port and the same options, and serves the
        // endpoint port with the chosen security; a null result means it could not start.
        faceOpcUa =
            opc::PlcOpcUaSimulado::iniciar(porta, plc, portaOpcUa, &erro, opcoes.segurancaOpcUa);
        if (faceOpcUa == nullptr) {
            throw std::runtime_error("the OPC UA PLC cannot start: " + erro);
        }
        onde = QString::fromStdString(faceOpcUa->endpoint()) + QStringLiteral(" (OPC UA)");
    }
    saida << QStringLiteral("PLC %1 on %2, waiting for the station")
                 .arg(QString::fromStdString(plc.servidor), onde)
          << Qt::endl;
    if (!opcoes.tagAusente.isEmpty()) {
        saida << QStringLiteral(
                     "the PLC lacks the tag %1: the station's set-up should record "
                     "ERROR_9996")
                     .arg(opcoes.tagAusente)
              << Qt::endl;
    }

    std::vector<std::string> enfileirados;
    const Resumo resumo = roteiro.tocar([&](const Envio& envio, Resumo& feito) {
        // The PLC is shown only the first kTagsLeitura characters of the box's message as its
        // event.
        const std::string evento =
            envio.mensagem.left(opc::SimuladorPlc::kTagsLeitura).toStdString();
        // The take count is read before queueing, so the search for this box's take starts after
        // every earlier take.
        const std::size_t antes = simulador.eventosConsumidos().size();
        // This box's faults are set before its event is queued, so they apply while the station
        // reads it.
        simulador.definirFalhas(falhasDaCaixa(plc.falhas, envio.falhaPlc));
        simulador.enfileirar(evento);
        enfileirados.push_back(evento);
        if (!esperarTomada(simulador, evento, antes, opcoes.esperaEstacaoMs)) {
            throw std::runtime_error(QStringLiteral("the station took no box from the PLC in "
                                                    "%1 ms")
                                         .arg(opcoes.esperaEstacaoMs)
                                         .toStdString());
        }
        ++feito.enviadas;
        return QStringLiteral(" -> taken by the station");
    });
    // After every box, the takes are compared with what was queued, to show events the station
    // took more than once.
    relatarTomadasRepetidas(simulador.eventosConsumidos(), enfileirados, saida);
    return resumo;
}

// Links the port name inside the port-map folder to destino and prints the pairing; failing to
// link ends the run.
void ligar(const QString& pasta, const QString& porta, const QString& destino, QTextStream& saida) {
    if (!ligarPorta(pasta, porta, destino)) {
        throw std::runtime_error(
            QStringLiteral("cannot link %1 in %2").arg(porta, pasta).toStdString());
    }
    saida << QStringLiteral("%1 -> %2").arg(porta, destino) << Qt::endl;
}

Resumo simularLeitorBalanca(const OpcoesSimulacao& opcoes, TipoLinha tipo,
                            const devices::TParametrizacaoPeriferico& parametros,
                            const Roteiro& roteiro) {
    QTextStream& saida = roteiro.saida;
    // The same folder the station resolves its port names in.
    const QString pasta = opcoes.pastaMapaPortas.isEmpty() ? host::ajustes::pastaMapaPortas()
                                                           : opcoes.pastaMapaPortas;
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        throw ErroUso(QStringLiteral("a reader line needs a port-map folder: --port-map DIR or the "
                                     "setting STATION_PORT_MAP (\"%1\" is not a folder)")
                          .arg(pasta));
    }
    // The reader frames each code with the station's start and end strings, converted to Latin-1
    // bytes.
    const LeitorSerial leitor(parametros.StringInicioLeitor.toLatin1(),
                              parametros.StringFimLeitor.toLatin1());
    ligar(pasta, parametros.PortaComunicacaoLeitor, leitor.caminho(), saida);

    std::unique_ptr<BalancaPar> balanca;
    // An IP scale is served at the parameters' address and port and must see the station connect
    // before any box. A serial scale only needs its port name linked in the same folder.
    if (tipo == TipoLinha::LeitorBalancaIp) {
        BalancaIp::Opcoes ip;
        ip.endereco = endereco(parametros.balancaIP, QStringLiteral("the scale's IP"));
        ip.porta = quint16(parametros.balancaIpPorta);
        ip.caracterInicio = parametros.CaracterInicio;
        ip.tamanhoBuffer = parametros.TamanhoBuffer;
        auto balancaIp = std::make_unique<BalancaIp>(ip);
        saida << QStringLiteral("IP scale on %1:%2, waiting for the station")
                     .arg(parametros.balancaIP, QString::number(ip.porta))
              << Qt::endl;
        if (!balancaIp->aguardarEstacao(opcoes.esperaEstacaoMs)) {
            throw std::runtime_error("no station connected to the IP scale");
        }
        balanca = std::move(balancaIp);
    } else {
        auto serial = std::make_unique<BalancaSerial>();
        ligar(pasta, parametros.PortaComunicacao, serial->caminho(), saida);
        balanca = std::move(serial);
    }

    // What reaches the reader's port before the station opens it is cleared by the station.
    saida << QStringLiteral("waiting for the station to open the reader's port") << Qt::endl;
    // No box goes out until the station has the reader's port open.
    if (!leitor.aguardarEstacao(opcoes.esperaEstacaoMs)) {
        throw std::runtime_error("the station did not open the reader's port");
    }
    return roteiro.tocar([&](const Envio& envio, Resumo& resumo) {
        // The scale gets the box's weight and mode before the reader sends the code, so the weight
        // is already in place when the station reacts to the code.
        balanca->definir(envio.caixa.pesoKg, envio.modoBalanca);
        const bool lido = leitor.enviar(envio.mensagem);
        // A box counts as sent only when the reader's port had a reader.
        resumo.enviadas += lido ? 1 : 0;
        return lido ? QString() : QStringLiteral(" -> not sent: nobody reads the port");
    });
}

// The station's label printer, when its port is host:port (a raw-TCP printer).
std::unique_ptr<ImpressoraRaw> iniciarImpressora(const QString& porta, QTextStream& saida) {
    const qsizetype doisPontos = porta.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int numeroPorta = porta.mid(doisPontos + 1).toInt(&ok);
    if (doisPontos <= 0 || !ok) {
        saida << QStringLiteral(
                     "the station prints to \"%1\", not to a raw-TCP printer: no "
                     "printer played")
                     .arg(porta)
              << Qt::endl;
        return nullptr;
    }
    try {
        auto impressora = std::make_unique<ImpressoraRaw>(
            endereco(porta.left(doisPontos), QStringLiteral("the printer's host")),
            quint16(numeroPorta));
        saida << QStringLiteral("label printer on %1").arg(porta) << Qt::endl;
        return impressora;
    } catch (const std::runtime_error& falha) {
        saida << QStringLiteral("no printer played: %1").arg(QString::fromUtf8(falha.what()))
              << Qt::endl;
        return nullptr;
    }
}

// Writes each label as it came and, beside it, its picture (a label that holds no ZPL format
// gets none, and the output says so). The printer's resolution is not known here: pictures
// are drawn at 203 dpi, which sizes only what the ZPL leaves to the printer.
void gravarEtiquetas(const std::vector<QByteArray>& etiquetas, const QString& pasta,
                     QTextStream& saida) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta)) {
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(pasta).toStdString());
    }
    for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        // Files are numbered from 1 and padded to four digits: i = 11 writes etiqueta_0012.zpl.
        // The picture's name swaps the four characters ".zpl" for ".png".
        QFile arquivo(QDir(pasta).filePath(
            QStringLiteral("etiqueta_%1.zpl").arg(i + 1, 4, 10, QLatin1Char('0'))));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(etiquetas[i]) < 0) {
            throw std::runtime_error(
                QStringLiteral("cannot write %1").arg(arquivo.fileName()).toStdString());
        }
        const QString png = arquivo.fileName().chopped(4) + QStringLiteral(".png");
        try {
            // Each problem the drawing reports goes to the output. A drawing that throws costs
            // only that picture, and the other labels are still written.
            for (const QString& problema : labels::GravarPngZpl(etiquetas[i], 203, png)) {
                saida << "line-sim: " << png << ": " << problema << Qt::endl;
            }
        } catch (const std::runtime_error& falha) {
            saida << "line-sim: no picture of " << arquivo.fileName() << ": " << falha.what()
                  << Qt::endl;
        }
    }
}

// The supplier's name picks the three conveyor kinds. Any other line is a reader line, which needs
// the station's parameters; a balancaComunicacao of "I" means an IP scale, and any other value
// means a serial scale.
TipoLinha tipoDaLinha(const LinhaProducao& linha,
                      const devices::TParametrizacaoPeriferico& parametros) {
    if (linha.fornecedor == QLatin1String("Aplipack")) {
        return TipoLinha::Aplipack;
    }
    if (linha.fornecedor == QLatin1String("Torfresma")) {
        return TipoLinha::Torfresma;
    }
    if (linha.fornecedor == QLatin1String("Asuan")) {
        return TipoLinha::Plc;
    }
    if (!parametros.Parametrizado) {
        throw ErroUso(QStringLiteral("a reader line needs the station's peripheral parameters, "
                                     "and the station has none for company %1")
                          .arg(linha.codigoEmpresa));
    }
    return parametros.balancaComunicacao == QLatin1String("I") ? TipoLinha::LeitorBalancaIp
                                                               : TipoLinha::LeitorBalancaSerial;
}

}  // namespace

// Returns nothing when the command-line reader ends without options (comando.ler gives false).
// Options left unset keep OpcoesSimulacao's own defaults, and a bad value throws ErroUso.
std::optional<OpcoesSimulacao> lerArgumentos(const QStringList& argumentos) {
    const QCommandLineOption linha(QStringLiteral("line"),
                                   QStringLiteral("The line to play (required)."),
                                   QStringLiteral("ID"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("The ERP stand-in database: a file or a PostgreSQL URI (required)."),
        QStringLiteral("PATH|URI"));
    const QCommandLineOption caixas(QStringLiteral("boxes"), QStringLiteral("Boxes to send (10)."),
                                    QStringLiteral("N"));
    const QCommandLineOption intervalo(
        QStringLiteral("interval"),
        QStringLiteral("Pause between boxes (1000; reader lines: the weighing time-out + "
                       "1000)."),
        QStringLiteral("MS"));
    const QCommandLineOption cenario(QStringLiteral("scenario"),
                                     QStringLiteral("The boxes played (good)."),
                                     QStringLiteral("good|errors|mixed"));
    const QCommandLineOption mapaPortas(
        QStringLiteral("port-map"),
        QStringLiteral("Folder whose COMn links lead to the reader and scale (default: the "
                       "setting STATION_PORT_MAP)."),
        QStringLiteral("DIR"));
    const QCommandLineOption pastaImpressora(
        QStringLiteral("printer-dir"), QStringLiteral("Folder the received labels are written to."),
        QStringLiteral("DIR"));
    const QCommandLineOption estacao(
        QStringLiteral("station"),
        QStringLiteral("The station whose peripheral parameters are played (ESTACAO01)."),
        QStringLiteral("NAME"));
    const QCommandLineOption itemBalanca(
        QStringLiteral("scale-item"),
        QStringLiteral("The station's scale item played (its default item)."),
        QStringLiteral("ID"));
    const QCommandLineOption hostEstacao(
        QStringLiteral("station-host"),
        QStringLiteral("Where the Torfresma conveyor finds the station (127.0.0.1)."),
        QStringLiteral("HOST"));
    const QCommandLineOption esperaEstacao(
        QStringLiteral("wait-station"),
        QStringLiteral("How long to wait for the station to connect, listen or take a box "
                       "from the PLC (60000)."),
        QStringLiteral("MS"));
    const QCommandLineOption tagAusente(
        QStringLiteral("missing-tag"),
        QStringLiteral("Asuan lines: the PLC lacks this tag, so the station's set-up "
                       "fails."),
        QStringLiteral("NAME"));
    const QCommandLineOption plcOpcUa(
        QStringLiteral("plc"),
        QStringLiteral("Asuan lines: the PLC speaks the line protocol (line) or is an OPC UA "
                       "server at the opc.tcp:// endpoint of STATION_PLC_ADDRESS (opcua)."),
        QStringLiteral("line|opcua"));
    const QCommandLineOption segurancaOpcUa(
        QStringLiteral("opcua-security"),
        QStringLiteral("With --plc opcua: the message security the PLC serves, None, or Sign or "
                       "SignAndEncrypt on the policy Basic256Sha256 (None)."),
        QStringLiteral("MODE"));
    const QCommandLineOption pkiOpcUa(
        QStringLiteral("opcua-pki"),
        QStringLiteral("With --plc opcua: the PLC's certificates folder; its certificate, made "
                       "there on first use, is DIR/own/certs/certificate.pem (the station trusts "
                       "it once it is in the station's trusted folder). Needed with Sign and "
                       "SignAndEncrypt."),
        QStringLiteral("DIR"));
    const QCommandLineOption usuarioOpcUa(
        QStringLiteral("opcua-user"),
        QStringLiteral("With --plc opcua: the only user the PLC takes (no anonymous session)."),
        QStringLiteral("NAME"));
    const QCommandLineOption senhaOpcUa(
        QStringLiteral("opcua-password-file"),
        QStringLiteral("With --opcua-user: the file holding that user's password (its first "
                       "line)."),
        QStringLiteral("FILE"));
    const QCommandLineOption reenvios(
        QStringLiteral("resend"),
        QStringLiteral("Torfresma lines: times a box is sent again when the station closed "
                       "the connection before replying, once it listens again (0)."),
        QStringLiteral("N"));
    ferramentas::LinhaComando comando(
        QStringLiteral("line-sim"),
        QStringLiteral("usage: line-sim --line ID --db PATH|URI [--boxes N] [--interval MS]\n"
                       "                [--scenario good|errors|mixed] [--port-map DIR] "
                       "[--printer-dir DIR]\n"
                       "                [--station NAME] [--scale-item ID] [--station-host HOST]\n"
                       "                [--wait-station MS] [--missing-tag NAME] [--resend N]\n"
                       "                [--plc line|opcua] [--opcua-security MODE] "
                       "[--opcua-pki DIR]\n"
                       "                [--opcua-user NAME --opcua-password-file FILE]\n"
                       "Plays the peers of one line against a running station.\n"));
    // Every option must be registered before the arguments are read, or the parser would reject
    // it.
    for (const QCommandLineOption& opcao :
         {linha, db, caixas, intervalo, cenario, mapaPortas, pastaImpressora, estacao, itemBalanca,
          hostEstacao, esperaEstacao, tagAusente, plcOpcUa, segurancaOpcUa, pkiOpcUa, usuarioOpcUa,
          senhaOpcUa, reenvios}) {
        comando.adicionar(opcao);
    }
    if (!comando.ler(argumentos)) {
        return std::nullopt;
    }
    const QCommandLineParser& lido = comando.parser();
    if (!lido.positionalArguments().isEmpty()) {
        throw ErroUso(QStringLiteral("unexpected argument \"%1\"")
                          .arg(lido.positionalArguments().constFirst()));
    }
    OpcoesSimulacao opcoes;
    // Minimums: --line, --boxes, --scale-item and --wait-station must be at least 1; --interval
    // and --resend may be 0.
    if (lido.isSet(linha)) {
        opcoes.linha = numero(QStringLiteral("--line"), lido.value(linha), 1);
    }
    opcoes.banco = lido.value(db);
    if (lido.isSet(caixas)) {
        opcoes.caixas = numero(QStringLiteral("--boxes"), lido.value(caixas), 1);
    }
    if (lido.isSet(intervalo)) {
        opcoes.intervaloMs = numero(QStringLiteral("--interval"), lido.value(intervalo), 0);
    }
    if (lido.isSet(cenario)) {
        const std::optional<Cenario> lidoCenario = cenarioDoTexto(lido.value(cenario));
        if (!lidoCenario) {
            throw ErroUso(QStringLiteral("--scenario is good, errors or mixed, not \"%1\"")
                              .arg(lido.value(cenario)));
        }
        opcoes.cenario = *lidoCenario;
    }
    opcoes.pastaMapaPortas = lido.value(mapaPortas);
    opcoes.pastaImpressora = lido.value(pastaImpressora);
    if (lido.isSet(estacao)) {
        opcoes.estacao = lido.value(estacao);
    }
    if (lido.isSet(itemBalanca)) {
        opcoes.itemBalanca = numero(QStringLiteral("--scale-item"), lido.value(itemBalanca), 1);
    }
    if (lido.isSet(hostEstacao)) {
        opcoes.hostEstacao = lido.value(hostEstacao);
    }
    if (lido.isSet(esperaEstacao)) {
        opcoes.esperaEstacaoMs =
            numero(QStringLiteral("--wait-station"), lido.value(esperaEstacao), 1);
    }
    opcoes.tagAusente = lido.value(tagAusente);
    if (lido.isSet(plcOpcUa)) {
        const QString plc = lido.value(plcOpcUa);
        if (plc != QLatin1String("line") && plc != QLatin1String("opcua")) {
            throw ErroUso(QStringLiteral("--plc is line or opcua, not \"%1\"").arg(plc));
        }
        opcoes.plcOpcUa = plc == QLatin1String("opcua");
    }
    // The security options are read even without --plc opcua. A bad value or a lone --opcua-user
    // therefore reports its own error before the check below rejects --opcua- options without
    // --plc opcua.
    opcoes.segurancaOpcUa =
        lerSegurancaOpcUa(lido, segurancaOpcUa, pkiOpcUa, usuarioOpcUa, senhaOpcUa);
    if (!opcoes.plcOpcUa && (lido.isSet(segurancaOpcUa) || lido.isSet(pkiOpcUa) ||
                             lido.isSet(usuarioOpcUa) || lido.isSet(senhaOpcUa))) {
        throw ErroUso(QStringLiteral("the --opcua- options are for --plc opcua"));
    }
    if (lido.isSet(reenvios)) {
        opcoes.reenvios = numero(QStringLiteral("--resend"), lido.value(reenvios), 0);
    }
    // The required options are checked last, so a malformed value among the others is reported
    // first.
    if (!lido.isSet(linha) || opcoes.banco.isEmpty()) {
        throw ErroUso(QStringLiteral("--line and --db are required"));
    }
    return opcoes;
}

// Returns 1 when the line has no boxes to send and 0 after a full run; usage faults throw ErroUso
// and run failures std::runtime_error.
int simular(const OpcoesSimulacao& opcoes, QTextStream& saida) {
    // The database is either a PostgreSQL URI or an existing file.
    if (!engine::PostgresConnection::isUri(opcoes.banco) && !QFileInfo(opcoes.banco).isFile()) {
        throw ErroUso(QStringLiteral("no database at %1").arg(opcoes.banco));
    }
    const auto conexao = erpdb::conectar(opcoes.banco, QString::fromUtf16(erpdb::usuarioDemo));
    // banco is declared after conexao, so it is destroyed first and never holds the handle of a
    // closed connection.
    engine::Database banco(QStringLiteral("Data_Base"));
    banco.setHandle(conexao.get());

    const std::optional<LinhaProducao> linha = lerLinha(opcoes.linha);
    if (!linha) {
        throw ErroUso(
            QStringLiteral("no production line %1 in %2").arg(opcoes.linha).arg(opcoes.banco));
    }
    // The peripheral parameters come from the line's company, the chosen station and the scale
    // item; tipoDaLinha reads them only for reader lines.
    const devices::TParametrizacaoPeriferico parametros = devices::CarregarParametrizacaoPeriferico(
        linha->codigoEmpresa, opcoes.estacao, opcoes.itemBalanca);
    const TipoLinha tipo = tipoDaLinha(*linha, parametros);
    // The PLC options make sense only on an Asuan line, so they are rejected once the line's kind
    // is known.
    if (!opcoes.tagAusente.isEmpty() && tipo != TipoLinha::Plc) {
        throw ErroUso(QStringLiteral("--missing-tag is for an Asuan line; line %1 has no PLC")
                          .arg(linha->id));
    }
    if (opcoes.plcOpcUa && tipo != TipoLinha::Plc) {
        throw ErroUso(
            QStringLiteral("--plc is for an Asuan line; line %1 has no PLC").arg(linha->id));
    }
    const bool leitor =
        tipo == TipoLinha::LeitorBalancaSerial || tipo == TipoLinha::LeitorBalancaIp;
    // An explicit --interval, including 0, wins. Otherwise a reader line waits its weighing
    // time-out plus 1000 ms, so 5000 gives 6000, and the other kinds wait 1000 ms.
    const int intervaloMs = opcoes.intervaloMs >= 0 ? opcoes.intervaloMs
                            : leitor                ? linha->timeoutPesagemMs + kFolgaPesagemMs
                                                    : kIntervaloPadraoMs;

    const std::vector<Envio> plano =
        planejar(tipo, opcoes.cenario, caixasPendentes(linha->id),
                 CaixasEspeciais{caixaProduzida(linha->id), caixaDeLinhaInativa()}, opcoes.caixas);
    saida << QStringLiteral("line %1 (%2): %3, %4 box(es) to send")
                 .arg(QString::number(linha->id), linha->descricao, nomeTipo(tipo),
                      QString::number(plano.size()))
          << Qt::endl;
    // Nothing is played when the plan is empty, and the run returns 1.
    if (plano.empty()) {
        saida << QStringLiteral("no pending pre-labels on line %1").arg(linha->id) << Qt::endl;
        return 1;
    }
    // An inactive line is still played; the warning only says that the station is expected to
    // refuse its boxes.
    if (!linha->ativa) {
        saida << QStringLiteral("line %1 is inactive: the station refuses its boxes").arg(linha->id)
              << Qt::endl;
    }

    // A printer is played only when the station has parameters and its first printer port is
    // host:port.
    const std::unique_ptr<ImpressoraRaw> impressora =
        parametros.Parametrizado ? iniciarImpressora(parametros.portaImpressora1, saida) : nullptr;
    // The Roteiro borrows the printer through a plain pointer; the unique_ptr above keeps it alive
    // until simular returns.
    const Roteiro roteiro{plano, intervaloMs, impressora.get(), saida};
    Resumo resumo;
    switch (tipo) {
        case TipoLinha::Aplipack:
            resumo = simularAplipack(opcoes, *linha, roteiro);
            break;
        case TipoLinha::Torfresma:
            resumo = simularTorfresma(opcoes, *linha, roteiro);
            break;
        case TipoLinha::Plc:
            resumo = simularPlc(opcoes, roteiro);
            break;
        case TipoLinha::LeitorBalancaSerial:
        case TipoLinha::LeitorBalancaIp:
            resumo = simularLeitorBalanca(opcoes, tipo, parametros, roteiro);
            break;
    }

    // One label per planned box is awaited, for at most kEsperaEtiquetasMs. The count reports what
    // actually arrived, which may be fewer.
    QString etiquetas = QStringLiteral("no printer played");
    if (impressora) {
        impressora->aguardarEtiquetas(plano.size(), kEsperaEtiquetasMs);
        const std::vector<QByteArray> recebidas = impressora->etiquetas();
        etiquetas = QStringLiteral("%1 label(s) received").arg(recebidas.size());
        if (!opcoes.pastaImpressora.isEmpty()) {
            gravarEtiquetas(recebidas, opcoes.pastaImpressora, saida);
            etiquetas += QStringLiteral(", written to ") + opcoes.pastaImpressora;
        }
    }
    saida << QStringLiteral("summary: %1 box(es) sent, %2 repl(ies) received, %3")
                 .arg(resumo.enviadas)
                 .arg(resumo.respostas)
                 .arg(etiquetas)
          << Qt::endl;
    return 0;
}

}  // namespace linesim
