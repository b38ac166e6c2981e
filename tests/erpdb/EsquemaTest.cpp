#include "BancoTeste.h"
#include "Consulta.h"

#include "engine/Errors.h"
#include "erpdb/ExecutorSql.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace erpdb::teste;

namespace {

// Every table and view of the ERP that the station reads or writes, answering a query.
TEST(Esquema, CriaTodasAsTabelasEVisoes) {
    BancoTeste banco;
    const char* const objetos[] = {
        "orvex.orvex_session",
        "orvex.config_orvex",
        "orvex.empresas_permitidas",
        "orvex.clausula_in",
        "orvex_fis.empresa",
        "orvex_fis.inconsistencia_contabilizacao",
        "orvex_mat.tipo_movimentacao",
        "orvex_mat.material",
        "orvex_ven.produto",
        "orvex_ven.embalagem",
        "orvex_ven.linha",
        "orvex_ven.ordem_venda",
        "orvex_ven.layout_exp",
        "orvex_ven.layout_exp_registro",
        "orvex_ven.layout_exp_campo",
        "orvex_pec.parametros",
        "orvex_pec.destino_abate",
        "orvex_pec.pesagem_desossa",
        "orvex_pec.carcaca_pesagem",
        "orvex_pec.lote_abate",
        "orvex_pec.ordem_compra_gado",
        "orvex_pec.registro_abate",
        "orvex_pcp.linha_producao",
        "orvex_pcp.usuario_linha_producao",
        "orvex_pcp.processo",
        "orvex_pcp.linha_producao_processo",
        "orvex_pcp.parametros",
        "orvex_pcp.parametro_numero_etiqueta",
        "orvex_pcp.tabela_pcp",
        "orvex_pcp.item_tabela_pcp",
        "orvex_pcp.historico_horas_tabela_pcp",
        "orvex_pcp.turno",
        "orvex_pcp.ordem_producao",
        "orvex_pcp.familia_composicao_produto",
        "orvex_pcp.pre_etiqueta",
        "orvex_pcp.lote_separacao",
        "orvex_pcp.lote_entrada",
        "orvex_pcp.producao_automatica",
        "orvex_pcp.balanca",
        "orvex_pcp.parametro_balanca",
        "orvex_pcp.parametro_balanca_item",
    };
    for (const char* objeto : objetos) {
        SCOPED_TRACE(objeto);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from ") + QString::fromLatin1(objeto))
                      .toInteger(),
                  0);
    }
}

TEST(Esquema, SequenciasComecamEmUmEAvancam) {
    BancoTeste banco;
    for (const char* sequencia : {"ORVEX_PCP.SQ_NUMERO_CAIXA", "orvex_pcp.sq_producao_automatica",
                                  "ORVEX_PCP.SQ_LOTE_ENTRADA", "ORVEX_PCP.SQ_LOTE_SEPARACAO"}) {
        SCOPED_TRACE(sequencia);
        const QString comando =
            QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(sequencia));
        EXPECT_EQ(valor(comando).toInteger(), 1);
        EXPECT_EQ(valor(comando).toInteger(), 2);
    }
}

TEST(Esquema, ColunaDataVoltaComoDataHora) {
    BancoTeste banco;
    const double momento = dia(2026, 3, 15, 10, 30);
    executar(QStringLiteral("insert into orvex_pcp.lote_separacao (id_lote_separacao, data_lote) "
                            "values (1, :data)"),
             {{"data", engine::Variant::dateTime(momento)}});
    const engine::Variant lido =
        valor(QStringLiteral("select data_lote from orvex_pcp.lote_separacao"));
    EXPECT_EQ(lido.type(), engine::Variant::Type::DateTime);
    EXPECT_DOUBLE_EQ(lido.toDateTime(), momento);
}

TEST(Esquema, SegundaCriacaoFalhaSemDeixarNadaPelaMetade) {
    BancoTeste banco;
    EXPECT_THROW(erpdb::criarEsquema(banco.conexao()), engine::Error);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.lote_entrada")).toInteger(), 0);
}

TEST(Esquema, ScriptDivididoSoNosPontoEVirgulaDeFora) {
    struct Caso {
        QString script;
        QStringList esperado;
    };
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
