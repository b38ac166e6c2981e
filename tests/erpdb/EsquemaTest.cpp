/*
 * Checks the schema BancoTeste builds, on SQLite files or on the server depending on
 * STATION_TEST_BACKEND. Each listed table and view answers empty, and sequences start at 1 and
 * advance. DATE columns read back as date-time, and weighing records reject update and delete. A
 * second schema creation fails without damage, and the script splitter cuts only at semicolons
 * outside quotes and comments. Every test owns a BancoTeste so the registered default name is
 * there for the Consulta.h helpers.
 */
#include "BancoTeste.h"
#include "Consulta.h"
#include "ObjetosEsquema.h"

#include "engine/Errors.h"
#include "erpdb/ExecutorSql.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace erpdb::teste;

namespace {

// Every table and view of the ERP that the station reads or writes, answering a query.
TEST(Esquema, CriaTodasAsTabelasEVisoes) {
    // The BancoTeste must outlive the valor calls, which reach its connection through the
    // registered database name.
    BancoTeste banco;
    for (const char* objeto : objetosDoEsquema()) {
        SCOPED_TRACE(objeto);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from ") + QString::fromLatin1(objeto))
                      .toInteger(),
                  0);
    }
}

TEST(Esquema, SequenciasComecamEmUmEAvancam) {
    BancoTeste banco;
    // This list also includes SQ_REGISTRO_PESAGEM, beyond the server fixture's list.
    for (const char* sequencia : {"ORVEX_PCP.SQ_NUMERO_CAIXA", "orvex_pcp.sq_producao_automatica",
                                  "ORVEX_PCP.SQ_LOTE_ENTRADA", "ORVEX_PCP.SQ_LOTE_SEPARACAO",
                                  "ORVEX_PCP.SQ_REGISTRO_PESAGEM"}) {
        SCOPED_TRACE(sequencia);
        const QString comando =
            QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(sequencia));
        EXPECT_EQ(valor(comando).toInteger(), 1);
        EXPECT_EQ(valor(comando).toInteger(), 2);
    }
}

TEST(Esquema, ColunaDataVoltaComoDataHora) {
    BancoTeste banco;
    // 10:30 as a day count; it is bound with Variant::dateTime so the parameter carries the
    // DateTime type, not a bare number.
    const double momento = dia(2026, 3, 15, 10, 30);
    executar(QStringLiteral("insert into orvex_pcp.lote_separacao (id_lote_separacao, data_lote) "
                            "values (1, :data)"),
             {{"data", engine::Variant::dateTime(momento)}});
    const engine::Variant lido =
        valor(QStringLiteral("select data_lote from orvex_pcp.lote_separacao"));
    EXPECT_EQ(lido.type(), engine::Variant::Type::DateTime);
    EXPECT_DOUBLE_EQ(lido.toDateTime(), momento);
}

// A weighing record is written once: the ERP's users can neither change nor remove it.
TEST(Esquema, RegistroDePesagemNaoSeAlteraNemSeExclui) {
    BancoTeste banco;
    executar(QStringLiteral(
        "insert into orvex_pcp.registro_pesagem (id_registro_pesagem, nome_terminal, sequencia,"
        " data_registro, formato_leitura, peso_liquido, codigo_resultado, hash_anterior, hash)"
        " values (1, 'ESTACAO01', 1, SYSDATE, 'T', 11.55, 'Gerado Lote Entrada', 'a', 'b')"));
    // Each statement must raise an engine::Error whose message carries ORA-20010; if it succeeds,
    // a failure is recorded instead.
    for (const char* comando : {"update orvex_pcp.registro_pesagem set peso_liquido = 12.55",
                                "delete from orvex_pcp.registro_pesagem"}) {
        SCOPED_TRACE(comando);
        try {
            executar(QString::fromLatin1(comando));
            ADD_FAILURE() << "the statement was accepted";
        } catch (const engine::Error& erro) {
            EXPECT_TRUE(erro.message().contains(QStringLiteral("ORA-20010")))
                << erro.message().toStdString();
        }
    }
    // The stored weight is still 11.55 after both attempts.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("select peso_liquido from orvex_pcp.registro_pesagem")).toFloat(),
        11.55);
}

TEST(Esquema, SegundaCriacaoFalhaSemDeixarNadaPelaMetade) {
    BancoTeste banco;
    // BancoTeste already created the schema, so this second run must throw and leave lote_entrada
    // in place and empty.
    EXPECT_THROW(erpdb::criarEsquema(banco.conexao()), engine::Error);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.lote_entrada")).toInteger(), 0);
}

TEST(Esquema, ScriptDivididoSoNosPontoEVirgulaDeFora) {
    struct Caso {
        QString script;
        QStringList esperado;
    };
    // Semicolons inside single or double quotes or inside a -- comment do not split. A leading
    // comment stays attached to its statement, and pieces that are blank or only a comment are
    // dropped, so "  ;  ;" gives nothing.
    const Caso casos[] = {
        {QStringLiteral("select 1 from dual; select 2 from dual;"),
         {QStringLiteral("select 1 from dual"), QStringLiteral("select 2 from dual")}},
        {QStringLiteral("insert into t values ('a;b', 'it''s; ok');"),
         {QStringLiteral("insert into t values ('a;b', 'it''s; ok')")}},
        {QStringLiteral("-- comment; with semicolon\nselect \"a;b\" from t;\n-- only a comment\n"),
         {QStringLiteral("-- comment; with semicolon\nselect \"a;b\" from t")}},
        {QStringLiteral("select '--;' from dual"), {QStringLiteral("select '--;' from dual")}},
        {QStringLiteral("  ;  ;\n"), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.script.toStdString());
        EXPECT_EQ(erpdb::sql::dividirScript(caso.script), caso.esperado);
    }
}

}  // namespace
