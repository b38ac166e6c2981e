#pragma once

#include <QString>
#include <memory>

namespace engine {
class Connection;
class SqliteConnection;
struct ServerObjects;
}  // namespace engine

// The ERP stand-in: the ERP's tables, views, sequences and server routines kept in a
// SQLite file, reached through the engine's Oracle-dialect driver.
namespace erpdb {

// The role the station enables and the user names of the demo.
inline constexpr char16_t papelAplicacao[] = u"ORVEX_USER";
inline constexpr char16_t usuarioDemo[] = u"ORVEX_DEMO";
inline constexpr char16_t usuarioTeste[] = u"ORVEX_TESTE";

// Every server routine the station calls (the ERP's packages and functions), the
// statements that give each new session its private scratch tables, and the check of
// "SET ROLE ORVEX_USER IDENTIFIED BY ...". One shared instance; safe to use from any thread.
std::shared_ptr<const engine::ServerObjects> objetosServidor();

// Opens the stand-in file at caminho as the database user usuario, with the server objects
// above. With criar the file is created when missing (the schema is not: see criarEsquema).
// Raises engine::DatabaseError when the file cannot be opened.
std::unique_ptr<engine::SqliteConnection> abrir(const QString& caminho, const QString& usuario,
                                                bool criar = false);

// Opens an existing stand-in database: a PostgreSQL server's when local is a connection URI
// ("postgresql://user@host:port/db", whose user is the database user; usuario is not used),
// else the file at local as usuario. Raises engine::DatabaseError when there is none or it
// cannot be opened.
std::unique_ptr<engine::Connection> conectar(const QString& local, const QString& usuario);

// Creates every table, view and sequence of the ERP that the station reads or writes, in one
// transaction. Raises engine::Error (and leaves nothing half-made) on failure, including when
// the schema exists already.
void criarEsquema(engine::Connection& conexao);

// What the demo plant is built for: the station whose parameters it writes and the printer
// port of that station (a device, a file or host:port of a raw-TCP printer).
struct OpcoesPlantaDemo {
    QString estacao = QStringLiteral("ESTACAO01");
    QString portaImpressora = QStringLiteral("127.0.0.1:9100");
};

// Fills a freshly created schema with the demo plant: two companies, one automated line per
// conveyor supplier and one serial/IP line, products with packaging, orders and pre-labels
// for today (the server clock's day at the time of the call), the station's scale and printer
// parameters, label layouts of both styles and today's first recorded box events. One
// transaction; raises engine::Error on failure.
void criarPlantaDemo(engine::Connection& conexao, const OpcoesPlantaDemo& opcoes = {});

// A few lines for the demo command: how many lines, products, open orders and layouts the
// database holds.
QString resumo(engine::Connection& conexao);

// Writes one row of orvex.orvex_session, as the ERP host does for each connection parameter
// it leaves before handing its connection over (name "*BDE*" + the parameter's name).
void gravarLinhaSessao(engine::Connection& conexao, const QString& nome, const QString& valor,
                       int posicao);

// Sets the password of the application role: stores a slow salted derivation of it (PBKDF2)
// among the stand-in's settings (never the password itself). The password must not be empty.
void definirSenhaPapel(engine::Connection& conexao, const QString& senha);

}  // namespace erpdb
