// The station's counters as the reading thread feeds them, and their two renderings: the
// Prometheus text and the status page's JSON.

#include "reading/Persistencia.h"
#include "status/Contadores.h"
#include "status/Metricas.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <thread>

namespace {

using status::ChaveLinha;
using status::Contadores;
using status::MedidaCaixa;

// What the reading thread hands the measure: its console snapshot and its box.
struct Retrato {
    // The station name and line id make the line's key, and Contadores::daEstacao() is shared by
    // the whole process, so each test uses its own station name (CASOS, ARMAZENADA, PRODUCAO,
    // TRAVA, JSON) to keep its counts apart from the other tests' counts.
    QString estacao;
    double idLinhaProducao = 0;
};
// In the cases below, a positive idSucesso counts the success outcome and a vERRO text counts its
// code. A box with neither, and with no FRetorno, counts nothing. An error with no FRetorno still
// counts its code.
struct Caixa {
    QString FRetorno;
    QString vERRO;
    double idSucesso = 0;
};

// Copies the whole station snapshot and picks one line. A line that never counted anything comes
// back as a default EstadoLinha, so the assertions compare against zero counts instead of finding
// no entry.
status::EstadoLinha estadoDe(const ChaveLinha& chave) {
    const auto linhas = Contadores::daEstacao().retrato();
    const auto achada = linhas.find(chave);
    return achada == linhas.end() ? status::EstadoLinha{} : achada->second;
}

// The outcome label is the code ahead of the colon when the message has one, so "ERROR_0002:
// Pré-etiqueta não encontrada" gives ERROR_0002. A message with no colon, a bare code or the
// success text, is kept whole.
TEST(Contadores, CodigoDoDesfecho) {
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("ERROR_0002: Pré-etiqueta não encontrada"), QStringLiteral("ERROR_0002")},
        {QStringLiteral("ERROR_9992"), QStringLiteral("ERROR_9992")},
        {QStringLiteral("Gerado Lote Entrada"), QStringLiteral("Gerado Lote Entrada")},
    };
    for (const auto& [mensagem, codigo] : casos) {
        EXPECT_EQ(status::codigoDesfecho(mensagem), codigo) << mensagem.toStdString();
    }
}

// The success outcome must be the same text that the persistence layer writes, so counted
// successes and the recorded line share one label; changing either side alone breaks this test.
TEST(Contadores, OSucessoEhOTextoDaLinhaGravada) {
    EXPECT_EQ(status::kMensagemSucesso(), reading::kGeradoLoteEntrada());
}

// Each case is one box of its own line: what the box's fields held when it ended.
TEST(Contadores, CadaCaixaContaSuasLinhas) {
    // etiquetaImpressa and excecao say what happens while the measure is alive. desfechos, ciclos
    // and falhasEtiqueta are what the line must show once the measure has ended.
    struct Caso {
        const char* nome;
        Caixa caixa;
        bool etiquetaImpressa;
        bool excecao;
        std::map<QString, quint64> desfechos;
        quint64 ciclos;
        quint64 falhasEtiqueta;
    };
    // For example, "etiqueta falhou" has idSucesso 11 with an ERROR_9992 text: it counts the
    // success and ERROR_9992 once each, plus one label failure, and no cycle, because
    // etiquetaImpressa is never called.
    const Caso casos[] = {
        {"armazenada e etiquetada",
         {QStringLiteral("evento"), {}, 10},
         true,
         false,
         {{QStringLiteral("Gerado Lote Entrada"), 1}},
         1,
         0},
        // A box with no label to print (no product code): stored, but no cycle to a label.
        {"armazenada sem etiqueta",
         {QStringLiteral("evento"), {}, 12},
         false,
         false,
         {{QStringLiteral("Gerado Lote Entrada"), 1}},
         0,
         0},
        {"erro",
         {QStringLiteral("evento"), QStringLiteral("ERROR_0002: sem pré-etiqueta"), 0},
         false,
         false,
         {{QStringLiteral("ERROR_0002"), 1}},
         0,
         0},
        {"erro do dispositivo sem evento",
         {{}, QStringLiteral("ERROR_0040: leitura"), 0},
         false,
         false,
         {{QStringLiteral("ERROR_0040"), 1}},
         0,
         0},
        // The label never reached the printer: the box has no time to its label.
        {"etiqueta falhou",
         {QStringLiteral("evento"), QStringLiteral("ERROR_9992: impressora"), 11},
         false,
         false,
         {{QStringLiteral("Gerado Lote Entrada"), 1}, {QStringLiteral("ERROR_9992"), 1}},
         0,
         1},
        {"excecao",
         {QStringLiteral("evento"), {}, 0},
         false,
         true,
         {{QStringLiteral("ERROR_9999"), 1}},
         0,
         0},
        {"parada sem evento", {}, false, false, {}, 0, 0},
    };
    // Each case gets its own line id, from 101 upward, so one case's counts never add to another's
    // under the shared station name CASOS.
    int linha = 100;
    for (const Caso& caso : casos) {
        const Retrato retrato{QStringLiteral("CASOS"), double(++linha)};
        try {
            // The measure records when it is destroyed, at the end of this try block, also when an
            // exception unwinds it. In the "excecao" case that unwinding end counts ERROR_9999.
            const MedidaCaixa medida(retrato, caso.caixa);
            // etiquetaImpressa is given no line: it reaches the box being measured on this thread,
            // and this is how the cycle count ties to this case alone.
            if (caso.etiquetaImpressa) {
                status::etiquetaImpressa();
            }
            if (caso.excecao) {
                // Thrown while the measure is alive, so its destructor runs during unwinding; the
                // empty catch only keeps the loop going.
                throw std::runtime_error("queda do banco");
            }
        } catch (const std::runtime_error&) {
        }
        const status::EstadoLinha estado = estadoDe(status::chaveDe(retrato));
        EXPECT_EQ(estado.desfechos, caso.desfechos) << caso.nome;
        EXPECT_EQ(estado.cicloCaixa.contagem, caso.ciclos) << caso.nome;
        EXPECT_EQ(estado.falhasEtiqueta, caso.falhasEtiqueta) << caso.nome;
        // A last-box time is set exactly when some outcome was counted, so the stop with no event
        // leaves it invalid.
        EXPECT_EQ(estado.ultimaCaixa.isValid(), !caso.desfechos.empty()) << caso.nome;
    }
}

// The rows committed mid-box give the stored time of that box only, on its own thread; its
// cycle ends when its label job is done, not when the thread is done with the box.
TEST(Contadores, TemposAteAsLinhasGravadasEAteAEtiquetaImpressa) {
    using Relogio = std::chrono::steady_clock;
    const Retrato retrato{QStringLiteral("ARMAZENADA"), 1};
    // Neither this call nor the next finds a measured box on this thread, so neither adds a stored
    // time or a cycle; the counts of 1 asserted below prove it.
    status::caixaArmazenada();  // no box measured: nothing
    status::etiquetaImpressa();
    std::chrono::duration<double> ateEtiqueta{};
    {
        Caixa caixa{QStringLiteral("evento"), {}, 0};
        // Taken before the measure starts, so ateEtiqueta bounds the cycle that the measure
        // records from above.
        const Relogio::time_point antesDoEvento = Relogio::now();
        const MedidaCaixa medida(retrato, caixa);
        // Marks the rows as committed mid-box: the stored time runs from the measure's start to
        // here, before the label, so the stored sum cannot exceed the cycle sum.
        status::caixaArmazenada();
        // The id is read only when the measure ends, so setting it after the rows are marked still
        // makes this a stored box.
        caixa.idSucesso = 5;
        // Ends the cycle here, so the 50 ms sleep that follows stays out of it, and the cycle sum
        // stays at or below ateEtiqueta.
        status::etiquetaImpressa();
        ateEtiqueta = Relogio::now() - antesDoEvento;
        // The rest of the box: its reply to the conveyor, the console's refresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    { const MedidaCaixa semGravacao(retrato, Caixa{QStringLiteral("evento"), {}, 6}); }
    const status::EstadoLinha estado = estadoDe(status::chaveDe(retrato));
    EXPECT_EQ(estado.cicloCaixa.contagem, 1u);
    EXPECT_EQ(estado.caixaArmazenada.contagem, 1u);
    EXPECT_LE(estado.caixaArmazenada.soma, estado.cicloCaixa.soma);
    EXPECT_LE(estado.cicloCaixa.soma, ateEtiqueta.count());
}

TEST(Contadores, ProducaoEDispositivosPorLinha) {
    const Retrato retrato{QStringLiteral("PRODUCAO"), 7};
    const ChaveLinha chave = status::chaveDe(retrato);
    {
        // While this guard lives the line shows running. dispositivos is indexed by Dispositivo
        // with Esteira at 0, and a device never reported stays Desconhecido.
        const status::ProducaoRodando rodando(retrato);
        status::dispositivoConectado(retrato, status::Dispositivo::Esteira, true);
        EXPECT_TRUE(estadoDe(chave).producaoRodando);
        EXPECT_EQ(estadoDe(chave).dispositivos[0], status::EstadoDispositivo::Conectado);
        EXPECT_EQ(estadoDe(chave).dispositivos[1], status::EstadoDispositivo::Desconhecido);
    }
    // The device state outlives the guard: once the guard is gone the line is not running, and a
    // false report turns the conveyor Desconectado, not back to Desconhecido.
    status::dispositivoConectado(retrato, status::Dispositivo::Esteira, false);
    EXPECT_FALSE(estadoDe(chave).producaoRodando);
    EXPECT_EQ(estadoDe(chave).dispositivos[0], status::EstadoDispositivo::Desconectado);
}

// A transaction's wait for the write lock counts under the line running on its thread only.
TEST(Contadores, EsperaDaTravaDeEscritaNaLinhaDaThread) {
    const Retrato retrato{QStringLiteral("TRAVA"), 2};
    // Only the 200 ms wait made while ProducaoRodando binds TRAVA to this thread is counted. The
    // 10 ms waits before and after have no line and go nowhere, hence a count of 1 and a sum of
    // 0.2.
    status::esperaTravaEscrita(std::chrono::milliseconds(10));
    {
        const status::ProducaoRodando rodando(retrato);
        status::esperaTravaEscrita(std::chrono::milliseconds(200));
    }
    status::esperaTravaEscrita(std::chrono::milliseconds(10));
    const status::Histograma espera = estadoDe(status::chaveDe(retrato)).esperaTravaEscrita;
    EXPECT_EQ(espera.contagem, 1u);
    EXPECT_DOUBLE_EQ(espera.soma, 0.2);
}

// One line by hand, so that the text is known to the byte where it matters.
std::map<ChaveLinha, status::EstadoLinha> umaLinha() {
    status::EstadoLinha linha;
    linha.desfechos = {{QStringLiteral("ERROR_0002"), 3},
                       {QStringLiteral("Gerado Lote Entrada"), 5}};
    // Values sit on either side of bucket edges: cycles 0.2 and 3 give 0 at le 0.1, 1 at 0.25 and
    // 2 at 5, with a sum of 3.2. Lock waits 0.002 and 0.03 give 1 at 0.0025 and 2 at 0.05.
    linha.cicloCaixa.observar(0.2);
    linha.cicloCaixa.observar(3);
    linha.esperaTravaEscrita.observar(0.03);
    linha.esperaTravaEscrita.observar(0.002);
    linha.falhasEtiqueta = 1;
    linha.producaoRodando = true;
    linha.dispositivos[0] = status::EstadoDispositivo::Conectado;
    linha.dispositivos[std::size_t(status::Dispositivo::Impressora)] =
        status::EstadoDispositivo::Desconectado;
    // 1700000000500 ms renders as 1700000000.5 seconds in the last-box timestamp.
    linha.ultimaCaixa = QDateTime::fromMSecsSinceEpoch(1700000000500);
    // The station name holds a quote and a backslash, so the text must show them escaped in the
    // labels.
    return {{ChaveLinha{QStringLiteral("EST \"A\"\\1"), QStringLiteral("4")}, linha}};
}

TEST(Metricas, TextoNoFormatoDoPrometheus) {
    const QString texto = QString::fromUtf8(status::textoMetricas(umaLinha()));
    // The label set as the Prometheus text format escapes it; every expected sample reuses it.
    const QString r = QStringLiteral(R"(station="EST \"A\"\\1",line="4")");
    const QString esperadas[] = {
        QStringLiteral("# HELP station_boxes_total "),
        QStringLiteral("# TYPE station_boxes_total counter\n"),
        QStringLiteral("station_boxes_total{%1,outcome=\"ERROR_0002\"} 3\n").arg(r),
        QStringLiteral("station_boxes_total{%1,outcome=\"Gerado Lote Entrada\"} 5\n").arg(r),
        QStringLiteral("# TYPE station_box_cycle_seconds histogram\n"),
        QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"0.1\"} 0\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"0.25\"} 1\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"2.5\"} 1\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"5\"} 2\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"+Inf\"} 2\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_sum{%1} 3.2\n").arg(r),
        QStringLiteral("station_box_cycle_seconds_count{%1} 2\n").arg(r),
        QStringLiteral("# TYPE station_box_stored_seconds histogram\n"),
        QStringLiteral("station_box_stored_seconds_bucket{%1,le=\"+Inf\"} 0\n").arg(r),
        QStringLiteral("# HELP station_db_write_lock_wait_seconds "),
        QStringLiteral("# TYPE station_db_write_lock_wait_seconds histogram\n"),
        // A lock wait is mostly milliseconds: its buckets start at 1 ms.
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"0.001\"} 0\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"0.0025\"} 1\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"0.025\"} 1\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"0.05\"} 2\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"30\"} 2\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_bucket{%1,le=\"+Inf\"} 2\n").arg(r),
        QStringLiteral("station_db_write_lock_wait_seconds_count{%1} 2\n").arg(r),
        QStringLiteral("# TYPE station_label_failures_total counter\n"),
        QStringLiteral("station_label_failures_total{%1} 1\n").arg(r),
        QStringLiteral("# TYPE station_production_running gauge\n"),
        QStringLiteral("station_production_running{%1} 1\n").arg(r),
        QStringLiteral("station_device_state{%1,device=\"conveyor\",state=\"connected\"} 1\n")
            .arg(r),
        QStringLiteral("station_device_state{%1,device=\"printer\",state=\"disconnected\"} 1\n")
            .arg(r),
        QStringLiteral("station_last_box_timestamp_seconds{%1} 1700000000.5\n").arg(r),
    };
    // Each expected line is searched for anywhere in the text: the order of the families is not
    // checked, only each line's exact bytes.
    for (const QString& linha : esperadas) {
        EXPECT_TRUE(texto.contains(linha)) << linha.toStdString() << "\nin:\n"
                                           << texto.toStdString();
    }
    // A box's cycle keeps its own buckets, from 50 ms.
    EXPECT_FALSE(
        texto.contains(QStringLiteral("station_box_cycle_seconds_bucket{%1,le=\"0.001\"}").arg(r)));
    // Every line is a comment or a sample "name{labels} value".
    for (const QString& linha : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(linha.startsWith(QLatin1String("# HELP ")) ||
                    linha.startsWith(QLatin1String("# TYPE ")) ||
                    linha.contains(QLatin1String("} ")))
            << linha.toStdString();
    }
}

TEST(Metricas, JsonDaPagina) {
    const Retrato retrato{QStringLiteral("JSON"), 3};
    // Sixty successful boxes, then "usada", left open until the end of the test, and "erro",
    // closed at once: 61 closed boxes in all.
    for (int i = 0; i < 60; ++i) {
        const MedidaCaixa medida(retrato, Caixa{QStringLiteral("evento"), {}, 1});
    }
    const MedidaCaixa usada(retrato, Caixa{QStringLiteral("evento"),
                                           QStringLiteral("ERROR_0005: Caixa já utilizada"), 0});
    {
        const MedidaCaixa erro(retrato,
                               Caixa{QStringLiteral("evento"), QStringLiteral("ERROR_0002: x"), 0});
    }
    auto linhas = Contadores::daEstacao().retrato();
    const ChaveLinha chave = status::chaveDe(retrato);
    // Only this line goes to jsonEstado, so the first entry of "linhas" is JSON's.
    std::map<ChaveLinha, status::EstadoLinha> so{{chave, linhas[chave]}};
    // Taken from the last closed box itself, so every box falls inside the per-minute window
    // however slowly the test runs.
    const QDateTime agora = linhas[chave].ultimaCaixa;
    const QJsonObject linha = QJsonDocument::fromJson(status::jsonEstado(so, agora))
                                  .object()[QStringLiteral("linhas")]
                                  .toArray()[0]
                                  .toObject();
    EXPECT_EQ(linha[QStringLiteral("estacao")].toString(), QStringLiteral("JSON"));
    const QJsonArray eventos = linha[QStringLiteral("ultimosEventos")].toArray();
    // 61 boxes closed, but the list keeps only 50.
    ASSERT_EQ(eventos.size(), 50);
    // Newest first, coloured as the console's grid colours them.
    EXPECT_EQ(eventos[0].toObject()[QStringLiteral("cor")].toString(), QStringLiteral("#ff7575"));
    // The newest event is the ERROR_0002 box, which gets the error colour; the next is a success
    // and has a null colour.
    EXPECT_TRUE(eventos[1].toObject()[QStringLiteral("cor")].isNull());
    const QJsonArray porMinuto = linha[QStringLiteral("caixasPorMinuto")].toArray();
    ASSERT_EQ(porMinuto.size(), 60);
    qint64 total = 0;
    for (const QJsonValue& n : porMinuto) {
        total += n.toInteger();
    }
    EXPECT_EQ(total, 61);  // the box still open (usada) is not counted yet
    EXPECT_EQ(linha[QStringLiteral("desfechos")].toObject()[QStringLiteral("ERROR_0002")].toInt(),
              1);
}

}  // namespace
