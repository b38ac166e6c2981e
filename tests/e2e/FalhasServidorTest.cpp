// Faults of a station on a PostgreSQL server: the server unreachable at start or gone before
// "Iniciar", restarted while a line runs, and a login refused for its password. Each test
// has a server of its own (tests/support/pg-cluster.sh) that it may stop and restart.

#include "console/ModeloConsole.h"
#include "engine/Database.h"
#include "engine/PostgresConnection.h"
#include "host/BancoDados.h"
#include "host/TratadorErros.h"
#include "reading/TThreadLeitura.h"
#include "support/OperadorGravador.h"
#include "support/PostgresTestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace {

using namespace Qt::StringLiterals;

struct Execucao {
    int status = -1;
    QString saida;  // standard output and error together
};

// Runs a program to its end with extra environment variables (an empty value unsets one).
Execucao executar(const QString& programa, const QStringList& argumentos,
                  const QList<std::pair<QString, QString>>& ambiente = {}) {
    QProcess processo;
    QProcessEnvironment variaveis = QProcessEnvironment::systemEnvironment();
    for (const auto& [nome, valor] : ambiente) {
        if (valor.isEmpty())
            variaveis.remove(nome);
        else
            variaveis.insert(nome, valor);
    }
    processo.setProcessEnvironment(variaveis);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(180000)) {
        processo.kill();
        processo.waitForFinished();
        return {-1, QStringLiteral("%1 did not finish: ").arg(programa) +
                        QString::fromUtf8(processo.readAll())};
    }
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAll())};
}

// A server of the test's own, started for each test and removed after it.
class ServidorProprio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("STATION_TEST_PG_STATE", estado().toLocal8Bit());
        cluster(QStringLiteral("start"));
    }
    static void TearDownTestSuite() { cluster(QStringLiteral("stop")); }

    static QString estado() {
        return QDir::temp().filePath(
            QStringLiteral("falhas-servidor-%1.state").arg(QCoreApplication::applicationPid()));
    }
    static QString pastaCluster() { return PostgresTestDatabase::socketFolder(); }

    // start, stop, restart, halt or resume.
    static void cluster(const QString& acao) {
        const Execucao feito = executar(QStringLiteral(PG_CLUSTER), {acao, estado()});
        ASSERT_EQ(feito.status, 0) << feito.saida.toStdString();
    }

    // The database's URI for user, with the socket folder as its host.
    static QString uri(const QString& banco, const QString& usuario) {
        return PostgresTestDatabase::uriOf(banco, usuario);
    }

    // The first value of a query on a database of the server, as its administrator.
    static QString consultar(const QString& banco, const QByteArray& sql) {
        const QByteArray conninfo =
            "host=" + pastaCluster().toUtf8() + " user=postgres dbname=" + banco.toUtf8();
        PGconn* conexao = PQconnectdb(conninfo.constData());
        PGresult* resultado = PQexec(conexao, sql.constData());
        QString valor;
        if (PQresultStatus(resultado) == PGRES_TUPLES_OK && PQntuples(resultado) > 0)
            valor = QString::fromUtf8(PQgetvalue(resultado, 0, 0));
        else
            valor = QStringLiteral("error: ") + QString::fromUtf8(PQerrorMessage(conexao));
        PQclear(resultado);
        PQfinish(conexao);
        return valor;
    }
    static qint64 contar(const QString& banco, const QByteArray& sql) {
        return consultar(banco, sql).toLongLong();
    }

    // The demo plant on a new database, its line 02 listening on a free port and its printer
    // on another.
    static void criarPlanta(const PostgresTestDatabase& banco, quint16 portaEsteira,
                            quint16 portaImpressora) {
        const QString local = banco.uri(QStringLiteral("ORVEX_DEMO"));
        const QString stationDb = QStringLiteral(STATION_DB);
        Execucao feito = executar(stationDb, {QStringLiteral("create"), local, u"--demo"_s});
        ASSERT_EQ(feito.status, 0) << feito.saida.toStdString();
        feito = executar(stationDb, {QStringLiteral("sql"), local,
                                     QStringLiteral("update orvex_pcp.linha_producao set "
                                                    "port_automatizacao = %1 where "
                                                    "id_linha_producao = 2")
                                         .arg(portaEsteira)});
        ASSERT_EQ(feito.status, 0) << feito.saida.toStdString();
        feito = executar(stationDb, {QStringLiteral("sql"), local,
                                     QStringLiteral("update orvex_pcp.parametro_balanca set "
                                                    "porta_impressora_1 = '127.0.0.1:%1'")
                                         .arg(portaImpressora)});
        ASSERT_EQ(feito.status, 0) << feito.saida.toStdString();
    }

    static quint16 portaLivre() {
        QTcpServer reserva;
        reserva.listen(QHostAddress::LocalHost, 0);
        return reserva.serverPort();
    }

    template <typename Condicao>
    static bool aguardar(Condicao condicao, int limiteMs = 30000) {
        QDeadlineTimer limite(limiteMs);
        while (!condicao() && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        return condicao();
    }
};

using ServidorAusente = ServidorProprio;

// No server at the location, or no such database on it: each tool ends with the location and
// the server's reason, a non-zero status and no password, before anything is written.
TEST_F(ServidorAusente, EachToolNamesTheLocationAndTheServersReason) {
    QTemporaryDir vazia;  // a socket folder where no server listens
    const QString semServidor =
        QStringLiteral("postgresql://orvex_demo@%1/erp")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(vazia.path())));
    const QString semBanco = uri(QStringLiteral("nao_existe"), QStringLiteral("ORVEX_DEMO"));
    const QString senha = QStringLiteral("senha-que-nao-aparece");
    const struct {
        QString local;
        QString motivo;
    } locais[] = {{semServidor, QStringLiteral("No such file or directory")},
                  {semBanco, QStringLiteral("database \"nao_existe\" does not exist")}};
    for (const auto& caso : locais) {
        const struct {
            QString programa;
            QStringList argumentos;
        } ferramentas[] = {
            {QStringLiteral(ERP_HOST),
             {u"--db"_s, caso.local, u"--line"_s, u"2"_s, u"--start"_s, u"--run-ms"_s, u"1000"_s}},
            {QStringLiteral(LINE_SIM),
             {u"--line"_s, u"2"_s, u"--db"_s, caso.local, u"--boxes"_s, u"1"_s}},
            {QStringLiteral(STATION_DB), {u"sql"_s, caso.local, u"select 1 from dual"_s}},
        };
        for (const auto& ferramenta : ferramentas) {
            const Execucao feito = executar(ferramenta.programa, ferramenta.argumentos,
                                            {{QStringLiteral("PGPASSWORD"), senha}});
            SCOPED_TRACE((ferramenta.programa + QLatin1Char(' ') + caso.local).toStdString());
            EXPECT_NE(feito.status, 0);
            EXPECT_TRUE(
                feito.saida.contains(QStringLiteral("Cannot open database '%1': ").arg(caso.local)))
                << feito.saida.toStdString();
            EXPECT_TRUE(feito.saida.contains(caso.motivo)) << feito.saida.toStdString();
            EXPECT_FALSE(feito.saida.contains(senha)) << feito.saida.toStdString();
        }
    }
}

// The server goes away while the console is open: "Iniciar" tells the operator why, the
// console stays stopped and nothing is written.
TEST_F(ServidorAusente, IniciarWithTheServerGoneTellsTheOperatorAndStaysStopped) {
    PostgresTestDatabase banco;
    criarPlanta(banco, portaLivre(), portaLivre());
    qputenv("ClientName", "ESTACAO01");
    const QString local = banco.uri(QStringLiteral("ORVEX_DEMO"));
    const qint64 linhasAntes =
        contar(banco.name(), "SELECT COUNT(*) FROM orvex_pcp.producao_automatica");
    OperadorGravador& operador = OperadorGravador::instalar();
    {
        engine::PostgresConnection conexao(local);
        engine::Database dados(host::kBancoDados);
        dados.setHandle(&conexao);
        reading::instalarFabricaLeitura({});
        {
            console::ModeloConsole modelo;
            modelo.FormShow();
            const int indice =
                int(modelo.linhas().indexOf(QStringLiteral("LINHA 02 - ESTEIRA TORFRESMA")));
            ASSERT_GE(indice, 0) << modelo.linhas().join(QLatin1Char('|')).toStdString();
            modelo.escolherLinha(indice);

            cluster(QStringLiteral("halt"));
            host::executarProtegido([&] { modelo.btnInicioClick(); });
            EXPECT_FALSE(modelo.rodando());
            EXPECT_EQ(modelo.threadAtual(), nullptr);
            const QStringList mensagens = operador.linhas();
            ASSERT_EQ(mensagens.size(), 1) << mensagens.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(mensagens.front().contains(QStringLiteral("Cannot open database")))
                << mensagens.front().toStdString();
            EXPECT_TRUE(mensagens.front().contains(QStringLiteral("No such file or directory")))
                << mensagens.front().toStdString();
        }
        console::instalarFabricaThreadLeitura({});
        dados.setHandle(nullptr);
    }
    host::Operador::instalar(nullptr);
    cluster(QStringLiteral("resume"));
    EXPECT_EQ(contar(banco.name(), "SELECT COUNT(*) FROM orvex_pcp.producao_automatica"),
              linhasAntes);
}

// The server restarts while a box is being stored: that box is recorded completely or
// reported with its reason, never half; the line goes on by itself and the next boxes are
// stored and labelled.
TEST_F(ServidorProprio, ARestartDuringABoxLeavesItWholeOrReportedAndTheLineGoesOn) {
    PostgresTestDatabase banco;
    const quint16 portaEsteira = portaLivre();
    const quint16 portaImpressora = portaLivre();
    criarPlanta(banco, portaEsteira, portaImpressora);
    const QString local = banco.uri(QStringLiteral("ORVEX_DEMO"));
    QTemporaryDir pasta;
    QDir(pasta.path()).mkpath(QStringLiteral("labels"));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO01"));
    ambiente.insert(QStringLiteral("STATION_PORT_MAP"), pasta.filePath(QStringLiteral("ports")));
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess linha;
    linha.setProcessEnvironment(ambiente);
    linha.setProcessChannelMode(QProcess::MergedChannels);
    linha.start(
        QStringLiteral(LINE_SIM),
        {u"--line"_s, u"2"_s, u"--db"_s, local, u"--boxes"_s, u"4"_s, u"--scenario"_s, u"good"_s,
         u"--interval"_s, u"2500"_s, u"--printer-dir"_s, pasta.filePath(QStringLiteral("labels"))});
    QProcess estacao;
    estacao.setProcessEnvironment(ambiente);
    estacao.setProcessChannelMode(QProcess::MergedChannels);
    estacao.start(QStringLiteral(ERP_HOST),
                  {u"--db"_s, local, u"--line"_s, u"2"_s, u"--start"_s, u"--stop-after-boxes"_s,
                   u"4"_s, u"--run-ms"_s, u"150000"_s});

    // After the first box, the event table is locked so that the next box waits inside its
    // transaction, between its stock entry and its event row; then the server restarts.
    const QByteArray sucessos =
        "SELECT COUNT(*) FROM orvex_pcp.producao_automatica WHERE "
        "mensagem_erro = 'Gerado Lote Entrada' AND id_pre_etiqueta BETWEEN 2000001 AND 2000004";
    ASSERT_TRUE(aguardar([&] { return contar(banco.name(), sucessos) >= 1; }, 90000))
        << estacao.readAll().toStdString();
    const QByteArray conninfo =
        "host=" + pastaCluster().toUtf8() + " user=postgres dbname=" + banco.name().toUtf8();
    PGconn* trava = PQconnectdb(conninfo.constData());
    PQclear(PQexec(trava, "BEGIN; LOCK TABLE orvex_pcp.producao_automatica IN EXCLUSIVE MODE"));
    const bool esperando = aguardar([&] {
        return contar(banco.name(), "SELECT COUNT(*) FROM pg_locks WHERE NOT granted") > 0;
    });
    cluster(QStringLiteral("restart"));
    PQfinish(trava);
    ASSERT_TRUE(esperando) << "no box waited for the locked table";

    ASSERT_TRUE(estacao.waitForFinished(200000));
    const QString saidaEstacao = QString::fromUtf8(estacao.readAll());
    linha.waitForFinished(60000);
    const QString saidaLinha = QString::fromUtf8(linha.readAll());
    SCOPED_TRACE((saidaEstacao + saidaLinha).toStdString());
    EXPECT_EQ(estacao.exitCode(), 0);  // the line ran until its boxes were done

    // No stock entry without its event row, no pre-label stored twice.
    EXPECT_EQ(contar(banco.name(),
                     "SELECT COUNT(*) FROM orvex_pcp.lote_entrada l WHERE NOT EXISTS (SELECT 1 "
                     "FROM orvex_pcp.producao_automatica p WHERE p.id_lote_entrada = "
                     "l.id_lote_entrada AND p.mensagem_erro = 'Gerado Lote Entrada')"),
              0);
    EXPECT_EQ(contar(banco.name(),
                     "SELECT COUNT(*) FROM (SELECT id_pre_etiqueta FROM "
                     "orvex_pcp.producao_automatica WHERE mensagem_erro = 'Gerado Lote Entrada' "
                     "GROUP BY id_pre_etiqueta HAVING COUNT(*) > 1) repetidas"),
              0);
    // Each box stored with its label, or reported with the lost connection; one reported box
    // at most (the one in flight), and a stored box after it. The restart may also fall
    // during the label of a box already stored: its label's failure is then reported.
    QStringList etiquetas;
    for (const QString& arquivo :
         QDir(pasta.filePath(QStringLiteral("labels"))).entryList({u"*.zpl"_s}, QDir::Files)) {
        QFile zpl(pasta.filePath(QStringLiteral("labels/") + arquivo));
        zpl.open(QIODevice::ReadOnly);
        etiquetas << QString::fromLatin1(zpl.readAll());
    }
    int reportadas = 0;
    int armazenadaDepois = 0;
    for (int pre = 2000001; pre <= 2000004; ++pre) {
        const QByteArray filtro = " FROM orvex_pcp.producao_automatica WHERE id_pre_etiqueta = " +
                                  QByteArray::number(pre);
        const QString numero = consultar(banco.name(),
                                         "SELECT l.numero_caixa FROM orvex_pcp.lote_entrada l JOIN "
                                         "orvex_pcp.producao_automatica p ON p.id_lote_entrada = "
                                         "l.id_lote_entrada WHERE p.id_pre_etiqueta = " +
                                             QByteArray::number(pre));
        const bool armazenada = !numero.startsWith(QStringLiteral("error"));
        const qint64 perdas =
            contar(banco.name(), "SELECT COUNT(*)" + filtro +
                                     " AND mensagem_erro LIKE 'ERROR_9999%The connection to the "
                                     "database server was lost%'");
        const qint64 etiquetasFalhas = contar(
            banco.name(), "SELECT COUNT(*)" + filtro + " AND mensagem_erro LIKE 'ERROR_9992%'");
        SCOPED_TRACE(pre);
        EXPECT_NE(armazenada, perdas == 1);
        if (armazenada) {
            const bool impressa = std::any_of(etiquetas.begin(), etiquetas.end(),
                                              [&](const QString& e) { return e.contains(numero); });
            EXPECT_TRUE(impressa || etiquetasFalhas == 1) << numero.toStdString();
            armazenadaDepois += reportadas;
        }
        reportadas += int(perdas + etiquetasFalhas);
    }
    EXPECT_LE(reportadas, 1);
    // The reason is one line: it is also the conveyor's reply.
    EXPECT_EQ(contar(banco.name(),
                     "SELECT COUNT(*) FROM orvex_pcp.producao_automatica WHERE "
                     "strpos(mensagem_erro, chr(10)) > 0"),
              0);
    EXPECT_GT(armazenadaDepois, 0) << "no box was stored after the restart";
}

using SenhaErrada = ServidorProprio;

// A login role that needs its password: a wrong one is refused with the server's message and
// is written nowhere; the right one, from the environment or the password file, opens the
// console; one in the URI is refused before it is sent.
TEST_F(SenhaErrada, IsRefusedAndWrittenNowhereTheRightOneOpensTheConsole) {
    PostgresTestDatabase banco;
    criarPlanta(banco, portaLivre(), portaLivre());
    const QString certa = QStringLiteral("Certa-7f3a");
    const QString errada = QStringLiteral("Errada-91bd");
    PostgresTestDatabase::admin("CREATE ROLE orvex_senha LOGIN SUPERUSER PASSWORD '" +
                                certa.toUtf8() + "'");
    QFile hba(pastaCluster() + QStringLiteral("/data/pg_hba.conf"));
    ASSERT_TRUE(hba.open(QIODevice::ReadWrite));
    const QByteArray regras = hba.readAll();
    hba.resize(0);
    hba.write("local all orvex_senha scram-sha-256\n" + regras);
    hba.close();
    PostgresTestDatabase::admin("SELECT pg_reload_conf()");
    const QString local =
        QStringLiteral("postgresql://orvex_senha@%1/%2")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(pastaCluster())), banco.name());
    // The reload is taken once a login without a password is refused.
    ASSERT_TRUE(aguardar([&] {
        PGconn* tentativa =
            PQconnectdb(("host=" + pastaCluster().toUtf8() +
                         " user=orvex_senha password= dbname=" + banco.name().toUtf8())
                            .constData());
        const bool recusada = PQstatus(tentativa) != CONNECTION_OK;
        PQfinish(tentativa);
        return recusada;
    }));

    const QStringList abrirConsole = {u"--db"_s, local, u"--non-modal"_s, u"--close-after"_s,
                                      u"0"_s};
    const Execucao recusada =
        executar(QStringLiteral(ERP_HOST), abrirConsole,
                 {{QStringLiteral("PGPASSWORD"), errada},
                  {QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null")}});
    EXPECT_NE(recusada.status, 0);
    EXPECT_TRUE(recusada.saida.contains(
        QStringLiteral("password authentication failed for user \"orvex_senha\"")))
        << recusada.saida.toStdString();

    const Execucao aceita =
        executar(QStringLiteral(ERP_HOST), abrirConsole, {{QStringLiteral("PGPASSWORD"), certa}});
    EXPECT_EQ(aceita.status, 0) << aceita.saida.toStdString();
    EXPECT_TRUE(aceita.saida.contains(QStringLiteral("erp-host: console open")))
        << aceita.saida.toStdString();

    QTemporaryDir pasta;
    QFile arquivoSenhas(pasta.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(arquivoSenhas.open(QIODevice::WriteOnly));
    arquivoSenhas.write("*:*:*:orvex_senha:" + certa.toUtf8() + "\n");
    arquivoSenhas.close();
    arquivoSenhas.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const Execucao peloArquivo =
        executar(QStringLiteral(ERP_HOST), abrirConsole,
                 {{QStringLiteral("PGPASSWORD"), QString()},
                  {QStringLiteral("PGPASSFILE"), arquivoSenhas.fileName()}});
    EXPECT_EQ(peloArquivo.status, 0) << peloArquivo.saida.toStdString();

    QString naUri = local;
    naUri.replace(QStringLiteral("orvex_senha@"),
                  QStringLiteral("orvex_senha:") + certa + QLatin1Char('@'));
    const Execucao comSenhaNaUri = executar(QStringLiteral(ERP_HOST), {u"--db"_s, naUri});
    EXPECT_NE(comSenhaNaUri.status, 0);
    EXPECT_TRUE(comSenhaNaUri.saida.contains(QStringLiteral("PGPASSWORD or the password file")))
        << comSenhaNaUri.saida.toStdString();

    for (const Execucao* feito : {&recusada, &aceita, &peloArquivo, &comSenhaNaUri}) {
        EXPECT_FALSE(feito->saida.contains(certa)) << feito->saida.toStdString();
        EXPECT_FALSE(feito->saida.contains(errada)) << feito->saida.toStdString();
    }
    QFile registro(pastaCluster() + QStringLiteral("/server.log"));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    const QByteArray doServidor = registro.readAll();
    EXPECT_TRUE(doServidor.contains("password authentication failed"));
    EXPECT_FALSE(doServidor.contains(certa.toUtf8()));
    EXPECT_FALSE(doServidor.contains(errada.toUtf8()));
}

}  // namespace
