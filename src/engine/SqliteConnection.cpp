#include "SqliteConnection.h"

#include "Errors.h"
#include "OracleDialect.h"
#include "OracleFunctions.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QRegularExpression>
#include <map>

namespace engine {

struct SqliteConnection::Impl : ServerSession {
    sqlite3* db = nullptr;
    QString path;
    QString user;
    std::shared_ptr<const ServerObjects> objects;
    std::recursive_mutex mutex;
    std::map<QString, Variant> session;

    ~Impl() override {
        if (db)
            sqlite3_close_v2(db);
    }

    [[noreturn]] void fail() const { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db))); }

    void requireOpen() const {
        if (!db)
            throw Error(QStringLiteral("The database connection is closed"));
    }

    bool isServerFunction(const QString& name) const {
        return objects && objects->find(name) != nullptr;
    }

    bool isSchema(const QString& name) const { return objects && objects->schemas.contains(name); }

    Translation translate(const QString& sql) const {
        return translateOracle(
            sql, [this](const QString& name) { return isServerFunction(name); },
            [this](const QString& name) { return isSchema(name); });
    }

    // Server-session interface, used by server objects while a statement runs.
    Variant sessionValue(const QString& key) const override {
        const auto found = session.find(key.toUpper());
        return found == session.end() ? Variant::null() : found->second;
    }
    void setSessionValue(const QString& key, const Variant& value) override {
        session[key.toUpper()] = value;
    }
    std::vector<std::vector<Variant>> select(const QString& sql,
                                             const std::vector<Variant>& args) override;
    void execute(const QString& sql, const std::vector<Variant>& args) override {
        select(sql, args);
    }

    void execNative(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "unknown error");
            sqlite3_free(message);
            throw DatabaseError(text);
        }
    }
};

namespace {

const QRegularExpression& setRoleStatement() {
    static const QRegularExpression statement(
        QStringLiteral("^\\s*SET\\s+ROLE\\s+(\\w+)\\s+IDENTIFIED\\s+BY\\s+(\\S+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return statement;
}

// Date-times that functions return carry this subtype, so that SYSDATE, TRUNC(SYSDATE) and
// the like come back as dates, not as bare day counts.
constexpr unsigned kDateSubtype = 'D';
#ifdef SQLITE_RESULT_SUBTYPE
constexpr int kFunctionFlags = SQLITE_UTF8 | SQLITE_RESULT_SUBTYPE;
#else
constexpr int kFunctionFlags = SQLITE_UTF8;
#endif

Variant readValue(sqlite3_value* value) {
    if (sqlite3_value_subtype(value) == kDateSubtype)
        return Variant::dateTime(sqlite3_value_double(value));
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return Variant(qint64(sqlite3_value_int64(value)));
        case SQLITE_FLOAT:
            return Variant(sqlite3_value_double(value));
        case SQLITE_TEXT:
            return Variant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                  sqlite3_value_bytes(value)));
        case SQLITE_BLOB:
            return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                      sqlite3_value_bytes(value)));
        default:
            return Variant::null();
    }
}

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
            if (isDateType(sqlite3_column_decltype(statement, column)) ||
                sqlite3_value_subtype(sqlite3_column_value(statement, column)) == kDateSubtype) {
                return Variant::dateTime(sqlite3_column_double(statement, column));
            }
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                return Variant(qint64(sqlite3_column_int64(statement, column)));
            }
            return Variant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return Variant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column)));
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
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            sqlite3_result_null(context);
            break;
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            sqlite3_result_int64(context, value.toInteger());
            break;
        case Variant::Type::Float:
            sqlite3_result_double(context, value.toFloat());
            break;
        case Variant::Type::DateTime:
            sqlite3_result_double(context, value.toFloat());
            sqlite3_result_subtype(context, kDateSubtype);
            break;
        case Variant::Type::Text: {
            const QByteArray text = value.toText().toUtf8();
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
    switch (value.type()) {
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            return sqlite3_bind_null(statement, index);
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            return sqlite3_bind_int64(statement, index, value.toInteger());
        case Variant::Type::Float:
        case Variant::Type::DateTime:
            return sqlite3_bind_double(statement, index, value.toFloat());
        case Variant::Type::Text: {
            const QByteArray text = value.toText().toUtf8();
            if (text.isEmpty())
                return sqlite3_bind_null(statement, index);
            return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = value.toBytes();
            if (bytes.isEmpty())
                return sqlite3_bind_null(statement, index);
            return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    return SQLITE_MISUSE;
}

using Builtin = Variant (*)(const std::vector<Variant>&);

struct FunctionCall {
    SqliteConnection::Impl* impl;
    const ServerFunction* server;  // null for a built-in
    Builtin builtin;
};

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* call = static_cast<FunctionCall*>(sqlite3_user_data(context));
    std::vector<Variant> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(readValue(argv[i]));
    try {
        setResult(context,
                  call->server ? call->server->call(*call->impl, args) : call->builtin(args));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

double workstationNow() {
    return toDayCount(QDateTime::currentDateTime());
}

// The server clock: the workstation's clock moved by the stored offset, or a frozen moment.
void sysdate(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(context);
    sqlite3_stmt* statement = nullptr;
    double now = workstationNow();
    if (sqlite3_prepare_v2(db, "SELECT offset_minutes, frozen FROM ora_server_clock WHERE id = 1",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
            now = sqlite3_column_double(statement, 1);
        } else {
            now += sqlite3_column_double(statement, 0) / 1440.0;
        }
    }
    sqlite3_finalize(statement);
    // Whole seconds, as Oracle's DATE keeps them.
    sqlite3_result_double(context, std::floor(now * 86400.0 + 0.5) / 86400.0);
    sqlite3_result_subtype(context, kDateSubtype);
}

void nextval(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(context);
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
        sqlite3_step(statement);
    } else if (stepped == SQLITE_DONE) {
        sqlite3_result_error(context, "ORA-02289: sequence does not exist", -1);
    } else {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    }
    sqlite3_finalize(statement);
}

void user(sqlite3_context* context, int, sqlite3_value**) {
    auto* impl = static_cast<SqliteConnection::Impl*>(sqlite3_user_data(context));
    const QByteArray name = impl->user.toUpper().toUtf8();
    sqlite3_result_text(context, name.constData(), int(name.size()), SQLITE_TRANSIENT);
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(std::shared_ptr<SqliteConnection::Impl> impl, Translation translation)
        : m_impl(std::move(impl)), m_translation(std::move(translation)) {
        for (const TranslatedStatement& part : m_translation.statements) {
            sqlite3_stmt* statement = nullptr;
            const QByteArray sql = part.sql.toUtf8();
            if (sqlite3_prepare_v2(m_impl->db, sql.constData(), int(sql.size()), &statement,
                                   nullptr) != SQLITE_OK) {
                const QString message = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
                finalize();
                throw DatabaseError(message);
            }
            m_statements.push_back(statement);
        }
    }
    ~SqliteStatement() override {
        std::lock_guard lock(m_impl->mutex);
        finalize();
    }

    const QStringList& parameterNames() const override { return m_translation.parameterNames; }
    bool returnsRows() const override { return m_translation.returnsRows; }

    ResultSet execute(const std::vector<std::pair<QString, Variant>>& params) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireOpen();
        const bool block = m_statements.size() > 1;
        if (block)
            m_impl->execNative("SAVEPOINT ora_block");
        try {
            ResultSet result;
            for (size_t k = 0; k < m_statements.size(); ++k) {
                result = run(m_statements[k], m_translation.statements[k].parameterNames, params);
            }
            if (block)
                m_impl->execNative("RELEASE ora_block");
            return result;
        } catch (...) {
            if (block) {
                m_impl->execNative("ROLLBACK TO ora_block");
                m_impl->execNative("RELEASE ora_block");
            }
            throw;
        }
    }

private:
    ResultSet run(sqlite3_stmt* statement, const QStringList& names,
                  const std::vector<std::pair<QString, Variant>>& params) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (int k = 0; k < names.size(); ++k) {
            const Variant* value = nullptr;
            for (const auto& [name, bound] : params) {
                if (name == names[k])
                    value = &bound;
            }
            if (!value || !value->isAssigned()) {
                throw Error(QStringLiteral("No value for parameter '%1'").arg(names[k]));
            }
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
                const QString message = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
                sqlite3_reset(statement);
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
        if (m_columnNames.size() != columns || m_namesOf != statement) {
            m_columnNames.clear();
            for (int c = 0; c < columns; ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
                m_columnNames.append(m_translation.quotedNames.contains(name) ? name
                                                                              : name.toUpper());
            }
            m_namesOf = statement;
        }
        return m_columnNames;
    }

    void finalize() {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        m_statements.clear();
    }

    std::shared_ptr<SqliteConnection::Impl> m_impl;
    Translation m_translation;
    std::vector<sqlite3_stmt*> m_statements;
    QStringList m_columnNames;
    sqlite3_stmt* m_namesOf = nullptr;
};

// "SET ROLE r IDENTIFIED BY p": checked by the server objects; the password never becomes
// part of a statement text.
class SetRoleStatement : public Statement {
public:
    SetRoleStatement(std::shared_ptr<SqliteConnection::Impl> impl, QString role, QString password)
        : m_impl(std::move(impl)), m_role(std::move(role)), m_password(std::move(password)) {}
    const QStringList& parameterNames() const override { return m_none; }
    bool returnsRows() const override { return false; }
    ResultSet execute(const std::vector<std::pair<QString, Variant>>&) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireOpen();
        if (!m_impl->objects || !m_impl->objects->setRole) {
            throw DatabaseError(
                QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(m_role));
        }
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
    if (sqlite3_create_function_v2(db, name, args, kFunctionFlags, data, function, nullptr, nullptr,
                                   destroy) != SQLITE_OK) {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

void registerBuiltin(SqliteConnection::Impl& impl, const char* name, Builtin builtin) {
    registerFunction(impl.db, name, -1, new FunctionCall{&impl, nullptr, builtin}, callFunction,
                     [](void* data) { delete static_cast<FunctionCall*>(data); });
}

}  // namespace

std::vector<std::vector<Variant>> SqliteConnection::Impl::select(const QString& sql,
                                                                 const std::vector<Variant>& args) {
    std::vector<std::pair<QString, Variant>> params;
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
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_impl->db, flags, nullptr) != SQLITE_OK) {
        const QString message = QStringLiteral("Cannot open database '%1': %2")
                                    .arg(path, QString::fromUtf8(sqlite3_errmsg(m_impl->db)));
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(m_impl->db, 10000);
    // Write-ahead logging lets a console read while another process writes.
    m_impl->execNative("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    m_impl->execNative(
        "CREATE TABLE IF NOT EXISTS dual (dummy VARCHAR2(1));"
        "INSERT INTO dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual);"
        "CREATE TABLE IF NOT EXISTS ora_sequences (name TEXT PRIMARY KEY, last_value INTEGER NOT "
        "NULL,"
        " increment_by INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS ora_server_clock (id INTEGER PRIMARY KEY CHECK (id = 1),"
        " offset_minutes REAL NOT NULL DEFAULT 0, frozen REAL);");

    registerFunction(m_impl->db, "ora_sysdate", 0, nullptr, sysdate);
    registerFunction(m_impl->db, "ora_nextval", 1, nullptr, nextval);
    registerFunction(m_impl->db, "ora_user", 0, m_impl.get(), user);
    registerBuiltin(*m_impl, "ora_nvl", oracle::nvl);
    registerBuiltin(*m_impl, "ora_decode", oracle::decode);
    registerBuiltin(*m_impl, "ora_trunc", oracle::trunc);
    registerBuiltin(*m_impl, "ora_to_char", oracle::toChar);
    registerBuiltin(*m_impl, "ora_lpad", oracle::lpad);
    registerBuiltin(*m_impl, "ora_rpad", oracle::rpad);
    registerBuiltin(*m_impl, "ora_substr", oracle::substr);
    registerBuiltin(*m_impl, "ora_instr", oracle::instr);
    if (m_impl->objects) {
        for (const auto& [name, function] : m_impl->objects->functions) {
            const QByteArray sqliteName = sqliteNameOf(name.split(QLatin1Char('.'))).toUtf8();
            registerFunction(m_impl->db, sqliteName.constData(), -1,
                             new FunctionCall{m_impl.get(), &function, nullptr}, callFunction,
                             [](void* data) { delete static_cast<FunctionCall*>(data); });
        }
        for (const QString& setup : m_impl->objects->sessionSetup) {
            prepare(setup)->execute({});
        }
    }
}

SqliteConnection::~SqliteConnection() {
    close();
}

bool SqliteConnection::isOpen() const {
    return m_impl->db != nullptr;
}

void SqliteConnection::close() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->db) {
        // Statements still held by queries keep the file until they are finalized.
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
    }
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    const auto role = setRoleStatement().match(sql);
    if (role.hasMatch()) {
        return std::make_unique<SetRoleStatement>(m_impl, role.captured(1).toUpper(),
                                                  role.captured(2));
    }
    return std::make_unique<SqliteStatement>(m_impl, m_impl->translate(sql));
}

std::recursive_mutex& SqliteConnection::mutex() {
    return m_impl->mutex;
}

void SqliteConnection::begin() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative("BEGIN IMMEDIATE");
}

void SqliteConnection::commit() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative("COMMIT");
}

void SqliteConnection::rollback() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative("ROLLBACK");
}

void SqliteConnection::executeNative(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative(sql.toUtf8().constData());
}

QString SqliteConnection::path() const {
    return m_impl->path;
}

namespace ServerClock {
namespace {
void store(Connection& connection, double offsetMinutes, const Variant& frozen) {
    auto statement = connection.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO ora_server_clock (id, offset_minutes, frozen) VALUES (1, :o, :f)"));
    statement->execute(
        {{QStringLiteral("O"), Variant(offsetMinutes)}, {QStringLiteral("F"), frozen}});
}
}  // namespace

void setOffsetMinutes(Connection& connection, double minutes) {
    store(connection, minutes, Variant::null());
}
void freeze(Connection& connection, double dayCount) {
    store(connection, 0, Variant(dayCount));
}
void clear(Connection& connection) {
    store(connection, 0, Variant::null());
}
}  // namespace ServerClock

}  // namespace engine
