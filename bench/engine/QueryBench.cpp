// The engine's cost over the raw SQLite C API for the station's commonest statements: a
// keyed select and an insert, both through Query and through the C API, in the same run.
// The raw side runs with the engine's settings (write-ahead log, commits synced to the disk,
// the same busy time-out), so the ratio compares like with like; RawInsert/synchronous:1
// shows what syncing every commit costs against SQLite's NORMAL level.
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 10000;

struct Setup {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<engine::SqliteConnection> connection;
    engine::Database database{QStringLiteral("Data_Base")};

    Setup() {
        auto schemas = std::make_shared<engine::ServerObjects>();
        schemas->schemas = {QStringLiteral("ORVEX_VEN"), QStringLiteral("ORVEX_PCP")};
        connection = std::make_unique<engine::SqliteConnection>(path, QStringLiteral("bench"),
                                                                schemas, true);
        connection->executeNative(QStringLiteral(
            "CREATE TABLE orvex_ven__produto (codigo_produto INTEGER PRIMARY KEY, descricao TEXT, "
            "peso REAL);"
            "CREATE TABLE orvex_pcp__caixa (id INTEGER, peso REAL, criada DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO orvex_ven__produto SELECT i, 'Produto ' || i, i * 0.5 FROM n;"));
        database.setHandle(connection.get());
    }
};

constexpr int kSynchronousNormal = 1;
constexpr int kSynchronousFull = 2;

// A raw connection set up as the engine sets up its own.
sqlite3* openRaw(const QString& path, int synchronous) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    sqlite3_busy_timeout(db, 10000);
    const QByteArray pragma = "PRAGMA synchronous = " + QByteArray::number(synchronous);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    return db;
}

void QueryKeyedSelect(benchmark::State& state) {
    Setup setup;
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
BENCHMARK(QueryKeyedSelect);

void RawKeyedSelect(benchmark::State& state) {
    Setup setup;
    sqlite3* db = openRaw(setup.path, kSynchronousFull);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select descricao, peso from orvex_ven__produto where codigo_produto = ?1",
                       -1, &statement, nullptr);
    int key = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_double(statement, 1, double(key++ % kRows + 1));
        // Read the whole row, as the engine does.
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            benchmark::DoNotOptimize(QString::fromUtf8(text, sqlite3_column_bytes(statement, 0)));
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 1));
        }
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
}
BENCHMARK(RawKeyedSelect);

void QueryInsert(benchmark::State& state) {
    Setup setup;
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
BENCHMARK(QueryInsert);

void RawInsert(benchmark::State& state) {
    Setup setup;
    sqlite3* db = openRaw(setup.path, int(state.range(0)));
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        db, "insert into orvex_pcp__caixa (id, peso, criada) values (?1, ?2, julianday('now'))", -1,
        &statement, nullptr);
    int id = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_double(statement, 1, id++);
        sqlite3_bind_double(statement, 2, 12.345);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
}
BENCHMARK(RawInsert)->ArgName("synchronous")->Arg(kSynchronousFull)->Arg(kSynchronousNormal);

}  // namespace
