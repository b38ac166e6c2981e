#include "ErpDb.h"
#include "ExecutorSql.h"

#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/ServerObjects.h"
#include "engine/SqliteConnection.h"

#include <QFileInfo>

namespace erpdb {

namespace {

// The schema scripts, in an order where every view finds the tables it reads.
const char16_t* const scriptsEsquema[] = {
    u"orvex_fis.sql", u"orvex_mat.sql", u"orvex_ven.sql",
    u"orvex_pec.sql", u"orvex_pcp.sql", u"orvex.sql",
};

qint64 contar(engine::Connection& conexao, const QString& comando) {
    const engine::ResultSet resultado = sql::executar(conexao, comando);
    // Takes the first column of the first row, which is where a COUNT(*) query puts its single
    // value.
    return resultado.rows.front().front().toInteger();
}

}  // namespace

std::unique_ptr<engine::SqliteConnection> abrir(const QString& caminho, const QString& usuario,
                                                bool criar) {
    return std::make_unique<engine::SqliteConnection>(caminho, usuario, objetosServidor(), criar);
}

std::unique_ptr<engine::Connection> conectar(const QString& local, const QString& usuario) {
    // The URI check comes first, so a connection URI is never looked up as a file, and usuario is
    // not used for it.
    if (engine::PostgresConnection::isUri(local))
        return std::make_unique<engine::PostgresConnection>(local);
    // A missing file is refused here, before the SQLite driver is asked to open it.
    if (!QFileInfo::exists(local))
        throw engine::DatabaseError(QStringLiteral("No database at %1").arg(local));
    return abrir(local, usuario);
}

void criarEsquema(engine::Connection& conexao) {
    // Every step below runs in this transaction, and commit is reached only when all of them
    // succeed.
    engine::Transaction transacao(conexao);
    // On a server the ERP's schemas are the server's own; in a SQLite file they are only the
    // prefixes of the tables' names.
    if (dynamic_cast<engine::PostgresConnection*>(&conexao)) {
        for (const QString& esquema : objetosServidor()->schemas)
            sql::executar(conexao, QStringLiteral("CREATE SCHEMA ") + esquema.toLower());
    }
    // The scripts run in array order, so each view's script runs after the scripts of the tables
    // it reads, and orvex.sql runs last.
    for (const char16_t* script : scriptsEsquema) {
        sql::executarScript(conexao, QString::fromUtf16(script));
    }
    // There the server routines are the server's own functions and the session's scratch
    // tables are keyed by session.
    if (auto* servidor = dynamic_cast<engine::PostgresConnection*>(&conexao))
        servidor->executeNative(sql::lerScript(QStringLiteral("rotinas_postgres.sql")));
    // At most one of these casts succeeds, and any other Connection type gets neither native
    // script.
    if (auto* arquivo = dynamic_cast<engine::SqliteConnection*>(&conexao))
        arquivo->executeNative(sql::lerScript(QStringLiteral("gatilhos_sqlite.sql")));
    transacao.commit();
}

void criarPlantaDemo(engine::Connection& conexao, const OpcoesPlantaDemo& opcoes) {
    engine::Transaction transacao(conexao);
    // The station name is trimmed and upper-cased before the script sees it, and CR gives the
    // script a carriage-return value.
    sql::executarScript(conexao, QStringLiteral("planta_demo.sql"),
                        {{QStringLiteral("ESTACAO"), opcoes.estacao.trimmed().toUpper()},
                         {QStringLiteral("PORTA_IMPRESSORA"), opcoes.portaImpressora},
                         {QStringLiteral("CR"), QStringLiteral("\r")}});
    transacao.commit();
}

void gravarLinhaSessao(engine::Connection& conexao, const QString& nome, const QString& valor,
                       int posicao) {
    // One row per call: nome, valor and posicao fill name, c_value and n_value, with posicao
    // widened to qint64.
    conexao
        .prepare(QStringLiteral("insert into orvex.orvex_session (name, c_value, n_value) "
                                "values (:name, :c_value, :n_value)"))
        ->execute({{QStringLiteral("NAME"), engine::Variant(nome)},
                   {QStringLiteral("C_VALUE"), engine::Variant(valor)},
                   {QStringLiteral("N_VALUE"), engine::Variant(qint64(posicao))}});
}

QString resumo(engine::Connection& conexao) {
    // Runs four separate COUNT queries, each read through contar, and fills %1 to %4 in this
    // order.
    const qint64 linhas = contar(
        conexao, QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.linha_producao WHERE ativa = 1"));
    const qint64 produtos =
        contar(conexao, QStringLiteral("SELECT COUNT(*) FROM orvex_ven.produto"));
    const qint64 ordens = contar(
        conexao, QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.tabela_pcp WHERE situacao = 'A'"));
    const qint64 layouts =
        contar(conexao, QStringLiteral("SELECT COUNT(*) FROM orvex_ven.layout_exp"));
    return QStringLiteral(
               "Linhas de produção ativas: %1\nProdutos: %2\nOrdens de produção "
               "abertas: %3\nLayouts de etiqueta: %4\n")
        .arg(linhas)
        .arg(produtos)
        .arg(ordens)
        .arg(layouts);
}

}  // namespace erpdb
