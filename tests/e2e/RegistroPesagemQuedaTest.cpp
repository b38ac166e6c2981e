// A station killed with SIGKILL while its line runs, started again, and its line run to the
// end: the weighing records it left form one chain that station-db verifies, one record per
// box stored. The real programs: erp-host runs the station, line-sim plays a Torfresma
// conveyor that sends a box again when the station closed on it unanswered.
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

using namespace Qt::StringLiterals;
using erpdb::teste::BaseTeste;

constexpr int kLinha = 2;  // the demo plant's Torfresma line
constexpr int kCaixas = 8;

quint16 portaLivre() {
    QTcpServer reserva;
    reserva.listen(QHostAddress::LocalHost, 0);
    return reserva.serverPort();
}

template <typename Condicao>
bool aguardar(Condicao condicao, int limiteMs = 90000) {
    QDeadlineTimer limite(limiteMs);
    while (!condicao() && !limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(200);
    }
    return condicao();
}

class RegistroPesagemQueda : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        m_verificacao.setHandle(&banco.conexao());
        consulta(
            u"UPDATE orvex_pcp.linha_producao SET port_automatizacao = %1 "
            u"WHERE id_linha_producao = %2"_s.arg(portaLivre())
                .arg(kLinha),
            false);
        // Four more boxes waiting on the line, like its four.
        consulta(
            u"INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, "
            u"id_linha_producao, sequencial_produto, id_tabela_pcp, amostra, data_criacao) "
            u"SELECT id_pre_etiqueta + 4, 'B00000' || TO_CHAR(id_pre_etiqueta - 1999996), "
            u"id_linha_producao, sequencial_produto, id_tabela_pcp, amostra, data_criacao "
            u"FROM orvex_pcp.pre_etiqueta WHERE id_pre_etiqueta BETWEEN 2000001 AND 2000004"_s,
            false);
        // The labels go to a file: no printer to wait for.
        consulta(u"UPDATE orvex_pcp.parametro_balanca SET porta_impressora_1 = '%1'"_s.arg(
                     pasta.filePath(u"etiquetas.prn"_s)),
                 false);
        ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"ClientName"_s, u"ESTACAO01"_s);
        ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        ambiente.insert(u"STATION_LABEL_PAUSE_MS"_s, u"0"_s);
        ambiente.insert(u"STATION_WEIGHING_KEY"_s, chave());
        ambiente.insert(u"TMPDIR"_s, pasta.path());
    }
    void TearDown() override {
        for (QProcess* processo : {estacao.get(), &linha}) {
            if (processo && processo->state() != QProcess::NotRunning) {
                processo->kill();
                processo->waitForFinished();
            }
        }
        m_verificacao.setHandle(nullptr);
    }

    QString chave() const { return pasta.filePath(u"pesagem.key"_s); }

    // A statement on the test's own session; the first value when it returns rows.
    engine::Variant consulta(const QString& sql, bool devolveLinhas = true) {
        if (!devolveLinhas) {
            erpdb::teste::executar(sql, {}, m_verificacao.name());
            return engine::Variant::null();
        }
        return erpdb::teste::valor(sql, {}, m_verificacao.name());
    }
    qint64 contar(const QString& sql) { return consulta(sql).toInteger(); }
    qint64 registros() { return contar(u"SELECT COUNT(*) FROM orvex_pcp.registro_pesagem"_s); }

    void iniciarLinha() {
        linha.setProcessEnvironment(ambiente);
        linha.setProcessChannelMode(QProcess::MergedChannels);
        linha.start(QStringLiteral(LINE_SIM),
                    {u"--line"_s, QString::number(kLinha), u"--db"_s, banco.local(), u"--boxes"_s,
                     QString::number(kCaixas), u"--scenario"_s, u"good"_s, u"--interval"_s,
                     u"600"_s, u"--wait-station"_s, u"90000"_s, u"--resend"_s, u"3"_s});
    }
    void iniciarEstacao() {
        estacao = std::make_unique<QProcess>();
        estacao->setProcessEnvironment(ambiente);
        estacao->setProcessChannelMode(QProcess::MergedChannels);
        estacao->start(QStringLiteral(ERP_HOST), {u"--db"_s, banco.local(), u"--line"_s,
                                                  QString::number(kLinha), u"--start"_s});
        ASSERT_TRUE(estacao->waitForStarted());
    }
    // SIGKILL: no handler runs, no transaction ends cleanly.
    void derrubarEstacao() {
        saidas += QString::fromUtf8(estacao->readAll());
        estacao->kill();
        ASSERT_TRUE(estacao->waitForFinished());
        ASSERT_EQ(estacao->exitStatus(), QProcess::CrashExit);
    }

    BaseTeste banco{BaseTeste::Conteudo::PlantaDemo};
    QTemporaryDir pasta;
    QProcessEnvironment ambiente;
    QProcess linha;
    std::unique_ptr<QProcess> estacao;
    QString saidas;  // what the killed stations wrote

private:
    engine::Database m_verificacao{u"Verificacao"_s};
};

// Holds the weighing record table locked (PostgreSQL) so that the next box's transaction
// waits inside, after its stock and event rows, until the lock is released.
class TravaRegistros {
public:
    explicit TravaRegistros(const QString& uri) : m_conexao(PQconnectdb(uri.toUtf8().constData())) {
        PQclear(
            PQexec(m_conexao, "BEGIN; LOCK TABLE orvex_pcp.registro_pesagem IN EXCLUSIVE MODE"));
    }
    ~TravaRegistros() { PQfinish(m_conexao); }
    TravaRegistros(const TravaRegistros&) = delete;
    TravaRegistros& operator=(const TravaRegistros&) = delete;

    // Whether another session waits for a lock on this database.
    bool alguemEspera() {
        PGresult* resultado = PQexec(m_conexao, "SELECT COUNT(*) FROM pg_locks WHERE NOT granted");
        const bool espera = PQresultStatus(resultado) == PGRES_TUPLES_OK &&
                            QByteArray(PQgetvalue(resultado, 0, 0)).toInt() > 0;
        PQclear(resultado);
        return espera;
    }

private:
    PGconn* m_conexao;
};

TEST_F(RegistroPesagemQueda, AStationKilledBetweenAndInsideBoxesLeavesAChainThatVerifies) {
    const qint64 ultimoEstoqueAntes =
        contar(u"SELECT NVL(MAX(id_lote_entrada), 0) FROM orvex_pcp.lote_entrada"_s);
    iniciarLinha();
    iniciarEstacao();

    // Killed between boxes: as soon as the second box has its record, in the line's pause.
    ASSERT_TRUE(aguardar([&] { return registros() >= 2; }))
        << (saidas + QString::fromUtf8(estacao->readAll())).toStdString();
    derrubarEstacao();
    const qint64 aposPrimeiraQueda = registros();

    // Killed inside a box's transaction: its record waits for the locked table; the
    // transaction never ends, so neither the box's rows nor its record stay.
    if (erpdb::teste::noServidor()) {
        iniciarEstacao();
        ASSERT_TRUE(aguardar([&] { return registros() > aposPrimeiraQueda; }))
            << (saidas + QString::fromUtf8(estacao->readAll())).toStdString();
        TravaRegistros trava(banco.local());
        ASSERT_TRUE(aguardar([&] { return trava.alguemEspera(); }))
            << "no box waited for the weighing record table";
        derrubarEstacao();
    }

    // Started again: the line's boxes to the end, the box in flight sent again.
    iniciarEstacao();
    ASSERT_TRUE(linha.waitForFinished(180000));
    const QString saidaLinha = QString::fromUtf8(linha.readAll());
    QThread::msleep(500);  // the last box's label
    estacao->terminate();
    ASSERT_TRUE(estacao->waitForFinished(60000));
    saidas += QString::fromUtf8(estacao->readAll());
    SCOPED_TRACE((saidas + saidaLinha).toStdString());
    EXPECT_EQ(linha.exitCode(), 0);

    const QString daExecucao =
        u" FROM orvex_pcp.lote_entrada le WHERE le.id_lote_entrada > %1"_s.arg(ultimoEstoqueAntes);
    const qint64 armazenadas = contar(u"SELECT COUNT(*)"_s + daExecucao);
    EXPECT_EQ(armazenadas, kCaixas) << "each box stored once";
    EXPECT_EQ(registros(), armazenadas) << "one record per box stored, none of a box undone";
    EXPECT_EQ(contar(u"SELECT COUNT(*)"_s + daExecucao +
                     u" AND NOT EXISTS (SELECT 1 FROM orvex_pcp.registro_pesagem rp"
                     u" WHERE rp.id_lote_entrada = le.id_lote_entrada)"_s),
              0)
        << "every box stored has its record";

    QProcess verificacao;
    verificacao.setProcessChannelMode(QProcess::MergedChannels);
    verificacao.start(QStringLiteral(STATION_DB),
                      {u"verify-weighings"_s, banco.local(), u"--key"_s, chave()});
    ASSERT_TRUE(verificacao.waitForFinished(60000));
    const QString relatorio = QString::fromUtf8(verificacao.readAll());
    EXPECT_EQ(verificacao.exitCode(), 0) << relatorio.toStdString();
    const QString ultimoHash =
        consulta(u"SELECT hash FROM orvex_pcp.registro_pesagem_ultimo"_s).toText();
    EXPECT_TRUE(relatorio.contains(
        u"ESTACAO01: %1 weighing record(s) verified, last hash %2"_s.arg(armazenadas)
            .arg(ultimoHash)))
        << relatorio.toStdString();
}

}  // namespace
