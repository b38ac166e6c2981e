#include "PostgresConnection.h"

#include "Errors.h"
#include "OracleDialect.h"
#include "StoredText.h"

#include <libpq-fe.h>
#include <poll.h>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimeZone>
#include <cmath>
#include <map>

namespace engine {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid), fixed by the server.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kNumericOid = 1700;
constexpr Oid kUnknownOid = 0;  // the server infers the type from where the value is used

// Arbitrary key of the advisory lock that stands for the database's write lock.
constexpr qint64 kWriteLockKey = 0x53544154494f4e;

// The session: search path with orafce's functions before PostgreSQL's own and the
// driver's objects (public) before both; dates in ISO form.
QByteArray sessionSettings(int lockTimeoutMs) {
    QByteArray settings =
        "SET search_path = public, oracle, pg_catalog;"
        "SET DateStyle = ISO;"
        "SET client_min_messages = warning;"
        "SET lock_timeout = " +
        QByteArray::number(lockTimeoutMs) + ";";
    return settings;
}

// What the driver adds to a database: the server clock, SYSDATE on it, Oracle's text of a
// number or date for '||' and TO_CHAR (.5, not 0.5) in the session's NLS settings, TO_CHAR
// with Oracle's NLS argument, and what a stand-in replaces: the start of a session (nothing
// here) and the role check. The NLS settings are the session's settings
// ora.nls_numeric_characters and ora.nls_date_format (Oracle's defaults while unset), which
// the database's routines set.
const char* const kDriverObjects = R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE TABLE public.ora_server_clock (
    id integer PRIMARY KEY CHECK (id = 1),
    offset_minutes double precision NOT NULL DEFAULT 0,
    frozen double precision);
INSERT INTO public.ora_server_clock (id) VALUES (1);
-- In PL/pgSQL, whose plans the session keeps: a SQL function that reads a table is planned
-- again in every statement that calls it.
CREATE FUNCTION public.ora_sysdate() RETURNS oracle.date LANGUAGE plpgsql STABLE AS $$
DECLARE
    c public.ora_server_clock;
BEGIN
    SELECT * INTO c FROM public.ora_server_clock WHERE id = 1;
    RETURN (CASE WHEN c.frozen IS NOT NULL
                 THEN timestamp '1899-12-30' + c.frozen * interval '1 day'
                 ELSE clock_timestamp()::timestamp + c.offset_minutes * interval '1 minute'
            END)::oracle.date;
END $$;
CREATE FUNCTION public.ora_nls_decimal() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN pg_catalog.length(
                         pg_catalog.current_setting('ora.nls_numeric_characters', true)) = 2
                THEN pg_catalog.left(
                         pg_catalog.current_setting('ora.nls_numeric_characters', true), 1)
                ELSE '.' END $$;
CREATE FUNCTION public.ora_nls_date_format() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(pg_catalog.current_setting('ora.nls_date_format', true), ''),
                    'DD-MON-RR') $$;
-- A date in an Oracle date format: "text", YYYY, YY, RR, MON, MM, MI, DD, HH24, HH12, HH,
-- SS and D (Sunday is 1); any other letter is an error, every other character is copied.
CREATE FUNCTION public.ora_date_text(p_moment timestamp, p_format text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_upper text := pg_catalog.upper(p_format);
    v_length integer := pg_catalog.length(p_format);
    v_text text := '';
    v_at integer := 1;
    v_rest text;
    v_end integer;
    v_element text;
BEGIN
    IF v_length > 200 THEN
        RAISE EXCEPTION 'ORA-01801: date format is too long for internal buffer';
    END IF;
    WHILE v_at <= v_length LOOP
        v_rest := pg_catalog.substr(v_upper, v_at);
        IF pg_catalog.substr(p_format, v_at, 1) = '"' THEN
            v_end := pg_catalog.strpos(pg_catalog.substr(p_format, v_at + 1), '"');
            IF v_end = 0 THEN
                v_end := v_length - v_at + 1;
            END IF;
            v_text := v_text || pg_catalog.substr(p_format, v_at + 1, v_end - 1);
            v_at := v_at + v_end + 1;
            CONTINUE;
        END IF;
        v_element := pg_catalog.substring(
            v_rest, '^(YYYY|YY|RR|MON|MM|MI|DD|HH24|HH12|HH|SS|D)');
        IF v_element IS NOT NULL THEN
            v_text := v_text || pg_catalog.to_char(p_moment, CASE v_element
                WHEN 'RR' THEN 'YY' WHEN 'HH' THEN 'HH12' ELSE v_element END);
            v_at := v_at + pg_catalog.length(v_element);
        ELSIF pg_catalog.left(v_rest, 1) ~ '^[[:alpha:]]' THEN
            RAISE EXCEPTION 'ORA-01821: date format not recognized';
        ELSE
            v_text := v_text || pg_catalog.substr(p_format, v_at, 1);
            v_at := v_at + 1;
        END IF;
    END LOOP;
    RETURN v_text;
END $$;
CREATE FUNCTION public.ora_text(text) RETURNS text LANGUAGE sql IMMUTABLE AS
    $$ SELECT coalesce($1, '') $$;
CREATE FUNCTION public.ora_text(numeric) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT coalesce(pg_catalog.translate(
               pg_catalog.regexp_replace(trim_scale($1)::text, '^(-?)0\.', '\1.'), '.',
               public.ora_nls_decimal()), '') $$;
CREATE FUNCTION public.ora_text(double precision) RETURNS text LANGUAGE sql STABLE AS
    $$ SELECT public.ora_text($1::numeric) $$;
CREATE FUNCTION public.ora_text(bigint) RETURNS text LANGUAGE sql IMMUTABLE AS
    $$ SELECT coalesce($1::text, '') $$;
CREATE FUNCTION public.ora_text(timestamp) RETURNS text LANGUAGE sql STABLE AS
    $$ SELECT coalesce(public.ora_date_text($1, public.ora_nls_date_format()), '') $$;
CREATE FUNCTION public.to_char(numeric) RETURNS text LANGUAGE sql STABLE AS
    $$ SELECT nullif(public.ora_text($1), '') $$;
CREATE FUNCTION public.to_char(double precision) RETURNS text LANGUAGE sql STABLE AS
    $$ SELECT nullif(public.ora_text($1), '') $$;
CREATE FUNCTION public.to_char(timestamp) RETURNS text LANGUAGE sql STABLE AS
    $$ SELECT nullif(public.ora_text($1), '') $$;
CREATE FUNCTION public.to_char(numeric, text, text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT translate(pg_catalog.to_char($1, $2), '.,',
                     coalesce(substring($3 from '''(..)'''), '.,')) $$;
CREATE FUNCTION public.to_char(double precision, text, text) RETURNS text LANGUAGE sql
    STABLE AS $$ SELECT public.to_char($1::numeric, $2, $3) $$;
CREATE TABLE public.ora_session_settings (name text PRIMARY KEY);
INSERT INTO public.ora_session_settings VALUES
    ('ora.nls_language'), ('ora.nls_numeric_characters'), ('ora.nls_date_format');
CREATE FUNCTION public.ora_session_start() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    NULL;
END $$;
CREATE FUNCTION public.ora_set_role(role text, password text) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', role;
END $$;
)SQL";

// The session's own settings: the custom ones that ora_session_settings names (the NLS
// settings of kDriverObjects, a stand-in adds its company). They are Oracle's session state,
// which no rollback undoes and which lasts as long as the station's connection; PostgreSQL
// undoes a set_config with the transaction that made it and forgets it with the session.
const char* const kSessionState =
    "SELECT name, pg_catalog.current_setting(name, true) FROM public.ora_session_settings";

// How long a session the server ended is tried again before the statement fails: a server
// that restarts is back within it.
constexpr int kReconnectWaitMs = 5000;
constexpr int kReconnectPauseMs = 200;

// The location as messages show it: a password the URI should not carry is never repeated.
QString shownLocation(const QString& uri) {
    static const QRegularExpression userPassword(
        QStringLiteral("^(postgres(?:ql)?://[^/?@:]*):[^/?@]*@"));
    static const QRegularExpression queryPassword(QStringLiteral("([?&]password=)[^&]*"));
    QString shown = uri;
    shown.replace(userPassword, QStringLiteral("\\1:***@"));
    shown.replace(queryPassword, QStringLiteral("\\1***"));
    return shown;
}

QString cannotOpen(const QString& uri, const QString& reason) {
    return QStringLiteral("Cannot open database '%1': %2").arg(shownLocation(uri), reason);
}

// One line: the text reaches the operator's grid and a conveyor's reply. libpq's own text of
// a broken session runs over several lines, the server's farewell first.
QString connectionLost(const QString& reason) {
    QString firstLine = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    firstLine.remove(QRegularExpression(QStringLiteral("^FATAL:\\s*")));
    return QStringLiteral("The connection to the database server was lost: %1").arg(firstLine);
}

// A password in the URI would show on command lines and in process lists.
bool carriesPassword(const QString& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw DatabaseError(cannotOpen(uri, message));
    }
    bool found = false;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            found = true;
    }
    PQconninfoFree(options);
    return found;
}

// Oracle has no empty text: it is Null.
Variant textOrNull(const char* text, int bytes) {
    return bytes == 0 ? Variant::null() : Variant(QString::fromUtf8(text, bytes));
}

// "2026-12-15 08:30:05.25" (or a date alone, or with a zone that is the session's own).
Variant dateTimeOf(const char* text, int bytes) {
    const QString value = QString::fromLatin1(text, bytes);
    const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (value.size() > 11) {
        static const QRegularExpression clock(
            QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)(\\.\\d+)?"));
        const auto match = clock.match(value.mid(11));
        if (!match.hasMatch())
            return Variant(value);
        const double fraction = match.captured(4).isEmpty() ? 0 : match.captured(4).toDouble();
        time =
            QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                .addMSecs(int(std::lround(fraction * 1000)));
    }
    if (!date.isValid() || !time.isValid())
        return Variant(value);  // infinity, a year before Christ: left as the server wrote it
    return Variant::dateTime(toDayCount(QDateTime(date, time)));
}

// A numeric value: an integer when it is a whole number an integer holds, as SQLite gives.
Variant numberOf(const char* text, int bytes) {
    const QByteArray value(text, bytes);
    bool whole = false;
    const qint64 integer = value.toLongLong(&whole);
    if (whole)
        return Variant(integer);
    return Variant(value.toDouble());
}

// The text of a parameter value and the type it is bound with. Text goes untyped so that
// the server reads it as the column it meets needs ("15" against a number), as Oracle does.
struct Bound {
    Oid type = kUnknownOid;
    QByteArray text;
    bool null = true;
    bool binary = false;
};

// dateOid: the type dates are bound with, Oracle's DATE where the server has it.
Bound bind(const Variant& value, Oid dateOid) {
    switch (value.type()) {
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            return {};
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            // Oracle has only NUMBER: as bigint, NVL(:n, column) would find no function and
            // :a / :b would drop the fraction.
            return {kNumericOid, QByteArray::number(value.toInteger()), false, false};
        case Variant::Type::Float:
            // As Oracle's NUMBER, which the routines take; the shortest text that reads back
            // as the same double.
            return {
                kNumericOid,
                QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest).toLatin1(),
                false, false};
        case Variant::Type::DateTime: {
            const QDateTime moment = fromDayCount(value.toFloat());
            if (!moment.isValid()) {
                throw DatabaseError(QStringLiteral(
                    "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
            }
            return {dateOid, moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1(),
                    false, false};
        }
        case Variant::Type::Text: {
            const QByteArray text = storedText(value.toText());
            if (text.isEmpty())
                return {};
            return {kUnknownOid, text, false, false};
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = value.toBytes();
            if (bytes.isEmpty())
                return {};
            return {kByteaOid, bytes, false, true};
        }
    }
    return {};
}

// Frees a result on every path.
struct Result {
    PGresult* result;
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    operator PGresult*() const { return result; }
};

}  // namespace

struct PostgresConnection::Impl {
    PGconn* conn = nullptr;
    QString uri;
    std::recursive_mutex mutex;
    int lockTimeoutMs = 10000;
    bool transactionOpen = false;  // between begin() and commit() or rollback()
    qint64 generation = 0;  // counts reconnections: the server forgot what was prepared before
    qint64 statementCount = 0;
    std::vector<std::pair<QString, QString>> sessionState;  // see keepSessionState
    bool sessionStateChanged = false;
    QSet<Oid> dateTypes;
    // orafce's DATE, which the stand-in's columns use: a date parameter of another type
    // would not meet them in NVL or DECODE. Timestamp on a server without it.
    Oid dateOid = kTimestampOid;
    QHash<QString, bool> knownSchemas;    // upper-case name -> is a schema
    QHash<QString, bool> knownFunctions;  // upper-case qualified name -> is a function

    ~Impl() {
        if (conn)
            PQfinish(conn);
    }

    void requireOpen() const {
        if (!conn)
            throw Error(QStringLiteral("The database connection is closed"));
    }

    // A session the server ended (a restart, a terminated backend) is made again for the
    // next statement, waiting a while for a server that restarts; a statement that met the
    // end failed with ConnectionLost. Inside a transaction nothing runs until the caller rolls
    // back, so that no statement of a transaction the server already undid is committed on its
    // own.
    void requireUsable() {
        requireOpen();
        if (!transactionOpen)
            noticeEndedSession();
        if (PQstatus(conn) == CONNECTION_OK)
            return;
        if (transactionOpen) {
            throw ConnectionLost(QStringLiteral(
                "The connection to the database server was lost; the transaction was undone"));
        }
        reopen();
    }

    // An idle session the server ended has its end waiting on the socket: reading it now
    // keeps the next statement from being sent into a session that is gone. The first read
    // takes the server's farewell message, the second meets the closed socket. A socket with
    // nothing to read, the usual case, costs one poll.
    void noticeEndedSession() {
        for (int read = 0; read < 2; ++read) {
            if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
                return;
            pollfd socket{PQsocket(conn), POLLIN, 0};
            if (::poll(&socket, 1, 0) <= 0)
                return;
            PQconsumeInput(conn);
        }
    }

    void reopen() {
        const QDeadlineTimer deadline(kReconnectWaitMs);
        PQreset(conn);
        while (PQstatus(conn) != CONNECTION_OK) {
            if (deadline.hasExpired()) {
                throw ConnectionLost(
                    cannotOpen(uri, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
            }
            QThread::msleep(kReconnectPauseMs);
            PQreset(conn);
        }
        ++generation;
        forgetCatalog();
        setUpSession();
        startSession();
        setSessionState(sessionState);
    }

    void setUpSession() {
        execNative(sessionSettings(lockTimeoutMs).constData());
        useWorkstationTimeZone();
    }

    // What the database does when a session starts (a stand-in clears what ended sessions
    // left behind).
    void startSession() { execNative("SELECT public.ora_session_start()"); }

    // The server's message for a failed result; a lock that outlasted the time-out says so.
    QString errorOf(PGresult* result) const {
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        QString message = primary ? QString::fromUtf8(primary)
                                  : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "55P03") == 0) {
            message += QStringLiteral(
                           ": another connection kept the database locked for longer than the "
                           "lock time-out (%1 ms)")
                           .arg(lockTimeoutMs);
        }
        return message;
    }

    // Raises the server's message unless the result is a success. A missing relation that is
    // one of the statement's `sequences` (the server quotes its name in the message, in any
    // language) is a missing sequence.
    void check(PGresult* result, const QStringList& sequences = {}) const {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        if (PQstatus(conn) != CONNECTION_OK)
            throw ConnectionLost(connectionLost(errorOf(result)));
        const QString message = errorOf(result);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "42P01") == 0) {
            for (const QString& sequence : sequences) {
                if (message.contains(QLatin1Char('"') + sequence.toLower() + QLatin1Char('"')))
                    throw SequenceMissing(message);
            }
        }
        throw DatabaseError(message);
    }

    void execNative(const char* sql) const {
        Result result(PQexec(conn, sql));
        check(result);
    }

    // A catalog query with text parameters; true when it returns a row.
    bool exists(const char* sql, const QStringList& args) const {
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        for (const QString& arg : args)
            texts.push_back(arg.toUtf8());
        for (const QByteArray& text : texts)
            values.push_back(text.constData());
        Result result(PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0));
        check(result);
        return PQntuples(result) > 0;
    }

    // The session's own settings as the open transaction or the session sees them; none when a
    // failed statement left the transaction unable to answer.
    std::vector<std::pair<QString, QString>> readSessionState() const {
        std::vector<std::pair<QString, QString>> settings;
        if (PQtransactionStatus(conn) == PQTRANS_INERROR)
            return settings;
        Result result(PQexec(conn, kSessionState));
        check(result);
        for (int row = 0; row < PQntuples(result); ++row) {
            if (!PQgetisnull(result, row, 1))
                settings.emplace_back(QString::fromUtf8(PQgetvalue(result, row, 0)),
                                      QString::fromUtf8(PQgetvalue(result, row, 1)));
        }
        return settings;
    }

    void setSessionState(const std::vector<std::pair<QString, QString>>& settings) const {
        for (const auto& [name, value] : settings)
            exists("SELECT set_config($1, $2, false)", {name, value});
    }

    // Keeps a copy of the session's settings once a server routine may have changed them and
    // no transaction is open, to be set again in a session made after the server ended this one.
    void keepSessionState() {
        if (!sessionStateChanged || PQtransactionStatus(conn) != PQTRANS_IDLE)
            return;
        sessionState = readSessionState();
        sessionStateChanged = false;
    }

    bool isSchema(const QString& name) {
        const auto known = knownSchemas.constFind(name);
        if (known != knownSchemas.cend())
            return *known;
        const bool found =
            exists("SELECT 1 FROM pg_namespace WHERE nspname = $1", {name.toLower()});
        knownSchemas.insert(name, found);
        return found;
    }

    bool isServerFunction(const QString& name) {
        const auto known = knownFunctions.constFind(name);
        if (known != knownFunctions.cend())
            return *known;
        const QStringList parts = name.split(QLatin1Char('.'));
        bool found = false;
        if (parts.size() >= 2 && isSchema(parts.first())) {
            const QString qualified = postgresNameOf(parts);
            const qsizetype dot = qualified.indexOf(QLatin1Char('.'));
            found = exists(
                "SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                "WHERE n.nspname = $1 AND p.proname = $2",
                {qualified.left(dot), qualified.mid(dot + 1)});
        }
        knownFunctions.insert(name, found);
        return found;
    }

    // After DDL the schemas and functions are read again.
    void forgetCatalog() {
        knownSchemas.clear();
        knownFunctions.clear();
    }

    Translation translate(const QString& sql) {
        return translateOracle(
            sql, [this](const QString& name) { return isServerFunction(name); },
            [this](const QString& name) { return isSchema(name); }, Backend::Postgres);
    }

    bool inTransaction() const { return PQtransactionStatus(conn) != PQTRANS_IDLE; }

    // SYSDATE reads the workstation's clock, as on SQLite, when the server knows its zone;
    // otherwise the server's own zone stays. The zone is set and a refusal read from the
    // server's answer: looking it up in pg_timezone_names reads every zone file of the server.
    void useWorkstationTimeZone() {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        const char* values[] = {zone.constData()};
        Result result(PQexecParams(conn, "SELECT set_config('TimeZone', $1, false)", 1, nullptr,
                                   values, nullptr, nullptr, 0));
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "22023") == 0)  // invalid_parameter_value
            return;
        check(result);
    }

    void loadDateTypes() {
        Result result(PQexec(conn,
                             "SELECT oid FROM pg_type WHERE oid IN ('date'::regtype, "
                             "'timestamp'::regtype, 'timestamptz'::regtype) OR (typtype = 'd' "
                             "AND typbasetype IN ('date'::regtype, 'timestamp'::regtype, "
                             "'timestamptz'::regtype))"));
        check(result);
        for (int row = 0; row < PQntuples(result); ++row)
            dateTypes.insert(Oid(QByteArray(PQgetvalue(result, row, 0)).toUInt()));
        Result oracleDate(PQexec(conn, "SELECT to_regtype('oracle.date')::oid"));
        check(oracleDate);
        if (!PQgetisnull(oracleDate, 0, 0)) {
            dateOid = Oid(QByteArray(PQgetvalue(oracleDate, 0, 0)).toUInt());
            dateTypes.insert(dateOid);
        }
    }

    Variant readValue(PGresult* result, int row, int column) const {
        if (PQgetisnull(result, row, column))
            return Variant::null();
        const char* text = PQgetvalue(result, row, column);
        const int bytes = PQgetlength(result, row, column);
        const Oid type = PQftype(result, column);
        switch (type) {
            case kInt2Oid:
            case kInt4Oid:
            case kInt8Oid:
                return Variant(QByteArray(text, bytes).toLongLong());
            case kNumericOid:
                return numberOf(text, bytes);
            case kFloat4Oid:
            case kFloat8Oid:
                return Variant(QByteArray(text, bytes).toDouble());
            case kBoolOid:
                return Variant(qint64(text[0] == 't' ? 1 : 0));
            case kByteaOid: {
                size_t length = 0;
                unsigned char* raw =
                    PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
                const QByteArray value(reinterpret_cast<const char*>(raw), qsizetype(length));
                PQfreemem(raw);
                return value.isEmpty() ? Variant::null() : Variant(value);
            }
            default:
                if (dateTypes.contains(type))
                    return dateTimeOf(text, bytes);
                return textOrNull(text, bytes);
        }
    }
};

namespace {

using Impl = PostgresConnection::Impl;

// The transaction one statement runs in. Inside a transaction a failed statement undoes
// only itself, as in Oracle (PostgreSQL would abort the whole transaction); outside one, an
// anonymous block runs whole or not at all.
class StatementScope {
public:
    StatementScope(Impl& impl, bool block) : m_impl(impl) {
        if (impl.inTransaction()) {
            impl.execNative("SAVEPOINT ora_statement");
            m_kind = Kind::Savepoint;
        } else if (block) {
            impl.execNative("BEGIN");
            m_kind = Kind::Transaction;
        }
    }
    ~StatementScope() {
        try {
            if (m_kind == Kind::Savepoint)
                m_impl.execNative("ROLLBACK TO SAVEPOINT ora_statement; RELEASE ora_statement");
            else if (m_kind == Kind::Transaction)
                m_impl.execNative("ROLLBACK");
        } catch (const DatabaseError&) {
            // The connection may be gone; the statement's error is what counts.
        }
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

    void commit() {
        if (m_kind == Kind::Savepoint)
            m_impl.execNative("RELEASE ora_statement");
        else if (m_kind == Kind::Transaction)
            m_impl.execNative("COMMIT");
        m_kind = Kind::None;
    }

private:
    enum class Kind { None, Transaction, Savepoint };
    Impl& m_impl;
    Kind m_kind = Kind::None;
};

// One part of a translated statement, prepared on the server once for each combination of
// parameter types it is run with.
struct PreparedPart {
    TranslatedStatement source;
    std::map<std::vector<Oid>, QByteArray> prepared;  // parameter types -> statement name
};

class PostgresStatement : public Statement {
public:
    PostgresStatement(std::shared_ptr<Impl> impl, Translation translation)
        : m_impl(std::move(impl)), m_translation(std::move(translation)) {
        for (const TranslatedStatement& part : m_translation.statements) {
            m_parts.push_back({part, {}});
            static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
            m_changesCatalog = m_changesCatalog || ddl.match(part.sql).hasMatch();
        }
    }
    ~PostgresStatement() override {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->conn || m_generation != m_impl->generation)
            return;
        for (const PreparedPart& part : m_parts) {
            for (const auto& [types, name] : part.prepared)
                PQclear(PQexec(m_impl->conn, "DEALLOCATE " + name));
        }
    }

    const QStringList& parameterNames() const override { return m_translation.parameterNames; }
    bool returnsRows() const override { return m_translation.returnsRows; }

    ResultSet execute(const std::vector<std::pair<QString, Variant>>& params) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireUsable();
        if (m_generation != m_impl->generation) {
            for (PreparedPart& part : m_parts)
                part.prepared.clear();
            m_generation = m_impl->generation;
        }
        StatementScope scope(*m_impl, m_parts.size() > 1);
        ResultSet result;
        for (PreparedPart& part : m_parts)
            result = run(part, params);
        scope.commit();
        if (m_changesCatalog)
            m_impl->forgetCatalog();
        // Only a routine called as a procedure (a block, no rows) sets session state; a
        // query that reads a function's value does not, and costs no extra round trip.
        if (!m_translation.returnsRows && !m_translation.serverCalls.isEmpty()) {
            m_impl->sessionStateChanged = true;
            m_impl->keepSessionState();
        }
        return result;
    }

private:
    ResultSet run(PreparedPart& part, const std::vector<std::pair<QString, Variant>>& params) {
        const QStringList& names = part.source.parameterNames;
        std::vector<Bound> bound;
        for (const QString& wanted : names) {
            const Variant* value = nullptr;
            for (const auto& [name, given] : params) {
                if (name == wanted)
                    value = &given;
            }
            if (!value || !value->isAssigned())
                throw Error(QStringLiteral("No value for parameter '%1'").arg(wanted));
            bound.push_back(bind(*value, m_impl->dateOid));
        }
        std::vector<Oid> types;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Bound& value : bound) {
            types.push_back(value.type);
            values.push_back(value.null ? nullptr : value.text.constData());
            lengths.push_back(int(value.text.size()));
            formats.push_back(value.binary ? 1 : 0);
        }
        const QByteArray& name = preparedName(part, types);
        Result reply(PQexecPrepared(m_impl->conn, name.constData(), int(values.size()),
                                    values.data(), lengths.data(), formats.data(), 0));
        m_impl->check(reply, m_translation.sequences);
        ResultSet result;
        const int columns = PQnfields(reply);
        for (int c = 0; c < columns; ++c) {
            const QString column = QString::fromUtf8(PQfname(reply, c));
            result.columns.append(m_translation.quotedNames.contains(column) ? column
                                                                             : column.toUpper());
        }
        const int rows = PQntuples(reply);
        result.rows.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            std::vector<Variant> row;
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c)
                row.push_back(m_impl->readValue(reply, r, c));
            result.rows.push_back(std::move(row));
        }
        result.rowsAffected = PQresultStatus(reply) == PGRES_TUPLES_OK
                                  ? rows
                                  : QByteArray(PQcmdTuples(reply)).toLongLong();
        return result;
    }

    const QByteArray& preparedName(PreparedPart& part, const std::vector<Oid>& types) {
        const auto found = part.prepared.find(types);
        if (found != part.prepared.end())
            return found->second;
        const QByteArray name = "ora_" + QByteArray::number(++m_impl->statementCount);
        Result reply(PQprepare(m_impl->conn, name.constData(), part.source.sql.toUtf8().constData(),
                               int(types.size()), types.data()));
        m_impl->check(reply, m_translation.sequences);
        return part.prepared.emplace(types, name).first->second;
    }

    std::shared_ptr<Impl> m_impl;
    Translation m_translation;
    std::vector<PreparedPart> m_parts;
    bool m_changesCatalog = false;
    qint64 m_generation = m_impl->generation;
};

// Keeps the values of statement parameters out of the server's log until the transaction
// ends. Where the server would log them (log_statement, duration or sampled logging) and the
// user may not turn that off, this fails instead.
void keepParametersOutOfLog(Impl& impl) {
    impl.execNative("SET LOCAL log_parameter_max_length_on_error = 0");
    Result logged(PQexec(
        impl.conn,
        "SELECT CASE WHEN has_parameter_privilege('log_parameter_max_length', 'SET') "
        "THEN set_config('log_parameter_max_length', '0', true) "
        "ELSE current_setting('log_parameter_max_length') END <> '0' "
        "AND EXISTS (SELECT 1 FROM pg_settings WHERE (name = 'log_statement' AND setting = "
        "'all') OR (name IN ('log_min_duration_statement', 'log_min_duration_sample') AND "
        "setting <> '-1') OR (name = 'log_transaction_sample_rate' AND setting::float8 > 0))"));
    impl.check(logged);
    if (qstrcmp(PQgetvalue(logged, 0, 0), "t") == 0) {
        throw DatabaseError(QStringLiteral(
            "The role's password was not sent: the database server writes statement "
            "parameters into its log (log_parameter_max_length) and this user may not turn "
            "that off"));
    }
}

// "SET ROLE r IDENTIFIED BY p": checked by the database's function ora_set_role, which a
// stand-in replaces; the password travels as a parameter, never inside a statement's text,
// and never into the server's log.
class SetRoleStatement : public Statement {
public:
    SetRoleStatement(std::shared_ptr<Impl> impl, std::unique_ptr<Statement> check,
                     const RoleRequest& request)
        : m_impl(std::move(impl)),
          m_check(std::move(check)),
          m_params{{QStringLiteral("ROLE"), Variant(request.role)},
                   {QStringLiteral("PASSWORD"), Variant(request.password)}} {}
    const QStringList& parameterNames() const override { return m_none; }
    bool returnsRows() const override { return false; }
    ResultSet execute(const std::vector<std::pair<QString, Variant>>&) override {
        std::lock_guard lock(m_impl->mutex);
        m_impl->requireUsable();
        StatementScope scope(*m_impl, true);
        keepParametersOutOfLog(*m_impl);
        m_check->execute(m_params);
        scope.commit();
        return {};
    }

private:
    std::shared_ptr<Impl> m_impl;
    std::unique_ptr<Statement> m_check;
    std::vector<std::pair<QString, Variant>> m_params;
    QStringList m_none;
};

}  // namespace

PostgresConnection::PostgresConnection(const QString& uri, bool create)
    : m_impl(std::make_shared<Impl>()) {
    m_impl->uri = uri;
    if (carriesPassword(uri)) {
        throw DatabaseError(cannotOpen(
            uri, QStringLiteral("a password does not belong in the connection URI; give it in "
                                "PGPASSWORD or the password file")));
    }
    m_impl->conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(m_impl->conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_impl->conn)).trimmed();
        PQfinish(m_impl->conn);
        m_impl->conn = nullptr;
        throw DatabaseError(cannotOpen(uri, message));
    }
    try {
        m_impl->setUpSession();
        const bool driverObjects = m_impl->exists(
            "SELECT 1 WHERE to_regclass('public.ora_server_clock') IS NOT NULL AND "
            "to_regnamespace('oracle') IS NOT NULL",
            {});
        if (create) {
            if (driverObjects) {
                throw DatabaseError(
                    QStringLiteral(
                        "Cannot create database '%1': it already holds an ERP stand-in database")
                        .arg(uri));
            }
            m_impl->execNative("BEGIN");
            m_impl->execNative(kDriverObjects);
            m_impl->execNative("COMMIT");
        } else if (!driverObjects) {
            throw DatabaseError(cannotOpen(
                uri, QStringLiteral("it is not an ERP stand-in database (made by \"station-db "
                                    "create\"); it was left unchanged")));
        }
        m_impl->loadDateTypes();
        m_impl->startSession();
    } catch (...) {
        PQfinish(m_impl->conn);
        m_impl->conn = nullptr;
        throw;
    }
}

PostgresConnection::~PostgresConnection() {
    close();
}

bool PostgresConnection::isOpen() const {
    return m_impl->conn != nullptr;
}

void PostgresConnection::close() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->conn) {
        PQfinish(m_impl->conn);
        m_impl->conn = nullptr;
    }
}

std::unique_ptr<Statement> PostgresConnection::prepare(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireUsable();
    if (const auto role = setRoleOf(sql)) {
        return std::make_unique<SetRoleStatement>(
            m_impl,
            std::make_unique<PostgresStatement>(
                m_impl, m_impl->translate(QStringLiteral("SELECT ora_set_role(:role, :password)"))),
            *role);
    }
    return std::make_unique<PostgresStatement>(m_impl, m_impl->translate(sql));
}

std::recursive_mutex& PostgresConnection::mutex() {
    return m_impl->mutex;
}

void PostgresConnection::begin() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireUsable();
    m_impl->execNative("BEGIN");
    try {
        m_impl->execNative(
            ("SELECT pg_advisory_xact_lock(" + QByteArray::number(kWriteLockKey) + ")")
                .constData());
    } catch (...) {
        if (PQstatus(m_impl->conn) == CONNECTION_OK)
            m_impl->execNative("ROLLBACK");
        throw;
    }
    m_impl->transactionOpen = true;
}

void PostgresConnection::commit() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->transactionOpen = false;  // a failed COMMIT ends the transaction too
    m_impl->execNative("COMMIT");
    m_impl->keepSessionState();
}

void PostgresConnection::rollback() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->transactionOpen = false;
    // A session the server ended has nothing left to undo.
    if (PQstatus(m_impl->conn) != CONNECTION_OK)
        return;
    const auto state = PQtransactionStatus(m_impl->conn) == PQTRANS_INERROR
                           ? m_impl->sessionState
                           : m_impl->readSessionState();
    m_impl->execNative("ROLLBACK");
    m_impl->setSessionState(state);
    m_impl->keepSessionState();
}

void PostgresConnection::setLockTimeout(int milliseconds) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative(("SET lock_timeout = " + QByteArray::number(milliseconds)).constData());
    m_impl->lockTimeoutMs = milliseconds;
}

void PostgresConnection::executeNative(const QString& sql) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->requireOpen();
    m_impl->execNative(sql.toUtf8().constData());
    m_impl->forgetCatalog();
}

bool PostgresConnection::isUri(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

}  // namespace engine
