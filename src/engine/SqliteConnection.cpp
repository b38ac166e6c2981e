/*
 * Runs Oracle-dialect statements against a SQLite file. The constructor opens or creates the file,
 * then checks for or creates the driver's three tables. It registers SYSDATE, NEXTVAL, USER, the
 * built-ins and each server routine as SQLite functions, then runs the session set-up statements.
 * prepare() turns Oracle text into one or more prepared SQLite statements held by a
 * SqliteStatement; its execute() binds named parameters, wraps the parts in a StatementScope and
 * turns rows back into Variants. Impl holds the shared state: the handle, the recursive mutex, and
 * the session values server routines use through ServerSession. ServerClock writes the offset or
 * frozen moment that ora_sysdate reads.
 */
#include "SqliteConnection.h"

#include "Errors.h"
#include "OracleDialect.h"
#include "OracleFunctions.h"
#include "StoredText.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace engine {

// Shared by the connection and every statement it prepares, through shared_ptr, so a statement may
// outlive the SqliteConnection object. It is also the ServerSession that server routines receive.
struct SqliteConnection::Impl : ServerSession {
    sqlite3* db = nullptr;
    QString path;
    QString user;
    std::shared_ptr<const ServerObjects> objects;
    // Recursive, because a server routine called from inside a statement runs further statements
    // through select(), which locks it again on the same thread.
    std::recursive_mutex mutex;
    // Keys are stored upper-case, so lookups ignore letter case.
    std::map<QString, Variant> session;
    // Kept here as well as given to SQLite, so that lastError() can quote it.
    int busyTimeoutMs = 10000;

    ~Impl() override {
        if (db)
            sqlite3_close_v2(db);
    }

    // Throws with the handle's current message, so it must be called before anything else touches
    // the handle.
    [[noreturn]] void fail() const { throw DatabaseError(lastError()); }

    // SQLite's message for the last failure; a lock that outlasted the busy time-out says so.
    QString lastError() const {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        // Masking with 0xff reduces an extended code to its primary code, so every busy variant
        // gets the longer message.
        if ((sqlite3_extended_errcode(db) & 0xff) != SQLITE_BUSY)
            return message;
        return QStringLiteral(
                   "%1: another connection kept the database locked for longer than "
                   "the busy time-out (%2 ms)")
            .arg(message)
            .arg(busyTimeoutMs);
    }

    void requireOpen() const {
        if (!db)
            throw Error(QStringLiteral("The database connection is closed"));
    }

    // A file moved or removed from its path still takes writes through the open handle,
    // which would then be lost: a commit there fails instead.
    void requireFileInPlace() const {
        int moved = 0;
        // If the file control itself fails, the commit is refused in the same way as when the file
        // has moved.
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
            moved) {
            throw DatabaseError(
                QStringLiteral("the database file %1 was moved or removed since it was opened")
                    .arg(path));
        }
    }

    // Used by both the connection's commit() and a StatementScope's commit, so neither can commit
    // into a moved file.
    void commitNative() {
        requireFileInPlace();
        execNative("COMMIT");
    }

    bool isServerFunction(const QString& name) const {
        // With no server objects, no name counts as a server routine.
        return objects && objects->find(name) != nullptr;
    }

    bool isSchema(const QString& name) const { return objects && objects->schemas.contains(name); }

    Translation translate(const QString& sql) const {
        // The translator asks back, through these two callbacks, which names are server routines
        // and which are schemas, so the same text translates differently depending on the
        // ServerObjects given.
        return translateOracle(
            sql, [this](const QString& name) { return isServerFunction(name); },
            [this](const QString& name) { return isSchema(name); });
    }

    // Server-session interface, used by server objects while a statement runs.
    Variant sessionValue(const QString& key) const override {
        // A key never set reads as Null.
        const auto found = session.find(key.toUpper());
        return found == session.end() ? Variant::null() : found->second;
    }
    void setSessionValue(const QString& key, const Variant& value) override {
        session[key.toUpper()] = value;
    }
    // The session's NLS settings that Oracle's functions read; Oracle's defaults until a
    // server routine sets them.
    oracle::Nls nls() const {
        oracle::Nls result;
        const QString numeric = sessionValue(QStringLiteral("NLS_NUMERIC_CHARACTERS")).toText();
        // Only a value of exactly two characters is used. For example, ",." makes ',' the decimal
        // sign and '.' the group separator; any other length keeps the defaults.
        if (numeric.size() == 2) {
            result.decimal = numeric[0];
            result.group = numeric[1];
        }
        const QString dateFormat = sessionValue(QStringLiteral("NLS_DATE_FORMAT")).toText();
        // An empty or unset format keeps the default format.
        if (!dateFormat.isEmpty())
            result.dateFormat = dateFormat;
        return result;
    }
    std::vector<std::vector<Variant>> select(const QString& sql,
                                             const std::vector<Variant>& args) override;
    void execute(const QString& sql, const std::vector<Variant>& args) override {
        // Runs through select() and discards the rows, so statement handling and errors are the
        // same as for a query.
        select(sql, args);
    }

    // sqlite3_exec runs every statement in the text in turn, separated by semicolons, and stops at
    // the first failure.
    void execNative(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is freed, and fail() reads the same text again from the handle.
            sqlite3_free(message);
            fail();
        }
    }
};

namespace {

// Date-times that functions return carry this subtype, so that SYSDATE, TRUNC(SYSDATE) and
// the like come back as dates, not as bare day counts.
constexpr unsigned kDateSubtype = 'D';
#ifdef SQLITE_RESULT_SUBTYPE
// Declares that these functions set a result subtype, where the SQLite headers define the flag, so
// that the subtype they set is kept.
constexpr int kFunctionFlags = SQLITE_UTF8 | SQLITE_RESULT_SUBTYPE;
#else
constexpr int kFunctionFlags = SQLITE_UTF8;
#endif

// Oracle has no empty text: it is Null.
Variant textOrNull(const char* text, int bytes) {
    // An empty text becomes Null; any other text is decoded from UTF-8.
    return bytes == 0 ? Variant::null() : Variant(QString::fromUtf8(text, bytes));
}

Variant readValue(sqlite3_value* value) {
    // The subtype is checked before the storage type, so a date returned by one function and
    // passed to another arrives as a date, not as a number.
    if (sqlite3_value_subtype(value) == kDateSubtype)
        return Variant::dateTime(sqlite3_value_double(value));
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            // Integers are widened to qint64.
            return Variant(qint64(sqlite3_value_int64(value)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_value_double(value));
        case SQLITE_TEXT:
            return textOrNull(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                              sqlite3_value_bytes(value));
        case SQLITE_BLOB:
            return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                      sqlite3_value_bytes(value)));
        default:
            return Variant::null();
    }
}

// Matches a declared column type by prefix, in any case: "date", "DATE" and "TIMESTAMP(6)" all
// count. Expression columns have no declared type, so they give false.
bool isDateType(const char* declared) {
    if (!declared)
        return false;
    const QByteArray type = QByteArray(declared).toUpper();
    return type.startsWith("DATE") || type.startsWith("TIMESTAMP");
}

Variant readColumn(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            // A number counts as a date either because its column is declared DATE or TIMESTAMP,
            // or because a function tagged it with the date subtype. Text stored in such a column
            // stays text.
            if (isDateType(sqlite3_column_decltype(statement, column)) ||
                sqlite3_value_subtype(sqlite3_column_value(statement, column)) == kDateSubtype) {
                return Variant::dateTime(sqlite3_column_double(statement, column));
            }
            // The storage type is read again, because the two cases share the branch above.
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                return Variant(qint64(sqlite3_column_int64(statement, column)));
            }
            return Variant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return textOrNull(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                              sqlite3_column_bytes(statement, column));
        case SQLITE_BLOB:
            return Variant(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                           sqlite3_column_bytes(statement, column)));
        default:
            return Variant::null();
    }
}

void setResult(sqlite3_context* context, const Variant& value) {
    switch (value.type()) {
        // An unassigned value returns Null to SQL.
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            sqlite3_result_null(context);
            break;
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            // Booleans travel as integers, because SQLite has no boolean type.
            sqlite3_result_int64(context, value.toInteger());
            break;
        case Variant::Type::Float:
            sqlite3_result_double(context, value.toFloat());
            break;
        case Variant::Type::DateTime:
            // A date-time leaves as a day count tagged with the date subtype, so that readValue or
            // readColumn turn it back into a date.
            sqlite3_result_double(context, value.toFloat());
            sqlite3_result_subtype(context, kDateSubtype);
            break;
        case Variant::Type::Text: {
            const QByteArray text = value.toText().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArray is destroyed at
            // the end of this case.
            sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = value.toBytes();
            sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// Binds a value as Oracle would receive it: an empty text is Null.
int bindValue(sqlite3_stmt* statement, int index, const Variant& value) {
    // Returns the SQLite result code; run() turns any code other than SQLITE_OK into a
    // DatabaseError.
    switch (value.type()) {
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            return sqlite3_bind_null(statement, index);
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            return sqlite3_bind_int64(statement, index, value.toInteger());
        case Variant::Type::Float:
        case Variant::Type::DateTime:
            // A date-time is bound as its bare day count, without a subtype. It reads back as a
            // date only from a DATE or TIMESTAMP column.
            return sqlite3_bind_double(statement, index, value.toFloat());
        case Variant::Type::Text: {
            // The text is encoded by storedText, and only an empty result is bound as Null.
            const QByteArray text = storedText(value.toText());
            if (text.isEmpty())
                return sqlite3_bind_null(statement, index);
            return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = value.toBytes();
            // An empty byte array is also bound as Null.
            if (bytes.isEmpty())
                return sqlite3_bind_null(statement, index);
            return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    // Reached only if the value's type is none of the cases above.
    return SQLITE_MISUSE;
}

QString cannotOpen(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open database '%1': %2").arg(path, reason);
}

// The new file is its owner's alone, before SQLite writes anything into it (the journal
// files SQLite makes beside it take the same permissions).
void createOwnerOnlyFile(const QString& path) {
    // O_EXCL makes creation fail when the path already exists, so an existing database is never
    // taken over. Mode 0600 gives read and write to the owner only.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throw DatabaseError(QStringLiteral("Cannot create database '%1': %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ::close(descriptor);
}

// Run once, when the file is created. Write-ahead logging is kept in the file: readers
// never wait for a writer, in any process.
void createDriverTables(SqliteConnection::Impl& impl) {
    // The journal mode is set before the transaction opens; WAL mode stays recorded in the file.
    // The three tables are created in one transaction, so they appear together or not at all.
    impl.execNative(
        "PRAGMA journal_mode = WAL;"
        "BEGIN IMMEDIATE;"
        "CREATE TABLE dual (dummy VARCHAR2(1));"
        "INSERT INTO dual VALUES ('X');"
        "CREATE TABLE ora_sequences (name TEXT PRIMARY KEY, last_value INTEGER NOT NULL,"
        " increment_by INTEGER NOT NULL);"
        "CREATE TABLE ora_server_clock (id INTEGER PRIMARY KEY CHECK (id = 1),"
        " offset_minutes REAL NOT NULL DEFAULT 0, frozen REAL);"
        "COMMIT;");
}

// Opening reads only: a file without the driver's own three tables (Oracle's DUAL, the
// sequences, the server clock) is not a database of this driver and is refused untouched.
void requireDriverTables(SqliteConnection::Impl& impl) {
    sqlite3_stmt* statement = nullptr;
    int found = 0;
    // Counts how many of the three names exist as tables; any other kind of object with the same
    // name does not count.
    int stepped = sqlite3_prepare_v2(impl.db,
                                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                     "AND name IN ('dual', 'ora_sequences', 'ora_server_clock')",
                                     -1, &statement, nullptr);
    if (stepped == SQLITE_OK) {
        stepped = sqlite3_step(statement);
        if (stepped == SQLITE_ROW)
            found = sqlite3_column_int(statement, 0);
    }
    // The message is read before finalizing, so that it describes the failed prepare or step.
    const QString error = QString::fromUtf8(sqlite3_errmsg(impl.db));
    sqlite3_finalize(statement);
    // A failed prepare or step refuses the file with SQLite's own reason.
    if (stepped != SQLITE_ROW)
        throw DatabaseError(cannotOpen(impl.path, error));
    // Two tables out of three are refused just as zero is: all three must be present.
    if (found != 3) {
        throw DatabaseError(cannotOpen(
            impl.path,
            QStringLiteral("it is not an ERP stand-in database (made by \"station-db create\"); "
                           "it was left unchanged")));
    }
}

// One function a statement may call: a built-in or a server routine, with the number of
// arguments it takes.
struct FunctionCall {
    // Not owned. Impl owns the handle, which owns this record through the destroy callback set in
    // registerCall.
    SqliteConnection::Impl* impl;
    // For a server routine, points into the ServerObjects map, which Impl keeps alive through its
    // shared_ptr.
    const ServerFunction* server;  // null for a built-in
    oracle::Function builtin;
    QString name;
    int minArgs;
    int maxArgs;
};

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* call = static_cast<FunctionCall*>(sqlite3_user_data(context));
    // Functions are registered to accept any number of arguments, so the count is checked here.
    // Server routines get the PL/SQL message with their name; built-ins get ORA-00909.
    if (argc < call->minArgs || argc > call->maxArgs) {
        const QByteArray message = call->server
                                       ? QStringLiteral(
                                             "ORA-06553: PLS-306: wrong number or types of "
                                             "arguments in call to '%1'")
                                             .arg(call->name)
                                             .toUtf8()
                                       : QByteArray("ORA-00909: invalid number of arguments");
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    std::vector<Variant> args;
    args.reserve(size_t(argc));
    // Each argument becomes a Variant; an empty text arrives as Null.
    for (int i = 0; i < argc; ++i)
        args.push_back(readValue(argv[i]));
    try {
        // Server routines get the session; built-ins get the session's NLS settings.
        setResult(context, call->server ? call->server->call(*call->impl, args)
                                        : call->builtin(args, call->impl->nls()));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

double workstationNow() {
    // A day count of the workstation's local time, using the same counting that toDayCount applies
    // to every date.
    return toDayCount(QDateTime::currentDateTime());
}

// The server clock: the workstation's clock moved by the stored offset, or a frozen moment.
void sysdate(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(context);
    sqlite3_stmt* statement = nullptr;
    double now = workstationNow();
    // The clock is read on the handle that is running the statement, so it sees that connection's
    // uncommitted clock changes.
    if (sqlite3_prepare_v2(db, "SELECT offset_minutes, frozen FROM ora_server_clock WHERE id = 1",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    const int stepped = sqlite3_step(statement);
    // With no clock row (SQLITE_DONE), the workstation's clock is used unchanged.
    if (stepped == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
            // A frozen moment takes the place of the clock entirely, and the offset is then
            // ignored.
            now = sqlite3_column_double(statement, 1);
        } else {
            // Minutes become days by dividing by 1440; an offset of 90 minutes adds 0.0625.
            now += sqlite3_column_double(statement, 0) / 1440.0;
        }
    } else if (stepped != SQLITE_DONE) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_finalize(statement);
    // Whole seconds, as Oracle's DATE keeps them.
    sqlite3_result_double(context, std::floor(now * 86400.0 + 0.5) / 86400.0);
    sqlite3_result_subtype(context, kDateSubtype);
}

// The code a missing sequence's NEXTVAL fails with, so that the statement tells it apart from
// every other failure (SQLite itself gives it only from file controls, never from a step).
constexpr int kSequenciaAusente = SQLITE_NOTFOUND;

// Advances a sequence by its step and returns the new value. If last_value is 10 and increment_by
// is 5, this returns 15 and stores 15.
void nextval(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(context);
    // The sequence name is matched exactly as given, with no case change here.
    const char* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v2(
        db,
        "UPDATE ora_sequences SET last_value = last_value + increment_by WHERE name = ?1 "
        "RETURNING last_value",
        -1, &statement, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
        sqlite3_result_int64(context, sqlite3_column_int64(statement, 0));
        // Steps again so that the UPDATE runs to completion before the statement is finalized.
        sqlite3_step(statement);
    } else if (stepped == SQLITE_DONE) {
        // No updated row means no sequence of that name. The special code set next lets run()
        // throw SequenceMissing instead of DatabaseError.
        sqlite3_result_error(context, "ORA-02289: sequence does not exist", -1);
        sqlite3_result_error_code(context, kSequenciaAusente);
    } else {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    }
    sqlite3_finalize(statement);
}

void user(sqlite3_context* context, int, sqlite3_value**) {
    auto* impl = static_cast<SqliteConnection::Impl*>(sqlite3_user_data(context));
    // Returned in upper case, however the user name was given when the connection opened.
    const QByteArray name = impl->user.toUpper().toUtf8();
    sqlite3_result_text(context, name.constData(), int(name.size()), SQLITE_TRANSIENT);
}

// The transaction one statement runs in. Outside a transaction, a statement that writes
// (or calls something that does) takes the write lock before it reads anything: a read
// transaction that later needs to write fails at once when another process wrote
// meanwhile, whatever the busy time-out. An anonymous block runs whole or not at all.
class StatementScope {
public:
    // Autocommit means no transaction is open yet. A writing statement begins IMMEDIATE, taking
    // the write lock before reading; a read-only block begins a deferred transaction. Inside an
    // open transaction only a block needs a savepoint; a single statement relies on the outer
    // transaction.
    StatementScope(SqliteConnection::Impl& impl, bool writes, bool block) : m_impl(impl) {
        if (sqlite3_get_autocommit(impl.db)) {
            if (writes || block) {
                impl.execNative(writes ? "BEGIN IMMEDIATE" : "BEGIN");
                m_kind = Kind::Transaction;
            }
        } else if (block) {
            impl.execNative("SAVEPOINT ora_block");
            m_kind = Kind::Savepoint;
        }
    }
    // Runs when commit() was not reached, for example when a part of the statement threw. A
    // savepoint is rolled back and released, which undoes only the block and keeps the outer
    // transaction open.
    ~StatementScope() {
        if (m_kind == Kind::None)
            return;
        try {
            if (m_kind == Kind::Savepoint) {
                m_impl.execNative("ROLLBACK TO ora_block; RELEASE ora_block");
            } else if (!sqlite3_get_autocommit(m_impl.db)) {
                m_impl.execNative("ROLLBACK");
            }
        } catch (const DatabaseError&) {
            // SQLite may have rolled back on its own; the statement's error is what counts.
        }
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

    // The transaction case goes through commitNative, so it also refuses a moved file.
    void commit() {
        if (m_kind == Kind::Transaction)
            m_impl.commitNative();
        else if (m_kind == Kind::Savepoint)
            m_impl.execNative("RELEASE ora_block");
        // Reset so that the destructor then does nothing.
        m_kind = Kind::None;
    }

private:
    enum class Kind { None, Transaction, Savepoint };
    SqliteConnection::Impl& m_impl;
    Kind m_kind = Kind::None;
};

class SqliteStatement : public Statement {
public:
    // Prepares every part of the translation up front, so a syntax error in any part fails before
    // anything runs.
    SqliteStatement(std::shared_ptr<SqliteConnection::Impl> impl, Translation translation)
        : m_impl(std::move(impl)), m_translation(std::move(translation)) {
        for (const TranslatedStatement& part : m_translation.statements) {
            sqlite3_stmt* statement = nullptr;
            const QByteArray sql = part.sql.toUtf8();
            if (sqlite3_prepare_v2(m_impl->db, sql.constData(), int(sql.size()), &statement,
                                   nullptr) != SQLITE_OK) {
                const QString message = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
                // Parts prepared before the failure are finalized, because the destructor does not
                // run when a constructor throws.
                finalize();
                throw DatabaseError(message);
            }
            m_statements.push_back(statement);
            m_writes = m_writes || !sqlite3_stmt_readonly(statement);
        }
        // Any sequence use counts as a write, because NEXTVAL updates ora_sequences.
        m_writes = m_writes || !m_translation.sequences.isEmpty();
        for (const QString& name : m_translation.serverCalls) {
            const ServerFunction* function = m_impl->objects->find(name);
            // A server routine counts as a write only when it is flagged as writing; a name with
            // no routine changes nothing.
            m_writes = m_writes || (function && function->writes);
        }
    }
    ~SqliteStatement() override {
        // Takes the connection's lock, because the statement may be destroyed on another thread
        // while the connection is in use.
        std::lock_guard lock(m_impl->mutex);
        finalize();
    }

    const QStringList& parameterNames() const override { return m_translation.parameterNames; }
    bool returnsRows() const override { return m_translation.returnsRows; }

    ResultSet execute(const std::vector<std::pair<QString, Variant>>& params) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireOpen();
        // More than one part counts as a block, so the parts succeed or fail together.
        StatementScope scope(*m_impl, m_writes, m_statements.size() > 1);
        ResultSet result;
        for (size_t k = 0; k < m_statements.size(); ++k) {
            // Every part runs with the same parameters, and only the last part's result is
            // returned.
            result = run(m_statements[k], m_translation.statements[k].parameterNames, params);
        }
        scope.commit();
        return result;
    }

private:
    ResultSet run(sqlite3_stmt* statement, const QStringList& names,
                  const std::vector<std::pair<QString, Variant>>& params) {
        // Reset and cleared first, so a reused statement starts again with no values left from the
        // last run.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (int k = 0; k < names.size(); ++k) {
            const Variant* value = nullptr;
            // Names are matched exactly; when a name appears twice, the later value is used.
            for (const auto& [name, bound] : params) {
                if (name == names[k])
                    value = &bound;
            }
            // A parameter that is missing, or present but unassigned, stops the run before any
            // step.
            if (!value || !value->isAssigned()) {
                throw Error(QStringLiteral("No value for parameter '%1'").arg(names[k]));
            }
            // The binding position is the name's index plus one, matching the positional
            // parameters that the translation produced.
            if (bindValue(statement, k + 1, *value) != SQLITE_OK)
                m_impl->fail();
        }
        ResultSet result;
        const int columns = sqlite3_column_count(statement);
        result.columns = columnNames(statement, columns);
        for (;;) {
            const int stepped = sqlite3_step(statement);
            if (stepped == SQLITE_DONE)
                break;
            if (stepped != SQLITE_ROW) {
                // The message is read before the reset.
                const QString message = m_impl->lastError();
                sqlite3_reset(statement);
                // A prepare_v2 statement returns the function's own error code from the step,
                // which is how a missing sequence is recognised here.
                if (stepped == kSequenciaAusente)
                    throw SequenceMissing(message);
                throw DatabaseError(message);
            }
            std::vector<Variant> row;
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(readColumn(statement, c));
            result.rows.push_back(std::move(row));
        }
        result.rowsAffected =
            columns == 0 ? sqlite3_changes(m_impl->db) : qint64(result.rows.size());
        sqlite3_reset(statement);
        return result;
    }

    // Oracle's names: upper case unless the statement quoted them. Read once per statement.
    const QStringList& columnNames(sqlite3_stmt* statement, int columns) {
        // The cache is rebuilt whenever a different part or a different column count comes
        // through, so parts with different columns each get their own names.
        if (m_columnNames.size() != columns || m_namesOf != statement) {
            m_columnNames.clear();
            for (int c = 0; c < columns; ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
                // A name the statement quoted keeps its case; every other name is upper-cased.
                m_columnNames.append(m_translation.quotedNames.contains(name) ? name
                                                                              : name.toUpper());
            }
            m_namesOf = statement;
        }
        return m_columnNames;
    }

    void finalize() {
        // After the connection is closed, finalizing the last statements is what lets SQLite
        // finish closing the file.
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        m_statements.clear();
    }

    std::shared_ptr<SqliteConnection::Impl> m_impl;
    Translation m_translation;
    std::vector<sqlite3_stmt*> m_statements;
    // Decides whether a StatementScope begins IMMEDIATE.
    bool m_writes = false;  // writes, or calls something that does
    QStringList m_columnNames;
    sqlite3_stmt* m_namesOf = nullptr;
};

// "SET ROLE r IDENTIFIED BY p": checked by the server objects; the password never becomes
// part of a statement text.
class SetRoleStatement : public Statement {
public:
    SetRoleStatement(std::shared_ptr<SqliteConnection::Impl> impl, QString role, QString password)
        : m_impl(std::move(impl)), m_role(std::move(role)), m_password(std::move(password)) {}
    // Takes no parameters, so any parameter values passed to execute() are ignored.
    const QStringList& parameterNames() const override { return m_none; }
    bool returnsRows() const override { return false; }
    ResultSet execute(const std::vector<std::pair<QString, Variant>>&) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireOpen();
        // Without server objects or a role check, every role is refused with Oracle's error.
        if (!m_impl->objects || !m_impl->objects->setRole) {
            throw DatabaseError(
                QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(m_role));
        }
        // The check throws to refuse the role; if it returns, the statement succeeds with an empty
        // result.
        m_impl->objects->setRole(*m_impl, m_role, m_password);
        return {};
    }

private:
    std::shared_ptr<SqliteConnection::Impl> m_impl;
    QString m_role;
    QString m_password;
    QStringList m_none;
};

void registerFunction(sqlite3* db, const char* name, int args, void* data,
                      void (*function)(sqlite3_context*, int, sqlite3_value**),
                      void (*destroy)(void*) = nullptr) {
    // Any registration failure stops the connection from opening, with SQLite's message.
    if (sqlite3_create_function_v2(db, name, args, kFunctionFlags, data, function, nullptr, nullptr,
                                   destroy) != SQLITE_OK) {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

void registerCall(SqliteConnection::Impl& impl, const QString& sqliteName, FunctionCall* call) {
    // -1 accepts any number of arguments, leaving the count check to callFunction. SQLite calls
    // the destroy lambda when it drops the function, which deletes the record.
    registerFunction(impl.db, sqliteName.toUtf8().constData(), -1, call, callFunction,
                     [](void* data) { delete static_cast<FunctionCall*>(data); });
}

void registerBuiltins(SqliteConnection::Impl& impl) {
    // Each built-in gets its own record, created with new and owned by SQLite from then on.
    for (const oracle::Builtin& builtin : oracle::builtins()) {
        const QString name = QString::fromLatin1(builtin.sqliteName);
        registerCall(impl, name,
                     new FunctionCall{&impl, nullptr, builtin.function, name, builtin.minArgs,
                                      builtin.maxArgs});
    }
}

}  // namespace

std::vector<std::vector<Variant>> SqliteConnection::Impl::select(const QString& sql,
                                                                 const std::vector<Variant>& args) {
    std::vector<std::pair<QString, Variant>> params;
    // Arguments are named "1", "2" and so on, to match the positional parameters :1, :2 of
    // server-routine statements.
    for (size_t k = 0; k < args.size(); ++k)
        params.emplace_back(QString::number(k + 1), args[k]);
    // `self` is a non-owning alias: the statement lives only for this call.
    SqliteStatement statement(std::shared_ptr<Impl>(std::shared_ptr<Impl>(), this), translate(sql));
    return statement.execute(params).rows;
}

SqliteConnection::SqliteConnection(const QString& path, const QString& userName,
                                   std::shared_ptr<const ServerObjects> serverObjects, bool create)
    : m_impl(std::make_shared<Impl>()) {
    m_impl->path = path;
    m_impl->user = userName;
    m_impl->objects = std::move(serverObjects);
    // Created before the open, because the open below never creates files.
    if (create)
        createOwnerOnlyFile(path);
    // Never SQLITE_OPEN_CREATE: a mistyped path must not become an empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_impl->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
        // Closed even when the open fails, because SQLite may still have allocated a handle.
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
        throw DatabaseError(cannotOpen(path, message));
    }
    // Set before the driver tables are read or written, so that their locks wait for other
    // processes.
    setBusyTimeout(m_impl->busyTimeoutMs);
    try {
        if (create) {
            createDriverTables(*m_impl);
        } else {
            // An existing file is only read, never changed, before it passes this check.
            requireDriverTables(*m_impl);
        }
        // A commit reaches the disk before it returns, so a committed box survives a
        // power cut. A setting of this connection only: nothing is written to the file.
        m_impl->execNative("PRAGMA synchronous = FULL");
    } catch (...) {
        // The handle is closed and the exception rethrown, so a failed constructor leaves no open
        // file.
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
        throw;
    }

    // The clock and sequence functions find the handle from their context; USER needs Impl for the
    // user name.
    registerFunction(m_impl->db, "ora_sysdate", 0, nullptr, sysdate);
    registerFunction(m_impl->db, "ora_nextval", 1, nullptr, nextval);
    registerFunction(m_impl->db, "ora_user", 0, m_impl.get(), user);
    registerBuiltins(*m_impl);
    if (m_impl->objects) {
        // Each routine's dotted name is split into its parts, and sqliteNameOf gives the SQLite
        // function name the translator calls.
        for (const auto& [name, function] : m_impl->objects->functions) {
            registerCall(*m_impl, sqliteNameOf(name.split(QLatin1Char('.'))),
                         new FunctionCall{m_impl.get(), &function, nullptr, name, function.minArgs,
                                          function.maxArgs});
        }
        // Runs after every function is registered, so that set-up statements can call them.
        // prepare() locks the mutex, which is recursive, so the lock can be taken again here.
        for (const QString& setup : m_impl->objects->sessionSetup) {
            prepare(setup)->execute({});
        }
    }
}

SqliteConnection::~SqliteConnection() {
    // Closing twice is harmless, because close() checks the handle.
    close();
}

bool SqliteConnection::isOpen() const {
    return m_impl->db != nullptr;
}

void SqliteConnection::close() {
    std::lock_guard lock(m_impl->mutex);
    // A second call finds a null handle and does nothing.
    if (m_impl->db) {
        // Statements still held by queries keep the file until they are finalized.
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
    }
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    // SET ROLE is caught before translation, so the password never reaches a prepared SQL text.
    if (const auto role = setRoleOf(sql))
        return std::make_unique<SetRoleStatement>(m_impl, role->role, role->password);
    return std::make_unique<SqliteStatement>(m_impl, m_impl->translate(sql));
}

std::recursive_mutex& SqliteConnection::mutex() {
    return m_impl->mutex;
}

void SqliteConnection::begin() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    // IMMEDIATE takes the write lock now. Later statements see that a transaction is open and run
    // inside it without beginning their own.
    m_impl->execNative("BEGIN IMMEDIATE");
}

void SqliteConnection::commit() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    // Refuses to commit when the file has moved or been removed.
    m_impl->commitNative();
}

void SqliteConnection::rollback() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative("ROLLBACK");
}

void SqliteConnection::executeNative(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    // The text goes to SQLite as written, with no Oracle translation.
    m_impl->execNative(sql.toUtf8().constData());
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->busyTimeoutMs = milliseconds;
    // Stored first so that lastError() quotes the value actually in force.
    sqlite3_busy_timeout(m_impl->db, milliseconds);
}

QString SqliteConnection::path() const {
    return m_impl->path;
}

namespace ServerClock {
namespace {
// In the Oracle dialect, so that it runs on every driver's clock table.
void store(Connection& connection, double offsetMinutes, const Variant& frozen) {
    // Written in the Oracle dialect with named parameters, through the generic Connection.
    const std::vector<std::pair<QString, Variant>> values{
        {QStringLiteral("O"), Variant(offsetMinutes)}, {QStringLiteral("F"), frozen}};
    const ResultSet updated =
        connection
            .prepare(QStringLiteral(
                "UPDATE ora_server_clock SET offset_minutes = :o, frozen = :f WHERE id = 1"))
            ->execute(values);
    // No clock row yet, so the row is inserted with id 1, the only id its CHECK constraint allows.
    if (updated.rowsAffected == 0) {
        connection
            .prepare(QStringLiteral(
                "INSERT INTO ora_server_clock (id, offset_minutes, frozen) VALUES (1, :o, :f)"))
            ->execute(values);
    }
}
}  // namespace

void setOffsetMinutes(Connection& connection, double minutes) {
    // 100 × 366 × 1440 = 52,704,000 minutes.
    constexpr double kLimit = 100 * 366 * 1440.0;  // a century, either way
    // Written as a negated comparison so that NaN is rejected as well, because NaN fails every
    // comparison.
    if (!(std::fabs(minutes) <= kLimit)) {
        throw Error(QStringLiteral("The server clock's offset must be within 100 years (%1 "
                                   "minutes either way), not %2 minutes")
                        .arg(kLimit, 0, 'f', 0)
                        .arg(minutes));
    }
    // Setting an offset also unfreezes the clock.
    store(connection, minutes, Variant::null());
}
void freeze(Connection& connection, double dayCount) {
    if (!isValidDayCount(dayCount))
        throw Error(QStringLiteral("The server clock cannot stop outside the years 1 to 9999"));
    // Freezing sets the offset to zero, since ora_sysdate ignores the offset while the clock is
    // frozen.
    store(connection, 0, Variant(dayCount));
}
void clear(Connection& connection) {
    // Back to the workstation's clock, with no offset and no freeze.
    store(connection, 0, Variant::null());
}
}  // namespace ServerClock

}  // namespace engine
