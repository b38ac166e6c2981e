/*
 * Tests the queries that line-sim uses on the demo plant database: the pending boxes of a line,
 * the weight and piece count made up for each box, the special boxes, and a line's settings. Each
 * test gets a BancoTeste with the demo content through the fixture. The helpers insert rows with
 * executar, and the query functions read whatever the test has changed. The expectations rely on
 * the demo's own line numbers and pre-label ids.
 */
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"
#include "peers/DadosLinha.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace linesim {
namespace {

using erpdb::teste::BancoTeste;
using erpdb::teste::executar;

// Keeps the order the query returned, so each comparison also checks the ordering by id.
std::vector<qint64> ids(const std::vector<Caixa>& caixas) {
    std::vector<qint64> lidos;
    for (const Caixa& caixa : caixas) {
        lidos.push_back(caixa.idPreEtiqueta);
    }
    return lidos;
}

// A success row (a stock entry booked) for the pre-label, as the cycle writes it.
void produzir(qint64 idPreEtiqueta, qint64 idLinha) {
    // Books a stock entry in the row's message and takes the highest existing lot, so the demo
    // must hold at least one lot for the insert to have one.
    executar(QStringLiteral(
                 "INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, "
                 "    id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_criacao, "
                 "    usuario_criacao, string_plc, mensagem_erro) "
                 "VALUES (orvex_pcp.sq_producao_automatica.NEXTVAL, :LINHA, :PRE, "
                 "        (SELECT MAX(id_lote_entrada) FROM orvex_pcp.lote_entrada), SYSDATE, "
                 "        USER, 'x', 'Gerado Lote Entrada')"),
             {{"LINHA", engine::Variant(idLinha)}, {"PRE", engine::Variant(idPreEtiqueta)}});
}

// A plain pre-label, not a sample ('N'), with a fixed product sequence and table for the given
// line.
void novaPreEtiqueta(qint64 id, const char* idAlfa, qint64 idLinha) {
    executar(QStringLiteral("INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, "
                            "    id_linha_producao, sequencial_produto, id_tabela_pcp, amostra, "
                            "    data_criacao) "
                            "VALUES (:ID, :ALFA, :LINHA, 101, 1001, 'N', SYSDATE)"),
             {{"ID", engine::Variant(id)},
              {"ALFA", engine::Variant(QString::fromLatin1(idAlfa))},
              {"LINHA", engine::Variant(idLinha)}});
}

class DadosLinha : public ::testing::Test {
protected:
    // Lives for the whole test, so every query and insert in a test goes to this demo database.
    BancoTeste m_banco{BancoTeste::Conteudo::PlantaDemo};
};

// A row that failed (an error) or that an earlier version left without a stock entry does
// not make the box produced; a booked stock entry does.
TEST_F(DadosLinha, PendentesSaoAsPreEtiquetasSemLinhaDeSucesso) {
    EXPECT_EQ(ids(caixasPendentes(1)),
              (std::vector<qint64>{1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000103}));
    produzir(1000002, 1);
    novaPreEtiqueta(1000200, "A000200", 1);
    // After the booked entry, 1000002 leaves the list and the new 1000200 joins it at the end, in
    // id order.
    EXPECT_EQ(ids(caixasPendentes(1)),
              (std::vector<qint64>{1000001, 1000003, 1000004, 1000005, 1000006, 1000103, 1000200}));
    // The second argument caps the count: 2 keeps only the two lowest pending ids.
    EXPECT_EQ(ids(caixasPendentes(1, 2)), (std::vector<qint64>{1000001, 1000003}));
    EXPECT_EQ(ids(caixasPendentes(6)), (std::vector<qint64>{6000001}));
    // The sample on line 04 that nobody collected is not a box to weigh.
    for (const Caixa& caixa : caixasPendentes(4)) {
        EXPECT_NE(caixa.idPreEtiqueta, 4000007);
    }
}

TEST_F(DadosLinha, PesoBrutoComRuidoEPecasNaFaixaDoItem) {
    // Narrows item 10011 to 8 to 12 pieces; the check below expects that narrow range only for
    // product 100101.
    executar(
        QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp "
                       "   SET qtd_minima_pecas = 8, qtd_maxima_pecas = 12 "
                       " WHERE id_item_tabela_pcp = 10011"));
    for (const Caixa& caixa : caixasPendentes(1)) {
        SCOPED_TRACE(caixa.idPreEtiqueta);
        // The alphanumeric id is "A" plus the id's last six digits, zero-padded: 1000003 gives
        // "A000003".
        EXPECT_EQ(caixa.idAlfa, QStringLiteral("A%1").arg(caixa.idPreEtiqueta % 1000000, 6, 10,
                                                          QLatin1Char('0')));
        // Products 101, 102, 103 weigh 12, 20 and 10.45 kg gross.
        const double bruto = caixa.codigoProduto == QLatin1String("100101")   ? 12
                             : caixa.codigoProduto == QLatin1String("100102") ? 20
                                                                              : 10.45;
        // The noise stays within 2% of the gross weight: for 20 kg, anything from 19.6 to 20.4
        // passes.
        EXPECT_NEAR(caixa.pesoKg, bruto, bruto * 0.02 + 1e-9);
        if (caixa.codigoProduto == QLatin1String("100101")) {
            EXPECT_GE(caixa.pecas, 8);
            EXPECT_LE(caixa.pecas, 12);
        } else {
            // Other products only have to fall within 1 to 40 pieces.
            EXPECT_GE(caixa.pecas, 1);
            EXPECT_LE(caixa.pecas, 40);
        }
    }
}

TEST_F(DadosLinha, CaixasDosCasosEspeciais) {
    const std::optional<Caixa> produzida = caixaProduzida(1);
    ASSERT_TRUE(produzida);
    EXPECT_EQ(produzida->idPreEtiqueta, 1000101);
    EXPECT_FALSE(caixaProduzida(3));

    const std::optional<Caixa> inativa = caixaDeLinhaInativa();
    ASSERT_TRUE(inativa);
    EXPECT_EQ(inativa->idAlfa, QStringLiteral("F000001"));
}

TEST_F(DadosLinha, Linha) {
    const std::optional<LinhaProducao> aplipack = lerLinha(1);
    ASSERT_TRUE(aplipack);
    EXPECT_EQ(aplipack->fornecedor, QStringLiteral("Aplipack"));
    EXPECT_EQ(aplipack->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(aplipack->porta, 9201);
    EXPECT_EQ(aplipack->timeoutPesagemMs, 7000);
    EXPECT_TRUE(aplipack->ativa);
    EXPECT_FALSE(lerLinha(6)->ativa);
    EXPECT_TRUE(lerLinha(4)->fornecedor.isEmpty());
    EXPECT_FALSE(lerLinha(99));
}

}  // namespace
}  // namespace linesim
