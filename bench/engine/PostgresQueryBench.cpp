// The engine's cost over libpq used directly, on a PostgreSQL server, for the station's
// commonest statements: a keyed select and an insert, both through Query and through libpq
// with one prepared statement, in the same run and on the same database. The database is
// STATION_BENCH_PG_URI (an empty database with orafce; bench/engine/postgres-bench.sh starts a
// private server, makes one and runs this program).
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/Query.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int kRows = 10000;
constexpr Oid kNumericOid = 1700;

QString benchUri() {
    return qEnvironmentVariable("STATION_BENCH_PG_URI");
}

// The tables, made again for each benchmark; the driver's objects, made once.
struct Setup {
    std::unique_ptr<engine::PostgresConnection> connection;
    engine::Database database{QStringLiteral("Data_Base")};

    explicit Setup(benchmark::State& state) {
        if (benchUri().isEmpty()) {
            state.SkipWithError("STATION_BENCH_PG_URI is not set (see postgres-bench.sh)");
            return;
        }
        try {
            connection = std::make_unique<engine::PostgresConnection>(benchUri());
        } catch (const engine::Error&) {
            connection = std::make_unique<engine::PostgresConnection>(benchUri(), true);
        }
        connection->executeNative(QStringLiteral(
            "DROP SCHEMA IF EXISTS orvex_ven CASCADE; DROP SCHEMA IF EXISTS orvex_pcp CASCADE;"
            "CREATE SCHEMA orvex_ven; CREATE SCHEMA orvex_pcp;"
            "CREATE TABLE orvex_ven.produto (codigo_produto numeric PRIMARY KEY, "
            "descricao varchar2(60), peso numeric);"
            "CREATE TABLE orvex_pcp.caixa (id numeric, peso numeric, criada oracle.date);"
            "INSERT INTO orvex_ven.produto SELECT i, 'Produto ' || i, i * 0.5 "
            "FROM generate_series(1, 10000) i;"));
        database.setHandle(connection.get());
    }
    bool ready() const { return connection != nullptr; }
};

// A raw connection with the engine's search path, so both run the same functions.
PGconn* openRaw() {
    PGconn* conn = PQconnectdb(benchUri().toUtf8().constData());
    PQclear(PQexec(conn, "SET search_path = public, oracle, pg_catalog"));
    return conn;
}

void PostgresQueryKeyedSelect(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ready())
        return;
    engine::Query query(setup.database.name());
    query.addLine(QStringLiteral(
        "select descricao, peso from orvex_ven.produto where codigo_produto = :codigo"));
    int key = 0;
    for (auto _ : state) {
        query.ParamByName(QStringLiteral("codigo")).setAsFloat(double(key++ % kRows + 1));
        query.Open();
        benchmark::DoNotOptimize(query.FieldByName(QStringLiteral("DESCRICAO")).asString());
    }
}
BENCHMARK(PostgresQueryKeyedSelect);

void PostgresRawKeyedSelect(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ready())
        return;
    PGconn* conn = openRaw();
    const Oid types[] = {kNumericOid};
    PQclear(PQprepare(conn, "chave",
                      "select descricao, peso from orvex_ven.produto where codigo_produto = $1", 1,
                      types));
    int key = 0;
    for (auto _ : state) {
        const QByteArray value = QByteArray::number(key++ % kRows + 1);
        const char* values[] = {value.constData()};
        PGresult* result = PQexecPrepared(conn, "chave", 1, values, nullptr, nullptr, 0);
        // Read the whole row, as the engine does.
        if (PQntuples(result) == 1) {
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(result, 0, 0)));
            benchmark::DoNotOptimize(QByteArray(PQgetvalue(result, 0, 1)).toDouble());
        }
        PQclear(result);
    }
    PQfinish(conn);
}
BENCHMARK(PostgresRawKeyedSelect);

void PostgresQueryInsert(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ready())
        return;
    engine::Query query(setup.database.name());
    query.addLine(QStringLiteral(
        "insert into orvex_pcp.caixa (id, peso, criada) values (:id, :peso, sysdate)"));
    int id = 0;
    for (auto _ : state) {
        query.ParamByName(QStringLiteral("id")).setAsFloat(id++);
        query.ParamByName(QStringLiteral("peso")).setAsFloat(12.345);
        query.ExecSQL();
    }
}
BENCHMARK(PostgresQueryInsert);

void PostgresRawInsert(benchmark::State& state) {
    Setup setup(state);
    if (!setup.ready())
        return;
    PGconn* conn = openRaw();
    const Oid types[] = {kNumericOid, kNumericOid};
    PQclear(PQprepare(
        conn, "insere",
        "insert into orvex_pcp.caixa (id, peso, criada) values ($1, $2, ora_sysdate())", 2, types));
    int id = 0;
    for (auto _ : state) {
        const QByteArray key = QByteArray::number(id++);
        const char* values[] = {key.constData(), "12.345"};
        PQclear(PQexecPrepared(conn, "insere", 2, values, nullptr, nullptr, 0));
    }
    PQfinish(conn);
}
BENCHMARK(PostgresRawInsert);

}  // namespace
