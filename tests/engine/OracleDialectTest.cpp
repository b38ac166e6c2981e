/*
 * Checks engine::translateOracle, which rewrites Oracle SQL into SQLite (the default backend) or
 * PostgreSQL statements, using two predicates to decide whether a dotted name is a server routine
 * or a schema. sqliteOf and the PostgreSQL loop join the translated statements with " | ", so one
 * expected string covers a BEGIN…END block that splits into several statements. The cases cover
 * the rewrites, the text that must stay as written, the constructs rejected with
 * UnsupportedConstruct or DatabaseError, and how parameterNamesOf collects bind names.
 */
#include "engine/Errors.h"
#include "engine/OracleDialect.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

using engine::translateOracle;

namespace {

// The routines the translator may call are matched here in uppercase only; the cases below also
// write them as Get_Empresa and peso_bruto_produto and still expect calls. A bare name such as
// SET_NLS_PARAMETERS becomes a call with empty parentheses.
bool serverFunction(const QString& name) {
    return name == QLatin1String("ORVEX.PKG_ORVEX.GET_EMPRESA") ||
           name == QLatin1String("ORVEX.PKG_ORVEX.SET_EMPRESA") ||
           name == QLatin1String("ORVEX_VEN.PESO_BRUTO_PRODUTO") ||
           name == QLatin1String("ORVEX.SET_NLS_PARAMETERS");
}

// Only these prefixes are flattened into schema__table on SQLite; ORVEX_FIN is left out so that
// OnlyTheDatabasesSchemasQualifyNames can show a name that is not flattened.
bool schema(const QString& name) {
    return name == QLatin1String("ORVEX") || name == QLatin1String("ORVEX_PCP") ||
           name == QLatin1String("ORVEX_VEN");
}

// No backend is passed, so this yields the SQLite form the cases below expect.
QString sqliteOf(const char* oracle) {
    const auto translation = translateOracle(QString::fromUtf8(oracle), serverFunction, schema);
    QStringList parts;
    for (const auto& statement : translation.statements)
        parts << statement.sql;
    return parts.join(QStringLiteral(" | "));
}

}  // namespace

TEST(OracleDialect, TranslatesTheSubset) {
    // A few results to note: :a, :1 and :A give ?1, ?2, ?1, so names ignore case and repeat their
    // number. Each statement of a block numbers from ?1 again. '' becomes NULL, and b * 2 / c
    // gains * 1.0 before the division.
    struct Case {
        const char* oracle;
        // The expected text must match exactly. It includes the alias added to an expression that
        // has none, made from its uppercased text without spaces, e.g. "NVL(A,0)", and the START
        // WITH 10 sequence stored with last_value 9.
        const char* sqlite;
    } cases[] = {
        {"select user \"USER\" from dual", "select ora_user() \"USER\" from dual"},
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ora_sysdate() \"Data\" FROM DUAL"},
        {"SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL",
         "SELECT ora_nextval('ORVEX_PCP.SQ_NUMERO_CAIXA') SEQUENCIAL FROM DUAL"},
        {"select sq_teste.nextval from dual",
         "select ora_nextval('SQ_TESTE') \"NEXTVAL\" from dual"},
        {"select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual",
         "select orvex__pkg_orvex__get_empresa() EMPRESA from dual"},
        {"select orvex_ven.peso_bruto_produto(:p, 0, :q, 1, :t) x from dual",
         "select orvex_ven__peso_bruto_produto(?1, 0, ?2, 1, ?3) x from dual"},
        {"DELETE ORVEX.CLAUSULA_IN WHERE CHAVE = :Chave",
         "DELETE FROM orvex__clausula_in WHERE CHAVE = ?1"},
        {"delete from orvex.orvex_session where name like '*BDE*%'",
         "delete from orvex__orvex_session where name like '*BDE*%'"},
        {"BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;",
         "SELECT orvex__pkg_orvex__set_empresa(?1)"},
        {"BEGIN ORVEX.SET_NLS_PARAMETERS; END;", "SELECT orvex__set_nls_parameters()"},
        {" begin \n   update t set a = :a; \n   delete t where b = :b; \n end; ",
         "update t set a = ?1 | delete FROM t where b = ?1"},
        {"select nvl(a, 0), decode(b, null, 1, 0), trunc(sysdate) - 1 from "
         "orvex_pcp.linha_producao l",
         "select ora_nvl(a, 0) \"NVL(A,0)\", ora_decode(b, null, 1, 0) \"DECODE(B,NULL,1,0)\", "
         "ora_trunc(ora_sysdate()) - 1 \"TRUNC(SYSDATE)-1\" from orvex_pcp__linha_producao l"},
        {"select to_char(x, 'FM0D00', 'NLS_NUMERIC_CHARACTERS = '',.''') t from dual",
         "select ora_to_char(x, 'FM0D00', 'NLS_NUMERIC_CHARACTERS = '',.''') t from dual"},
        {"select lpad(a,3,'0') a, rpad(b, 2) b, substr(c, 1, 2) c, instr(d, ';') d from dual",
         "select ora_lpad(a,3,'0') a, ora_rpad(b, 2) b, ora_substr(c, 1, 2) c, ora_instr(d, ';') d "
         "from dual"},
        // Operands of '||' become Oracle's text; Oracle multiplies before it joins.
        {"select 'Pecas: ' || :n t from dual",
         "select ora_text('Pecas: ') || ora_text(?1) t from dual"},
        {"select a.b || nvl(c, 0) || (x + 1) || -d t from t a",
         "select ora_text(a.b) || ora_text(ora_nvl(c, 0)) || ora_text((x + 1)) || ora_text(-d) t "
         "from t a"},
        {"update t set a = 'x' || b * 2 / c where (e) || f = 'y'",
         "update t set a = ora_text('x') || ora_text(b * 2 * 1.0 / c) where ora_text((e)) || "
         "ora_text(f) = 'y'"},
        {"select case when a = 1 then 'x' end || 'y' t from dual",
         "select ora_text(case when a = 1 then 'x' end) || ora_text('y') t from dual"},
        // What must never be touched: literals, comments, quoted names, aliases.
        {"select 'sysdate :x user' a from dual", "select 'sysdate :x user' a from dual"},
        {"select /*PRG #8214*/ a -- sysdate :y\n from t",
         "select /*PRG #8214*/ a -- sysdate :y\n from t"},
        {"select \"SYSDATE\", t.user from t", "select \"SYSDATE\", t.user from t"},
        {"select :a a, :1 b, :A c from t where x = ''",
         "select ?1 a, ?2 b, ?1 c from t where x = NULL"},
        {"select it.id from orvex_pcp.item_tabela_pcp it where it.id = :id",
         "select it.id from orvex_pcp__item_tabela_pcp it where it.id = ?1"},
        {"CREATE SEQUENCE orvex_pcp.sq_lote START WITH 10",
         "INSERT INTO ora_sequences(name, last_value, increment_by) VALUES ('ORVEX_PCP.SQ_LOTE', "
         "9, 1)"},
    };
    // The Oracle text is streamed so that a failing case can be told apart from the others.
    for (const Case& c : cases) {
        EXPECT_EQ(sqliteOf(c.oracle), QString::fromUtf8(c.sqlite)) << c.oracle;
    }
}

// Each construct outside the subset must be refused, and its error message must name it, e.g.
// "(+)" for the outer-join mark.
TEST(OracleDialect, RejectsWhatItDoesNotTranslateNamingTheConstruct) {
    struct Case {
        const char* oracle;
        const char* named;
    } cases[] = {
        {"select a from t where rownum = 1", "ROWNUM"},
        {"select a from t, u where t.x = u.x(+)", "(+)"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') from dual", "TO_DATE"},
        {"select a from t minus select a from u", "MINUS"},
        {"select s.currval from dual", "CURRVAL"},
        {"begin x := 1; end;", ":="},
        {"declare x number; begin null; end;", "DECLARE"},
    };
    for (const Case& c : cases) {
        // Only UnsupportedConstruct is caught here; any other exception leaves the test and fails
        // it.
        try {
            translateOracle(QString::fromUtf8(c.oracle), serverFunction, schema);
            // Reached only when translation returned without throwing.
            ADD_FAILURE() << "accepted: " << c.oracle;
        } catch (const engine::UnsupportedConstruct& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.named))) << error.what();
        }
    }
}

TEST(OracleDialect, FindsParametersOutsideLiteralsCommentsAndQuotedNames) {
    EXPECT_EQ(
        engine::parameterNamesOf(QStringLiteral("select ':nao' \":nem\" /* :este */ from t where a "
                                                "= :Chave and b = :1 and c = :chave")),
        (QStringList{QStringLiteral("CHAVE"), QStringLiteral("1")}));
}

TEST(OracleDialect, OnlyTheDatabasesSchemasQualifyNames) {
    // The same text is a schema's table for the database that has the schema, and an alias
    // or table column for one that has not.
    const QString oracle = QStringLiteral("select orvex_fin.conta from orvex_fin");
    // With schema(), ORVEX_FIN is no schema, so the text is returned unchanged.
    EXPECT_EQ(translateOracle(oracle, serverFunction, schema).statements.at(0).sql, oracle);
    // The same text with ORVEX_FIN as a schema: the dotted name is flattened, but the bare
    // orvex_fin after FROM is not.
    const auto comEsquema = [](const QString& name) { return name == QLatin1String("ORVEX_FIN"); };
    EXPECT_EQ(translateOracle(oracle, serverFunction, comEsquema).statements.at(0).sql,
              QStringLiteral("select orvex_fin__conta from orvex_fin"));
}

TEST(OracleDialect, KeepsTheCaseOfQuotedNames) {
    const auto translation = translateOracle(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"),
                                             serverFunction, schema);
    // The quoted alias keeps its mixed case, while unquoted names are uppercased, as the cases
    // above show.
    EXPECT_TRUE(translation.quotedNames.contains(QStringLiteral("Data")));
    EXPECT_TRUE(translation.returnsRows);
}

// An open literal and two statements outside a BEGIN…END block are both refused as DatabaseError.
TEST(OracleDialect, RejectsUnterminatedTextAndSeveralStatements) {
    EXPECT_THROW(translateOracle(QStringLiteral("select 'abc from dual"), serverFunction, schema),
                 engine::DatabaseError);
    EXPECT_THROW(translateOracle(QStringLiteral("delete t; delete u"), serverFunction, schema),
                 engine::DatabaseError);
}

// PostgreSQL keeps real schemas and flattens only the package dot (orvex.pkg_orvex__get_empresa).
// Sequence names are lowercased, binds become $1, and NVL becomes COALESCE. DECODE becomes CASE
// with IS NOT DISTINCT FROM, so a null key matches null. NOCACHE gives way to INCREMENT BY 1. The
// quoted "USER" alias comes out as "user".
TEST(OracleDialect, TranslatesTheSubsetForPostgreSql) {
    struct Case {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        {"SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL",
         "SELECT nextval('orvex_pcp.sq_numero_caixa') SEQUENCIAL FROM DUAL"},
        {"select user \"USER\", sysdate \"Data\" from dual",
         "select upper(session_user) \"user\", ora_sysdate() \"Data\" from dual"},
        {"select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual",
         "select orvex.pkg_orvex__get_empresa() EMPRESA from dual"},
        {"BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); delete orvex_pcp.lote where id = :id; END;",
         "SELECT orvex.pkg_orvex__set_empresa($1) | delete FROM orvex_pcp.lote where id = $1"},
        {"select nvl(a, 0) n, substr(b, 1, 2) s from orvex_pcp.linha_producao where c = ''",
         "select coalesce(a, 0) n, substr(b, 1, 2) s from orvex_pcp.linha_producao where c = NULL"},
        {"select decode(a, 1, 'um', null, 'nada', 'outro') d from t",
         "select  CASE  WHEN (a) IS NOT DISTINCT FROM ( 1) THEN ( 'um') WHEN (a) IS NOT DISTINCT "
         "FROM ( null) THEN ( 'nada') ELSE ( 'outro') END  d from t"},
        {"create table orvex.caixa (id number(10), peso number)",
         "create table orvex.caixa (id numeric(10), peso numeric)"},
        {"CREATE SEQUENCE orvex_pcp.sq_lote START WITH 10 NOCACHE",
         "CREATE SEQUENCE orvex_pcp.sq_lote START WITH 10 INCREMENT BY 1"},
    };
    // The PostgreSQL backend is asked for explicitly; the same predicates as on SQLite decide
    // routines and schemas.
    for (const Case& c : cases) {
        const auto translation = translateOracle(QString::fromUtf8(c.oracle), serverFunction,
                                                 schema, engine::Backend::Postgres);
        QStringList parts;
        for (const auto& statement : translation.statements)
            parts << statement.sql;
        EXPECT_EQ(parts.join(QStringLiteral(" | ")), QString::fromUtf8(c.postgres)) << c.oracle;
    }
    // NVL takes two values, as in Oracle, though COALESCE would take any number.
    for (const char* nvl : {"select nvl(a) from t", "select nvl(a, decode(b, 1, 2, 3), c) from t",
                            "select nvl() from t"}) {
        // One argument, three arguments and none are each refused, even when a nested DECODE is
        // well formed.
        EXPECT_THROW(translateOracle(QString::fromUtf8(nvl), serverFunction, schema,
                                     engine::Backend::Postgres),
                     engine::DatabaseError)
            << nvl;
    }
}
