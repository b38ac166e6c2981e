// What only the SQLite driver does: its file, its locks, its own functions' errors.
#include "QueryFixture.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {
// Adds nothing to QueryTest; it groups the tests that hold only for the SQLite driver, all run
// against the fixture's connection and its database file.
class SqliteQueryTest : public QueryTest {};
}  // namespace

TEST_F(SqliteQueryTest, ServerDatesComeBackAsDates) {
    // The server clock is frozen at a day count, so SYSDATE yields exactly 15/12/2026 08:30:00 and
    // the texts below can be compared literally.
    engine::ServerClock::freeze(*m_connection,
                                engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(8, 30))));
    Query query(kBanco);
    query.addLine(QStringLiteral(
        "SELECT SYSDATE \"Data\", TRUNC(SYSDATE) dia, NVL(SYSDATE, 0) nvl_data FROM DUAL"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("Data")).asString(),
              QStringLiteral("15/12/2026 08:30:00"));
    // TRUNC drops the time part, and a date at midnight is shown without its time.
    EXPECT_EQ(query.FieldByName(QStringLiteral("DIA")).asString(), QStringLiteral("15/12/2026"));
    // NVL is given a date and the number 0; its result must still be typed as DateTime, so the
    // type is checked rather than the text.
    EXPECT_EQ(query.FieldByName(QStringLiteral("NVL_DATA")).value().type(),
              Variant::Type::DateTime);
}

// Each case builds a file the driver must refuse. The error must start with the path and carry the
// case's reason. The file's bytes must be unchanged afterwards, and no write-ahead log may appear
// beside it.
TEST_F(SqliteQueryTest, AFileThatIsNotADatabaseOfTheDriverIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"another program's SQLite database",
         [](const QString& file) {
             sqlite3* db = nullptr;
             // Made directly through the SQLite C API with a table of its own, so the file is a
             // valid SQLite database but not one of the driver's.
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
             // Opening for writing creates the file at zero bytes; it is closed when the QFile
             // leaves scope.
             ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
         },
         "is not an ERP stand-in database"},
        {"a text file",
         [](const QString& file) {
             QFile text(file);
             ASSERT_TRUE(text.open(QIODevice::WriteOnly));
             // 16 bytes repeated 200 times gives 3200 bytes of text. The expected reason here is
             // SQLite's own "file is not a database", unlike the other two cases.
             text.write(QByteArray("linha 1\nlinha 2\n").repeated(200));
         },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.filePath(QString::fromUtf8(c.name));
        c.make(file);
        QFile before(file);
        // The bytes are read before the connection is tried, so the comparison after it shows
        // whether anything was written.
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray content = before.readAll();
        try {
            // The constructor must throw; if it returns, the case fails with "opened".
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
        // A -wal file would show the driver had switched the file to write-ahead mode or written
        // to it.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
}

TEST_F(SqliteQueryTest, CreatingNeverOverwritesAndMakesAnOwnerOnlyFileInWriteAheadMode) {
    // The fixture's database already exists at path(), so asking for a new one there must throw
    // instead of replacing it.
    EXPECT_THROW(engine::SqliteConnection(path(), QStringLiteral("teste"), nullptr, true),
                 engine::DatabaseError);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The -wal file exists because the fixture's connection runs in write-ahead mode, and it must
    // be guarded like the database itself.
    for (const QString& file : {path(), path() + QStringLiteral("-wal")}) {
        // Masking with the group and other bits must leave nothing, so only the owner can read or
        // write.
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

TEST_F(SqliteQueryTest, ALockHeldPastTheBusyTimeOutIsNamedInTheError) {
    // The open transaction with an insert keeps the database locked for the rest of the test.
    engine::Transaction writing(*m_connection);
    exec("insert into orvex.caixa (id) values (1)");
    // A second connection on the same file competes for that lock. Its 50 ms time-out must
    // reappear in the message.
    engine::SqliteConnection other(path(), QStringLiteral("outro"), testServer());
    other.setBusyTimeout(50);
    try {
        // The statement is expected to need the lock held by the first connection, so it waits out
        // the time-out and fails.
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
TEST_F(SqliteQueryTest, AFileTakenFromItsPathRefusesWritesUntilItIsBack) {
    const QString fora = path() + QStringLiteral(".fora");
    // Renaming moves the database away while the fixture's connection still has it open.
    ASSERT_TRUE(QFile::rename(path(), fora));
    try {
        exec("insert into orvex.caixa (id) values (1)");
        ADD_FAILURE() << "a write into a moved file went through";
    } catch (const engine::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("moved or removed")))
            << error.message().toStdString();
    }
    {
        // Inside a transaction the insert itself succeeds and only the commit fails. The scope
        // ends the transaction before the file is put back.
        engine::Transaction writing(*m_connection);
        exec("insert into orvex.caixa (id) values (2)");
        EXPECT_THROW(writing.commit(), engine::DatabaseError);
    }
    ASSERT_TRUE(QFile::rename(fora, path()));
    // With the file back, writes succeed again.
    exec("insert into orvex.caixa (id) values (3)");
    Query query(kBanco);
    query.addLine(QStringLiteral("select id from orvex.caixa"));
    query.Open();
    ASSERT_FALSE(query.Eof());
    // Only row 3 is found: the writes with ids 1 and 2 never reached the file.
    EXPECT_EQ(query.Fields(0).asInteger(), 3);
    query.Next();
    EXPECT_TRUE(query.Eof());
}

TEST_F(SqliteQueryTest, BadArgumentsToFunctionsGiveOracleErrorsNotACrash) {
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
            // The whole Oracle-style text must match exactly, code included.
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.sql;
        }
    }
    // A scale far out of range gives 0 instead of an error.
    EXPECT_EQ(single("SELECT TRUNC(5,-400) X FROM DUAL").toInteger(), 0);
    // A length of 1.2e9 is cut to 4000 characters instead of raising.
    EXPECT_EQ(single("SELECT LPAD('x', 1.2e9) X FROM DUAL").toText().size(), 4000);
}
