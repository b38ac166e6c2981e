/*
 * Tests the console model against fake reading threads (ThreadFalsa) and the test database. The
 * start panel's colour and enabling follow the station, the line and the production date.
 * "Iniciar" and "Parar" switch a whole state table and drive the thread's start, stop and OPC
 * writes; a timer tick replaces the thread; closing or freeing the console asks the thread to end
 * and waits for it. The line list, caption, grid, monitor and parameter queries are read from the
 * database. Each test builds its own ModeloConsole, and the fixture's records (threads, criacoes,
 * retratos) show what the thread factory was asked for.
 */
#include "ConsoleFixture.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "support/OperadorGravador.h"

#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "engine/SqliteConnection.h"
#include "engine/Variant.h"

#include <QDateTime>

using console::ModeloConsole;
namespace textos = console::textos;
namespace cores = console::cores;

namespace {

// Adds nothing to ConsoleFixture; it only groups these tests under one name.
class ModeloConsoleTest : public ConsoleFixture {};

TEST_F(ModeloConsoleTest, StartPanelFollowsTheStationTheLineAndTheDate) {
    ModeloConsole modelo;
    // Before any line is chosen the status reads "waiting to start" and the station name is
    // already loaded.
    modelo.FormShow();
    EXPECT_EQ(modelo.status(), textos::kAguardandoInicio());
    EXPECT_EQ(modelo.nomeEstacao(), QStringLiteral("ESTACAO01"));
    // Shown without a line: grey and disabled.
    EXPECT_EQ(modelo.corPainel(), cores::kPainelIncompleto);
    EXPECT_FALSE(modelo.painelHabilitado());

    // Choosing the Aplipack line completes the panel, so it turns green (0,128,0) and is enabled.
    modelo.escolherLinha(int(modelo.linhas().indexOf(kLinhaAplipack)));
    EXPECT_EQ(modelo.corPainel(), QColor(0, 128, 0));
    EXPECT_TRUE(modelo.painelHabilitado());

    modelo.definirDataProducao(0);  // the date is cleared
    EXPECT_EQ(modelo.corPainel(), QColor(160, 160, 164));
    EXPECT_FALSE(modelo.painelHabilitado());
    // With the panel incomplete, F10 is ignored: the factory is never called (criacoes stays 0),
    // the caption stays "Iniciar" and the timer stays off.
    modelo.teclaF10();
    EXPECT_EQ(criacoes, 0);
    EXPECT_EQ(modelo.legendaBotao(), textos::kIniciar());
    EXPECT_FALSE(modelo.timerAtivo());
}

TEST_F(ModeloConsoleTest, StartAndStopSwitchTheStateTable) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);

    modelo.teclaF10();  // F10 presses "Iniciar"
    // Starting creates exactly one fake thread. The state table then expects caption "Parar", a
    // red panel, locked fields, the timer on with interval 1500000, a disabled close button, and
    // the thread started once and cleared once.
    ASSERT_EQ(threads.size(), 1u);
    ThreadFalsa* thread = threads[0];
    EXPECT_EQ(modelo.legendaBotao(), QStringLiteral("Parar"));
    EXPECT_EQ(modelo.corPainel(), QColor(204, 0, 0));
    EXPECT_TRUE(modelo.painelHabilitado());
    EXPECT_FALSE(modelo.camposHabilitados());
    EXPECT_TRUE(modelo.timerAtivo());
    EXPECT_EQ(modelo.intervaloTimer(), 1500000);
    EXPECT_FALSE(modelo.botaoFechar());
    EXPECT_EQ(modelo.status(), QStringLiteral("Aguardando a pesagem..."));
    EXPECT_EQ(modelo.threadAtual(), thread);
    EXPECT_EQ(thread->partidas, 1);
    EXPECT_EQ(thread->limpezas, 1);
    EXPECT_EQ(thread->rendimento, 0);  // the demo's general setting
    EXPECT_EQ(thread->idioma, 0);

    // Stopping reverses each entry and asks the thread to disconnect and terminate exactly once;
    // the channel's vReiniciaThread flag is left false after the stop.
    modelo.btnInicioClick();  // "Parar"
    EXPECT_EQ(modelo.legendaBotao(), QStringLiteral("Iniciar"));
    EXPECT_EQ(modelo.corPainel(), QColor(0, 128, 0));
    EXPECT_TRUE(modelo.camposHabilitados());
    EXPECT_FALSE(modelo.timerAtivo());
    EXPECT_TRUE(modelo.botaoFechar());
    EXPECT_EQ(modelo.status(), QStringLiteral("Parado"));
    EXPECT_EQ(thread->desconexoes, 1);
    EXPECT_EQ(thread->terminacoesPedidas, 1);
    EXPECT_TRUE(thread->escritasOpc.isEmpty());  // not an OPC line
    EXPECT_FALSE(modelo.canal()->vReiniciaThread);
}

TEST_F(ModeloConsoleTest, StoppingAnAsuanLineMarksTheStationBusy) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAsuan);
    modelo.btnInicioClick();
    modelo.btnInicioClick();
    // On an Asuan line the stop writes one OPC item, "98=0". The Aplipack stop in the previous
    // test writes none.
    EXPECT_EQ(threads.at(0)->escritasOpc, QStringList{QStringLiteral("98=0")});
}

// The thread takes a copy of the chosen line's row and the station; a line without its
// error-label setting is not started.
TEST_F(ModeloConsoleTest,
       TheThreadTakesTheChosenLinesRowAndALineWithoutItsErrorLabelSettingStaysStopped) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);
    modelo.btnInicioClick();
    ASSERT_EQ(retratos.size(), 1u);
    const console::RetratoConsole& retrato = retratos[0];
    EXPECT_EQ(retrato.idLinhaProducao, 1);
    EXPECT_EQ(retrato.codigoEmpresa, 1);
    EXPECT_EQ(retrato.vEsteira, QStringLiteral("Aplipack"));
    EXPECT_EQ(retrato.hostAutomatizacao, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(retrato.portAutomatizacao, 9201);
    EXPECT_EQ(retrato.vImprimiEtiquetaErro, 1);
    EXPECT_EQ(retrato.etiquetaErro.idLayoutPreEtqErro, 12);
    EXPECT_EQ(retrato.estacao, QStringLiteral("ESTACAO01"));
    EXPECT_EQ(retrato.etiquetaErro.nomeTerminal, QStringLiteral("ESTACAO01"));
    modelo.btnInicioClick();  // "Parar"

    engine::Query semAjuste(host::kBancoDados);
    semAjuste.setSql(
        QStringLiteral("UPDATE orvex_pcp.linha_producao SET imprime_etiqueta_erro = "
                       "NULL WHERE id_linha_producao = 1"));
    semAjuste.ExecSQL();
    mostrarComLinha(modelo, kLinhaAplipack);
    EXPECT_THROW(modelo.btnInicioClick(), engine::Error);
    EXPECT_EQ(criacoes, 1);
    EXPECT_EQ(modelo.legendaBotao(), textos::kIniciar());
}

TEST_F(ModeloConsoleTest, ACreationErrorLeavesTheConsoleStopped) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaSerial);
    // falharCriacao makes the fixture's factory throw. The console lets the exception out but
    // keeps its stopped state, with no timer and no current thread.
    falharCriacao = true;
    EXPECT_THROW(modelo.btnInicioClick(), std::runtime_error);
    EXPECT_EQ(modelo.legendaBotao(), textos::kIniciar());
    EXPECT_FALSE(modelo.timerAtivo());
    EXPECT_EQ(modelo.threadAtual(), nullptr);
}

TEST_F(ModeloConsoleTest, WithoutAReadingThreadTheConsoleSaysSoAndStaysStopped) {
    // OperadorGravador records operator messages. With an empty factory installed, "Iniciar" shows
    // a warning (title, ": ", kSemLeitura) instead of throwing.
    OperadorGravador& operador = OperadorGravador::instalar();
    console::instalarFabricaThreadLeitura({});
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaSerial);
    modelo.btnInicioClick();
    EXPECT_EQ(modelo.legendaBotao(), textos::kIniciar());
    EXPECT_FALSE(modelo.timerAtivo());
    EXPECT_EQ(operador.linhas(), QStringList{host::kTituloAdvertencia() + QStringLiteral(": ") +
                                             textos::kSemLeitura()});
    // Uninstalls the recorder so later tests do not write into it.
    host::Operador::instalar(nullptr);
}

TEST_F(ModeloConsoleTest, TheTimerReplacesTheThreadAndTheOldOneEndsQuietly) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);
    modelo.btnInicioClick();
    // A timer tick while running asks the first thread to end and starts a second one. The second
    // thread becomes current, while the caption and timer stay in the running state.
    modelo.TimerThreadTimer();

    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0]->terminacoesPedidas, 1);
    EXPECT_EQ(threads[1]->partidas, 1);
    EXPECT_EQ(modelo.threadAtual(), threads[1]);
    EXPECT_EQ(modelo.legendaBotao(), textos::kParar());
    EXPECT_TRUE(modelo.timerAtivo());

    // The old thread ends after the new one is current: "Parado" for a moment, the
    // reference stays on the new thread, production keeps running.
    encerrarThread(0);
    EXPECT_EQ(modelo.status(), textos::kParado());
    EXPECT_EQ(modelo.threadAtual(), threads[1]);
    EXPECT_EQ(modelo.legendaBotao(), textos::kParar());

    // The new thread's own texts come back, and the grid still loads.
    modelo.canal()->definirStatus(QStringLiteral("ERP Disponível - Aguardando..."));
    // The channel's status reaches the console only after the event loop runs.
    processarEventos();
    EXPECT_EQ(modelo.status(), QStringLiteral("ERP Disponível - Aguardando..."));
    EXPECT_NO_THROW(modelo.btnatualizarClick());

    // Only the end of the current thread clears the console's reference.
    encerrarThread(1);
    EXPECT_EQ(modelo.threadAtual(), nullptr);
}

TEST_F(ModeloConsoleTest, AThreadEndingOnAFatalErrorStopsTheConsole) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAsuan);
    modelo.btnInicioClick();
    // With vErroThread set and vReiniciaThread cleared before the thread ends, its end counts as
    // fatal. The console goes back to "Iniciar" and "Parado", the timer is off and there is no
    // current thread.
    modelo.canal()->vErroThread = true;
    modelo.canal()->vReiniciaThread = false;
    ThreadFalsa* thread = threads[0];
    thread->encerrar();
    threads[0] = nullptr;
    EXPECT_EQ(modelo.legendaBotao(), textos::kIniciar());
    EXPECT_EQ(modelo.status(), textos::kParado());
    EXPECT_FALSE(modelo.timerAtivo());
    EXPECT_EQ(modelo.threadAtual(), nullptr);
}

TEST_F(ModeloConsoleTest, ClosingAsksTheThreadToEndAndForgetsIt) {
    ThreadFalsa* thread = nullptr;
    {
        ModeloConsole modelo;
        mostrarComLinha(modelo, kLinhaSerial);
        modelo.btnInicioClick();
        thread = threads[0];
        // FormClose asks the thread to terminate, waits once for its end and drops the reference.
        // The thread's end hook stays connected until the console is destroyed at the closing
        // brace.
        modelo.FormClose();
        EXPECT_EQ(thread->terminacoesPedidas, 1);
        EXPECT_EQ(thread->esperasPeloFim, 1);  // waited for, with a bound
        EXPECT_EQ(modelo.threadAtual(), nullptr);
        EXPECT_TRUE(thread->aoTerminarLigado());
    }
    // The console is gone: the thread no longer names it, and what it still sends is
    // dropped.
    EXPECT_FALSE(thread->aoTerminarLigado());
    EXPECT_NO_FATAL_FAILURE(processarEventos());
}

TEST_F(ModeloConsoleTest, AConsoleFreedWhileItsThreadRunsStopsItAndWaitsForIt) {
    ThreadFalsa* thread = nullptr;
    {
        ModeloConsole modelo;
        mostrarComLinha(modelo, kLinhaSerial);
        modelo.btnInicioClick();
        // The console is destroyed at the brace without FormClose. Its destructor alone must ask
        // the thread to end, wait for it and disconnect the end hook.
        thread = threads[0];
    }
    // The library's exit frees the console before the database: the thread has been asked
    // to end and waited for.
    EXPECT_EQ(thread->terminacoesPedidas, 1);
    EXPECT_EQ(thread->esperasPeloFim, 1);
    EXPECT_FALSE(thread->aoTerminarLigado());
}

TEST_F(ModeloConsoleTest, TheCaptionFollowsTheSupplierOfTheFirstLine) {
    struct Caso {
        const char* fornecedor;
        QString titulo;
    } casos[] = {
        {"Asuan", textos::kTituloAsuan()},
        {"Aplipack", textos::kTituloSerial()},
        {"Torfresma", textos::kTituloSerial()},
    };
    for (const Caso& caso : casos) {
        // The line 01 sorts first: give it the supplier of the case.
        engine::Query ajuste(host::kBancoDados);
        ajuste.setSql(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET fornecedor_esteira_automat = :f "
                           "WHERE id_linha_producao = 1"));
        ajuste.ParamByName(QStringLiteral("f")).setAsString(QLatin1String(caso.fornecedor));
        ajuste.ExecSQL();
        ModeloConsole modelo;
        modelo.FormShow();
        EXPECT_EQ(modelo.titulo(), caso.titulo) << caso.fornecedor;
    }
}

TEST_F(ModeloConsoleTest, TheListHoldsTODASAndTheUsersAutomatedLines) {
    ModeloConsole modelo;
    modelo.FormShow();
    const QStringList linhas = modelo.linhas();
    EXPECT_TRUE(linhas.contains(kTodas));
    EXPECT_TRUE(linhas.contains(kLinhaAplipack));
    // Lines marked as deactivated or as manual weighing are left out of the list.
    EXPECT_FALSE(linhas.contains(QStringLiteral("LINHA 06 - DESATIVADA")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("LINHA 07 - PESAGEM MANUAL")));
    // The list must already come sorted, with TODAS in its sorted place, and TODAS maps to line id
    // 0.
    QStringList ordenadas = linhas;
    ordenadas.sort();
    EXPECT_EQ(linhas, ordenadas);
    EXPECT_EQ(modelo.idLinha(int(linhas.indexOf(kTodas))), 0);
}

// The number of today's recorded events of a line (0 = every line).
int eventosDeHoje(double idLinha) {
    // The line id is bound as a float, and ":l = 0" turns the line filter off, so 0 counts every
    // line. Only rows with origem_automatica = 1 created today by the database clock are counted.
    engine::Query contagem(host::kBancoDados);
    contagem.setSql(
        QStringLiteral("SELECT COUNT(*) N FROM orvex_pcp.producao_automatica "
                       "WHERE origem_automatica = 1 AND TRUNC(data_criacao) = TRUNC(SYSDATE) "
                       "AND (id_linha_producao = :l OR :l = 0)"));
    contagem.ParamByName(QStringLiteral("l")).setAsFloat(idLinha);
    contagem.Open();
    return int(contagem.FieldByName(QStringLiteral("N")).asInteger());
}

TEST_F(ModeloConsoleTest, TODASShowsEveryLinesRowsOfTheDate) {
    ModeloConsole modelo;
    mostrarComLinha(modelo, kTodas);
    modelo.btnatualizarClick();
    ASSERT_GT(eventosDeHoje(1), 0);
    ASSERT_GT(eventosDeHoje(0), eventosDeHoje(1));
    EXPECT_EQ(int(modelo.grade().size()), eventosDeHoje(0));

    modelo.escolherLinha(int(modelo.linhas().indexOf(kLinhaAplipack)));
    modelo.btnatualizarClick();
    EXPECT_EQ(int(modelo.grade().size()), eventosDeHoje(1));

    // Another day has nothing.
    modelo.definirDataProducao(modelo.dataProducao() - 1);
    modelo.btnatualizarClick();
    EXPECT_TRUE(modelo.grade().empty());
}

TEST_F(ModeloConsoleTest, GridRowsAreNewestFirstAndKeepUnknownPreLabels) {
    // A box whose pre-label does not exist (ERROR_0004) is listed too.
    engine::Query inserir(host::kBancoDados);
    // Pre-label 99999999 has no row, yet the grid must still list this box with ERROR_0004 in
    // column 10.
    inserir.setSql(QStringLiteral(
        "INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
        "id_pre_etiqueta, data_criacao, mensagem_erro) VALUES "
        "(orvex_pcp.sq_producao_automatica.NEXTVAL, 1, 99999999, SYSDATE, :m)"));
    inserir.ParamByName(QStringLiteral("m")).setAsString(console::ERROR_0004());
    inserir.ExecSQL();

    ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);
    modelo.btnatualizarClick();
    ASSERT_FALSE(modelo.grade().empty());
    // The inserted row is stamped SYSDATE, so in a newest-first grid it is the first row.
    const auto& primeira = modelo.grade().front();
    EXPECT_EQ(primeira.at(1).toText(), QStringLiteral("99999999"));
    EXPECT_EQ(primeira.at(10).toText(), console::ERROR_0004());
    // anterior starts at 1e9, above the rows' date values, so the first row passes. Each later
    // row's column 0 must then be no later than the row before it.
    double anterior = 1e9;
    for (const auto& linha : modelo.grade()) {
        const double registro = linha.at(0).toDateTime();
        EXPECT_LE(registro, anterior);
        anterior = registro;
    }
}

TEST_F(ModeloConsoleTest, MonitorLinesOnlyWhileMonitorar) {
    ModeloConsole modelo;
    modelo.FormShow();
    // A monitor message sent before cbMonitorar is checked is dropped.
    modelo.canal()->Monitoragem(QStringLiteral("Inicio do Execute "));
    processarEventos();
    EXPECT_TRUE(modelo.linhasMonitor().isEmpty());

    modelo.cbMonitorarClick(true);
    modelo.canal()->Monitoragem(QStringLiteral("Valor: 123"));
    processarEventos();
    ASSERT_EQ(modelo.linhasMonitor().size(), 1);
    const QString linha = modelo.linhasMonitor().front();
    // Each monitor line is a 19-character dd/MM/yyyy hh:mm:ss stamp, then ": ", then the message.
    EXPECT_TRUE(linha.endsWith(QStringLiteral(": Valor: 123"))) << linha.toStdString();
    EXPECT_TRUE(
        QDateTime::fromString(linha.left(19), QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid());

    modelo.cbMonitorarClick(false);  // the lines stay
    EXPECT_EQ(modelo.linhasMonitor().size(), 1);
    modelo.cbMonitorarClick(true);  // checking again clears
    EXPECT_TRUE(modelo.linhasMonitor().isEmpty());
}

TEST_F(ModeloConsoleTest, TheParameterQueriesStayOnTheCompanyShownFirst) {
    ModeloConsole modelo;
    modelo.FormShow();
    // After FormShow the parameter query is open with at least one row, and its HORA_TRANSACAO
    // value is a five-character string.
    EXPECT_TRUE(modelo.parametros().active());
    EXPECT_FALSE(modelo.parametros().Eof());
    EXPECT_EQ(modelo.parametros().FieldByName(QStringLiteral("HORA_TRANSACAO")).asString().size(),
              5);
    ASSERT_NE(modelo.parametrosProducao(), nullptr);
    EXPECT_TRUE(modelo.parametrosProducao()->active());
}

}  // namespace
