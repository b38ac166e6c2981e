#include "EngineFixture.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "support/Excecao.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <set>
#include <thread>

using engine::Query;
using engine::Variant;

namespace {

// A small server: two schemas, one package keeping a per-session value, one failing
// procedure.
std::shared_ptr<const engine::ServerObjects> testServer() {
    auto objects = std::make_shared<engine::ServerObjects>();
    objects->schemas = {QStringLiteral("ORVEX"), QStringLiteral("ORVEX_PCP")};
    objects->functions[QStringLiteral("ORVEX.PKG_ORVEX.SET_EMPRESA")] = {
        1, 1, [](engine::ServerSession& session, const std::vector<Variant>& args) {
            session.setSessionValue(QStringLiteral("EMPRESA"), args[0]);
            return Variant::null();
        }};
    objects->functions[QStringLiteral("ORVEX.PKG_ORVEX.GET_EMPRESA")] = {
        0, 0, [](engine::ServerSession& session, const std::vector<Variant>&) {
            return session.sessionValue(QStringLiteral("EMPRESA"));
        }};
    objects->functions[QStringLiteral("ORVEX.PKG_TESTE.FALHA")] = {
        0, 0, [](engine::ServerSession&, const std::vector<Variant>&) -> Variant {
            throw engine::DatabaseError(QStringLiteral("ORA-20001: falha do servidor"));
        }};
    return objects;
}

// Counts what reaches the driver, to see statements prepared once.
class CountingConnection : public engine::Connection {
public:
    explicit CountingConnection(engine::Connection& inner) : m_inner(inner) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void close() override { m_inner.close(); }
    std::unique_ptr<engine::Statement> prepare(const QString& sql) override {
        ++prepared;
        return m_inner.prepare(sql);
    }
    std::recursive_mutex& mutex() override { return m_inner.mutex(); }
    void begin() override { m_inner.begin(); }
    void commit() override { m_inner.commit(); }
    void rollback() override { m_inner.rollback(); }
    int prepared = 0;

private:
    engine::Connection& m_inner;
};

class QueryTest : public EngineFixture {
protected:
    std::shared_ptr<const engine::ServerObjects> objects() override { return testServer(); }
    void SetUp() override {
        EngineFixture::SetUp();
        exec("CREATE TABLE orvex.caixa (id NUMBER, nome VARCHAR2(40), criada DATE)");
        exec("CREATE SEQUENCE orvex_pcp.sq_numero_caixa");
    }
    void exec(const char* sql) {
        Query query(kBanco);
        query.addLine(QString::fromUtf8(sql));
        query.ExecSQL();
    }
    Variant single(const char* sql) {
        Query query(kBanco);
        query.addLine(QString::fromUtf8(sql));
        query.Open();
        return query.Fields(0).value();
    }
    int rows(const char* table) {
        Query query(kBanco);
        query.addLine(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table)));
        query.Open();
        return int(query.Fields(0).asInteger());
    }
};

}  // namespace

TEST_F(QueryTest, ColumnNamesComeBackUpperCaseUnlessQuoted) {
    Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("select 'x' nome, sysdate \"Data\", 1 \"USER\""));
    query.addLine(QStringLiteral("from dual"));
    query.Open();
    EXPECT_EQ(query.fieldNames(), (QStringList{QStringLiteral("NOME"), QStringLiteral("Data"),
                                               QStringLiteral("USER")}));
    EXPECT_EQ(query.FieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("x"));
    EXPECT_THROW(query.FieldByName(QStringLiteral("outro")), engine::Error);
}

TEST_F(QueryTest, EmptyTextBindsAsNullAndDatesComeBackAsDates) {
    Query insert(kBanco);
    insert.addLine(
        QStringLiteral("insert into orvex.caixa (id, nome, criada) values (:id, :nome, :criada)"));
    insert.ParamByName(QStringLiteral("id")).setAsFloat(1);
    insert.ParamByName(QStringLiteral("nome")).setAsString(QString());
    insert.ParamByName(QStringLiteral("criada")).setAsDateTime(46371.5);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);

    Query query(kBanco);
    query.addLine(QStringLiteral(
        "select nome, criada, criada + 1 amanha from orvex.caixa where nome is null"));
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_TRUE(query.FieldByName(QStringLiteral("NOME")).isNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("CRIADA")).value().type(), Variant::Type::DateTime);
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("AMANHA")).asDateTime(), 46372.5);
}

TEST_F(QueryTest, ReopeningTheSameStatementDoesNotPrepareAgain) {
    CountingConnection counting(*m_connection);
    m_database.setHandle(&counting);
    Query query(kBanco);
    query.addLine(QStringLiteral("select count(*) from orvex.caixa where id = :id"));
    for (int id = 0; id < 3; ++id) {
        query.ParamByName(QStringLiteral("ID")).setAsInteger(id);
        query.Open();
        query.Close();
    }
    EXPECT_EQ(counting.prepared, 1);
    query.addLine(QStringLiteral("and nome is null"));
    query.Open();
    EXPECT_EQ(counting.prepared, 2);
}

TEST_F(QueryTest, SequencesHandOutUniqueIncreasingValuesAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::vector<qint64>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            Query query(kBanco);
            query.setSql(
                QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"));
            for (int k = 0; k < kEach; ++k) {
                query.Open();
                seen[size_t(t)].push_back(
                    query.FieldByName(QStringLiteral("SEQUENCIAL")).asInteger());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<qint64> all;
    for (const auto& values : seen) {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        all.insert(values.begin(), values.end());
    }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
}

TEST_F(QueryTest, TheServerClockCanBeMovedAndFrozen) {
    const double local = engine::toDayCount(QDateTime::currentDateTime());
    engine::ServerClock::setOffsetMinutes(*m_connection, 181);
    EXPECT_NEAR(single("select sysdate from dual").toFloat() - local, 181.0 / 1440.0,
                2.0 / 86400.0 * 30);
    const double frozen = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
    engine::ServerClock::freeze(*m_connection, frozen);
    EXPECT_DOUBLE_EQ(single("select sysdate from dual").toFloat(), frozen);
    EXPECT_EQ(
        single("select to_char(sysdate + 2/86400, 'DD/MM/YYYY HH24:MI:SS') from dual").toText(),
        QStringLiteral("16/12/2026 00:00:00"));
    engine::ServerClock::clear(*m_connection);
    EXPECT_NEAR(single("select sysdate from dual").toFloat(), local, 60.0 / 86400.0);
}

TEST_F(QueryTest, PackageValuesBelongToTheSession) {
    Query set(kBanco);
    set.addLine(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"));
    set.ParamByName(QStringLiteral("empresa")).setAsFloat(2);
    set.ExecSQL();
    EXPECT_EQ(single("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual").toInteger(), 2);

    engine::SqliteConnection other(path(), QStringLiteral("outro"), testServer());
    engine::Database second(QStringLiteral("Outra"));
    second.setHandle(&other);
    Query query(QStringLiteral("outra"));
    query.addLine(
        QStringLiteral("select ORVEX.PKG_ORVEX.GET_EMPRESA EMPRESA, user \"USER\" from dual"));
    query.Open();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("EMPRESA")).isNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("USER")).asString(), QStringLiteral("OUTRO"));
}

TEST_F(QueryTest, BadInputGetsAClearErrorAndChangesNothing) {
    exec("insert into orvex.caixa (id) values (1)");
    struct Case {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where rownum = 1"));
             q.ExecSQL();
         },
         "Unsupported Oracle construct: ROWNUM"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where id = :id"));
             q.ParamByName(QStringLiteral("codigo")).setAsInteger(1);
         },
         "Parameter 'codigo' not found"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where id = :id"));
             q.ExecSQL();
         },
         "No value for parameter 'ID'"},
        {[] {
             Query q(QStringLiteral("Nenhuma"));
             q.addLine(QStringLiteral("delete orvex.caixa"));
             q.ExecSQL();
         },
         "Database 'Nenhuma' not found"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.tabela_inexistente"));
             q.ExecSQL();
         },
         "no such table: orvex__tabela_inexistente"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("begin delete orvex.caixa; orvex.pkg_teste.falha; end;"));
             q.ExecSQL();
         },
         "ORA-20001: falha do servidor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mensagemDaExcecao<engine::Error>(c.run), QString::fromUtf8(c.message));
        EXPECT_EQ(rows("orvex.caixa"), 1) << c.message;
    }
}

TEST_F(QueryTest, AClosedDatabaseRefusesStatements) {
    Query query(kBanco);
    query.addLine(QStringLiteral("select 1 from dual"));
    query.Open();
    m_connection->close();
    EXPECT_THROW(query.Open(), engine::Error);
    m_database.setHandle(nullptr);
    EXPECT_EQ(mensagemDaExcecao<engine::Error>([&] { query.Open(); }),
              QStringLiteral("Database 'Data_Base' is not connected"));
}

TEST_F(QueryTest, ATransactionRollsBackUnlessCommitted) {
    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (1)");
    }
    EXPECT_EQ(rows("orvex.caixa"), 0);
    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (2)");
        transaction.commit();
    }
    EXPECT_EQ(rows("orvex.caixa"), 1);
}

TEST_F(QueryTest, NumbersBoundAsTextCompareWithNumericColumns) {
    exec("insert into orvex.caixa (id, nome) values (15, 'quinze')");
    Query query(kBanco);
    query.addLine(QStringLiteral("SELECT nome FROM orvex.caixa WHERE id = :1"));
    query.ParamByName(QStringLiteral("1")).setAsString(Variant(qint64(15)).toText());
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("quinze"));
}

TEST_F(QueryTest, ServerDatesComeBackAsDates) {
    engine::ServerClock::freeze(*m_connection,
                                engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(8, 30))));
    Query query(kBanco);
    query.addLine(QStringLiteral(
        "SELECT SYSDATE \"Data\", TRUNC(SYSDATE) dia, NVL(SYSDATE, 0) nvl_data FROM DUAL"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("Data")).asString(),
              QStringLiteral("15/12/2026 08:30:00"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("DIA")).asString(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("NVL_DATA")).value().type(),
              Variant::Type::DateTime);
}

TEST_F(QueryTest, OpeningReadsOnlySoAReaderNeverWaitsForAWriter) {
    exec("insert into orvex.caixa (id) values (1)");
    engine::Transaction writing(*m_connection);
    exec("insert into orvex.caixa (id) values (2)");

    engine::SqliteConnection reader(path(), QStringLiteral("leitor"), objects());
    engine::Database readers(QStringLiteral("Leitor"));
    readers.setHandle(&reader);
    Query query(QStringLiteral("Leitor"));
    query.addLine(QStringLiteral("select count(*) n from orvex.caixa"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("N")).asInteger(), 1);  // only what is committed
}

TEST_F(QueryTest, AFileThatIsNotADatabaseOfTheDriverIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"another program's SQLite database",
         [](const QString& file) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
             ASSERT_EQ(
                 sqlite3_exec(db, "CREATE TABLE notas (texto TEXT)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
             sqlite3_close(db);
         },
         "is not an ERP stand-in database"},
        {"an empty file",
         [](const QString& file) {
             QFile empty(file);
             ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
         },
         "is not an ERP stand-in database"},
        {"a text file",
         [](const QString& file) {
             QFile text(file);
             ASSERT_TRUE(text.open(QIODevice::WriteOnly));
             text.write(QByteArray("linha 1\nlinha 2\n").repeated(200));
         },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.filePath(QString::fromUtf8(c.name));
        c.make(file);
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray content = before.readAll();
        try {
            engine::SqliteConnection connection(file, QStringLiteral("teste"), nullptr);
            ADD_FAILURE() << "opened";
        } catch (const engine::DatabaseError& error) {
            EXPECT_TRUE(
                error.message().startsWith(QStringLiteral("Cannot open database '%1': ").arg(file)))
                << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << error.what();
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), content);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
}

TEST_F(QueryTest, CreatingNeverOverwritesAndMakesAnOwnerOnlyFileInWriteAheadMode) {
    EXPECT_THROW(engine::SqliteConnection(path(), QStringLiteral("teste"), nullptr, true),
                 engine::DatabaseError);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QString& file : {path(), path() + QStringLiteral("-wal")}) {
        EXPECT_EQ(QFileInfo(file).permissions() & others, QFileDevice::Permissions())
            << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).permissions().testFlag(QFileDevice::ReadOwner))
            << file.toStdString();
    }
    EXPECT_EQ(single("select journal_mode from pragma_journal_mode").toText(),
              QStringLiteral("wal"));
    // Commits reach the disk before they return: 2 is FULL.
    EXPECT_EQ(single("select synchronous from pragma_synchronous").toInteger(), 2);
}

TEST_F(QueryTest, SequencesStayUniqueWhenSeveralConnectionsTakeValuesAtOnce) {
    constexpr int kConnections = 4;
    constexpr int kEach = 60;
    std::vector<std::vector<qint64>> seen(kConnections);
    std::vector<QString> failures(kConnections);
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([this, &seen, &failures, t] {
            try {
                engine::SqliteConnection own(path(), QStringLiteral("conexao"), nullptr);
                engine::Database database(QStringLiteral("Conexao%1").arg(t));
                database.setHandle(&own);
                Query query(database.name());
                query.setSql(
                    QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL S FROM DUAL"));
                for (int k = 0; k < kEach; ++k) {
                    query.Open();
                    seen[size_t(t)].push_back(query.FieldByName(QStringLiteral("S")).asInteger());
                }
            } catch (const engine::Error& error) {
                failures[size_t(t)] = error.message();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<qint64> all;
    for (int t = 0; t < kConnections; ++t) {
        EXPECT_EQ(failures[size_t(t)], QString());
        all.insert(seen[size_t(t)].begin(), seen[size_t(t)].end());
    }
    EXPECT_EQ(all.size(), size_t(kConnections * kEach));
}

TEST_F(QueryTest, ALockHeldPastTheBusyTimeOutIsNamedInTheError) {
    engine::Transaction writing(*m_connection);
    exec("insert into orvex.caixa (id) values (1)");
    engine::SqliteConnection other(path(), QStringLiteral("outro"), testServer());
    other.setBusyTimeout(50);
    try {
        other.prepare(QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL S FROM DUAL"))
            ->execute({});
        ADD_FAILURE() << "no error while another connection holds the lock";
    } catch (const engine::DatabaseError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("database is locked: another connection kept the database locked "
                                 "for longer than the busy time-out (50 ms)"));
    }
}

// Writes into a file taken from its path would be lost: they fail, and go through again once
// the file is back.
TEST_F(QueryTest, AFileTakenFromItsPathRefusesWritesUntilItIsBack) {
    const QString fora = path() + QStringLiteral(".fora");
    ASSERT_TRUE(QFile::rename(path(), fora));
    try {
        exec("insert into orvex.caixa (id) values (1)");
        ADD_FAILURE() << "a write into a moved file went through";
    } catch (const engine::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("moved or removed")))
            << error.message().toStdString();
    }
    {
        engine::Transaction writing(*m_connection);
        exec("insert into orvex.caixa (id) values (2)");
        EXPECT_THROW(writing.commit(), engine::DatabaseError);
    }
    ASSERT_TRUE(QFile::rename(fora, path()));
    exec("insert into orvex.caixa (id) values (3)");
    Query query(kBanco);
    query.addLine(QStringLiteral("select id from orvex.caixa"));
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields(0).asInteger(), 3);
    query.Next();
    EXPECT_TRUE(query.Eof());
}

TEST_F(QueryTest, ResultColumnsWithoutAliasAreNamedAsOracleNamesThem) {
    exec("insert into orvex.caixa (id, nome) values (1, 'um')");
    Query query(kBanco);
    query.addLine(QStringLiteral(
        "select sysdate, user, nvl(id, 0), id + 1, c.id, id, orvex_pcp.sq_numero_caixa.nextval,"));
    query.addLine(QStringLiteral(
        "  orvex.pkg_orvex.get_empresa, 'a' || nome, id / 2, nome n, \"Peso\" from orvex.caixa c"));
    exec("alter table orvex.caixa add \"Peso\" real");
    query.Open();
    EXPECT_EQ(
        query.fieldNames(),
        (QStringList{QStringLiteral("SYSDATE"), QStringLiteral("USER"), QStringLiteral("NVL(ID,0)"),
                     QStringLiteral("ID+1"), QStringLiteral("ID"), QStringLiteral("ID"),
                     QStringLiteral("NEXTVAL"), QStringLiteral("ORVEX.PKG_ORVEX.GET_EMPRESA"),
                     QStringLiteral("'A'||NOME"), QStringLiteral("ID/2"), QStringLiteral("N"),
                     QStringLiteral("Peso")}));
}

TEST_F(QueryTest, NumbersJoinedToTextAreWrittenAsOracleWritesThem) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(12.0), "Pecas: 12"},     {Variant(12.5), "Pecas: 12.5"},
        {Variant(0.5), "Pecas: .5"},      {Variant(-0.25), "Pecas: -.25"},
        {Variant(qint64(7)), "Pecas: 7"}, {Variant(1e20), "Pecas: 100000000000000000000"},
        {Variant::null(), "Pecas: "},
    };
    Query query(kBanco);
    query.addLine(QStringLiteral("select 'Pecas: ' || :n t, :n || 'x' || 2 * 3 u from dual"));
    for (const Case& c : cases) {
        query.ParamByName(QStringLiteral("n")).setValue(c.value);
        query.Open();
        EXPECT_EQ(query.FieldByName(QStringLiteral("T")).asString(), QString::fromUtf8(c.text));
        EXPECT_EQ(query.FieldByName(QStringLiteral("U")).asString(),
                  QString::fromUtf8(c.text).mid(7) + QStringLiteral("x6"));
    }
    EXPECT_EQ(single("select to_char(2.5) from dual").toText(), QStringLiteral("2.5"));
    EXPECT_TRUE(single("select null || null from dual").isNull());
}

TEST_F(QueryTest, BadArgumentsToFunctionsGiveOracleErrorsNotACrash) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT TO_CHAR(1e12,'DD-MON-YYYY') X FROM DUAL",
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"SELECT TRUNC(1e400) X FROM DUAL", "ORA-01426: numeric overflow"},
        {"SELECT NVL(1) X FROM DUAL", "ORA-00909: invalid number of arguments"},
        {"SELECT DECODE(1, 2) X FROM DUAL", "ORA-00909: invalid number of arguments"},
        {"SELECT TO_CHAR('doze', '999') X FROM DUAL", "ORA-01722: invalid number"},
        {"SELECT ORVEX.PKG_ORVEX.SET_EMPRESA(1, 2) X FROM DUAL",
         "ORA-06553: PLS-306: wrong number or types of arguments in call to "
         "'ORVEX.PKG_ORVEX.SET_EMPRESA'"},
    };
    for (const Case& c : cases) {
        try {
            single(c.sql);
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const engine::DatabaseError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.sql;
        }
    }
    EXPECT_EQ(single("SELECT TRUNC(5,-400) X FROM DUAL").toInteger(), 0);
    EXPECT_EQ(single("SELECT LPAD('x', 1.2e9) X FROM DUAL").toText().size(), 4000);
}
