// What only the PostgreSQL driver does: its URI, its database's own objects, its locks.
#include "QueryFixture.h"
#include "support/Excecao.h"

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
    const QString withPassword = QStringLiteral("postgresql://orvex:segredo@localhost/erp");
    const QString refused = mensagemDaExcecao<engine::DatabaseError>(
        [&] { engine::PostgresConnection connection(withPassword); });
    EXPECT_TRUE(refused.contains(QStringLiteral("PGPASSWORD or the password file")))
        << refused.toStdString();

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
    const auto endSession = [this] {
        PostgresTestDatabase::admin(
            "SELECT pg_terminate_backend(" +
            QByteArray::number(single("select pg_backend_pid() from dual").toInteger()) + ")");
    };
    exec("begin orvex.pkg_orvex.set_empresa(2); end;");
    Query count(kBanco);
    count.addLine(QStringLiteral("select count(*) n from orvex.caixa"));
    count.Open();
    endSession();
    EXPECT_THROW(count.Open(), engine::DatabaseError);  // the statement that met the end
    count.Open();
    EXPECT_EQ(count.FieldByName(QStringLiteral("N")).asInteger(), 0);
    // The new session goes on with the company the ended one had chosen.
    EXPECT_EQ(single("select orvex.pkg_orvex.get_empresa from dual").toInteger(), 2);

    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (1)");
        endSession();
        EXPECT_THROW(exec("insert into orvex.caixa (id) values (2)"), engine::DatabaseError);
        EXPECT_EQ(mensagemDaExcecao<engine::DatabaseError>(
                      [&] { exec("insert into orvex.caixa (id) values (3)"); }),
                  QStringLiteral("The connection to the database server was lost; the "
                                 "transaction was undone"));
    }
    exec("insert into orvex.caixa (id) values (4)");
    EXPECT_EQ(rows("orvex.caixa"), 1);
}
