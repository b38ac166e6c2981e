// The ERP stand-in's schema (tables, views, sequences) on PostgreSQL.
#include "ObjetosEsquema.h"

#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "erpdb/ErpDb.h"
#include "erpdb/ExecutorSql.h"
#include "support/PostgresTestDatabase.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace erpdb::teste;

namespace {

class EsquemaPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        m_conexao = std::make_unique<engine::PostgresConnection>(
            m_servidor.uri(QString::fromUtf16(erpdb::usuarioTeste)), true);
        erpdb::criarEsquema(*m_conexao);
    }
    engine::Variant valor(const QString& comando) {
        return erpdb::sql::executar(*m_conexao, comando).rows.at(0).at(0);
    }

    PostgresTestDatabase m_servidor;
    std::unique_ptr<engine::PostgresConnection> m_conexao;
};

// The session's scratch list (orvex.clausula_in) belongs to the server routines, which the
// stand-in does not have on PostgreSQL yet.
TEST_F(EsquemaPostgres, CriaAsTabelasEVisoesDoEsquema) {
    for (const char* objeto : objetosDoEsquema()) {
        if (QLatin1String(objeto) == QLatin1String("orvex.clausula_in"))
            continue;
        SCOPED_TRACE(objeto);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from ") + QString::fromLatin1(objeto))
                      .toInteger(),
                  0);
    }
}

TEST_F(EsquemaPostgres, SequenciasComecamEmUmEAvancam) {
    for (const char* sequencia : {"ORVEX_PCP.SQ_NUMERO_CAIXA", "orvex_pcp.sq_producao_automatica",
                                  "ORVEX_PCP.SQ_LOTE_ENTRADA", "ORVEX_PCP.SQ_LOTE_SEPARACAO"}) {
        SCOPED_TRACE(sequencia);
        const QString comando =
            QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(sequencia));
        EXPECT_EQ(valor(comando).toInteger(), 1);
        EXPECT_EQ(valor(comando).toInteger(), 2);
    }
}

TEST_F(EsquemaPostgres, CriarDuasVezesFalhaSemDeixarNada) {
    EXPECT_THROW(erpdb::criarEsquema(*m_conexao), engine::Error);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.linha_producao")).toInteger(),
              0);
}

}  // namespace
