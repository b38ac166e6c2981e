// What only the PostgreSQL driver does: its URI, its database's own objects, its locks.
#include "QueryFixture.h"
#include "support/Excecao.h"

#include <atomic>
#include <thread>

namespace {

class PostgresQueryTest : public QueryTest {
protected:
    engine::PostgresConnection& postgres() {
        return static_cast<engine::PostgresConnection&>(*m_connection);
    }
};

}  // namespace

TEST_F(PostgresQueryTest, ADatabaseWithoutTheDriversObjectsIsRefusedAndCreatingTwiceToo) {
    PostgresTestDatabase bare;
    const QString uri = bare.uri(QStringLiteral("orvex_teste"));
    EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>(
                  [&] { engine::PostgresConnection connection(uri); }),
              QStringLiteral("Cannot open database '%1': it is not an ERP stand-in database (made "
                             "by \"station-db create\"); it was left unchanged")
                  .arg(uri));
    engine::PostgresConnection created(uri, true);
    EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>(
                  [&] { engine::PostgresConnection again(uri, true); }),
              QStringLiteral("Cannot create database '%1': it already holds an ERP stand-in "
                             "database")
                  .arg(uri));
}

TEST_F(PostgresQueryTest, APasswordInTheUriIsRefusedAndAnUnreachableServerNamed) {
    // The refusal names the location, never the password.
    const struct {
        const char* uri;
        const char* shown;
    } withPassword[] = {
        {"postgresql://orvex:segredo@localhost/erp", "postgresql://orvex:***@localhost/erp"},
        {"postgres://orvex:s%40gredo@localhost:5432/erp",
         "postgres://orvex:***@localhost:5432/erp"},
        {"postgresql://orvex@localhost/erp?password=segredo&sslmode=disable",
         "postgresql://orvex@localhost/erp?password=***&sslmode=disable"},
    };
    for (const auto& caso : withPassword) {
        const QString refused = mensagemDaExcecao<engine::DatabaseError>(
            [&] { engine::PostgresConnection connection(QString::fromLatin1(caso.uri)); });
        EXPECT_TRUE(refused.contains(QStringLiteral("PGPASSWORD or the password file")))
            << refused.toStdString();
        EXPECT_TRUE(refused.contains(QString::fromLatin1(caso.shown))) << refused.toStdString();
        EXPECT_FALSE(refused.contains(QStringLiteral("gredo"))) << refused.toStdString();
    }

    const QString nowhere = QStringLiteral("postgresql://orvex@%2Fnao%2Fexiste/erp");
    const QString unreachable = mensagemDaExcecao<engine::DatabaseError>(
        [&] { engine::PostgresConnection connection(nowhere); });
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("Cannot open database '%1': ").arg(nowhere)))
        << unreachable.toStdString();
    EXPECT_TRUE(unreachable.contains(QStringLiteral("/nao/existe"))) << unreachable.toStdString();
}

TEST_F(PostgresQueryTest, ALockHeldPastTheLockTimeOutIsNamedInTheError) {
    engine::Transaction writing(*m_connection);
    exec("insert into orvex.caixa (id) values (1)");
    engine::PostgresConnection other(m_server->uri(QStringLiteral("outro")));
    other.setLockTimeout(50);
    EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>([&] { engine::Transaction waiting(other); }),
              QStringLiteral("canceling statement due to lock timeout: another connection kept "
                             "the database locked for longer than the lock time-out (50 ms)"));
}

// A transaction that waits for another connection's write lock tells the observer how long.
TEST_F(PostgresQueryTest, TheWriteLockObserverSeesTheWaitForAnotherConnectionsLock) {
    engine::PostgresConnection other(m_server->uri(QStringLiteral("outro")));
    std::optional<engine::Transaction> writing(std::in_place, *m_connection);
    exec("insert into orvex.caixa (id) values (1)");
    std::vector<std::chrono::nanoseconds> waits;
    engine::setWriteLockObserver([&](std::chrono::nanoseconds wait) { waits.push_back(wait); });
    std::atomic<bool> starting = false;
    std::thread waiter([&] {
        starting = true;
        engine::Transaction waiting(other);
        waiting.commit();
    });
    while (!starting) {
        std::this_thread::yield();
    }
    constexpr std::chrono::milliseconds kHeld{300};
    std::this_thread::sleep_for(kHeld);
    writing->commit();
    writing.reset();
    waiter.join();
    engine::setWriteLockObserver({});
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_GE(waits[0], kHeld / 3);
}

TEST_F(PostgresQueryTest, AFailedStatementInsideATransactionUndoesOnlyItself) {
    engine::Transaction transaction(*m_connection);
    exec("insert into orvex.caixa (id) values (1)");
    EXPECT_THROW(exec("insert into orvex.tabela_inexistente (id) values (2)"),
                 engine::DatabaseError);
    exec("insert into orvex.caixa (id) values (3)");
    transaction.commit();
    EXPECT_EQ(rows("orvex.caixa"), 2);
}

TEST_F(PostgresQueryTest, TheRoleCheckNeverCarriesThePasswordInAStatement) {
    // Without a stand-in's check every role is refused, as Oracle refuses an unknown role.
    EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>([&] {
                  m_connection->prepare(QStringLiteral("SET ROLE gerente IDENTIFIED BY s3nha"))
                      ->execute({});
              }),
              QStringLiteral("ORA-01924: role 'GERENTE' not granted or does not exist"));
    postgres().executeNative(QStringLiteral(
        "CREATE TABLE pedidos (papel text, senha text);"
        "CREATE OR REPLACE FUNCTION ora_set_role(role text, password text) RETURNS void "
        "LANGUAGE sql AS $$ INSERT INTO pedidos VALUES (role, password) $$"));
    m_connection->prepare(QStringLiteral("SET ROLE gerente IDENTIFIED BY s3nha"))->execute({});
    EXPECT_EQ(single("select papel || '/' || senha from pedidos").toText(),
              QStringLiteral("GERENTE/s3nha"));
    EXPECT_EQ(single("select count(*) from pg_stat_activity where query like '%s3nha%' and "
                     "query not like '%pg_stat_activity%'")
                  .toInteger(),
              0);
}

TEST_F(PostgresQueryTest, ASessionTheServerEndedIsMadeAgainAndItsTransactionIsNeverHalfKept) {
    // Ends the session and waits until its server process is gone.
    const auto endSession = [this] {
        PostgresTestDatabase::admin(
            "SELECT pg_terminate_backend(" +
            QByteArray::number(single("select pg_backend_pid() from dual").toInteger()) +
            ", 30000)");
    };
    exec("begin orvex.pkg_orvex.set_empresa(2); end;");
    Query count(kBanco);
    count.addLine(QStringLiteral("select count(*) n from orvex.caixa"));
    count.Open();
    endSession();
    // The idle session's end is seen before the statement is sent: it runs on a new session.
    count.Open();
    EXPECT_EQ(count.FieldByName(QStringLiteral("N")).asInteger(), 0);
    // The new session goes on with the company the ended one had chosen.
    EXPECT_EQ(single("select orvex.pkg_orvex.get_empresa from dual").toInteger(), 2);

    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (1)");
        endSession();
        EXPECT_THROW(exec("insert into orvex.caixa (id) values (2)"), engine::ConnectionLost);
        EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>(
                      [&] { exec("insert into orvex.caixa (id) values (3)"); }),
                  QStringLiteral("The connection to the database server was lost; the "
                                 "transaction was undone"));
    }
    exec("insert into orvex.caixa (id) values (4)");
    EXPECT_EQ(rows("orvex.caixa"), 1);
}

TEST_F(PostgresQueryTest, TheSessionTakesTheWorkstationsZoneWhenTheServerKnowsIt) {
    // Each case opens a session with TZ naming the workstation's zone.
    const struct {
        const char* workstation;
        const char* session;
    } casos[] = {
        {"America/Sao_Paulo", "America/Sao_Paulo"},
        {"Asia/Tokyo", "Asia/Tokyo"},
        {"Nowhere/Atlantis", nullptr},  // unknown to the server: its own zone stays
    };
    const QByteArray before = qgetenv("TZ");
    for (const auto& caso : casos) {
        qputenv("TZ", caso.workstation);
        const auto session = connect(QStringLiteral("orvex_teste"));
        const QString zone =
            session->prepare(QStringLiteral("SELECT current_setting('TimeZone') z"))
                ->execute({})
                .rows.at(0)
                .at(0)
                .toText();
        if (caso.session)
            EXPECT_EQ(zone, QString::fromLatin1(caso.session));
        else
            EXPECT_NE(zone, QString::fromLatin1(caso.workstation));
    }
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
}
