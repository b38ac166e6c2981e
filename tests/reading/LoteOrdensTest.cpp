// Two export orders of one destination whose lots are not kept per order: their boxes share
// the day's lot, one position after the other, and a box of the second order does not take
// the other order's boxes for a pause.
#include "LoteSeparacaoFixture.h"
#include "erpdb/Consulta.h"

using erpdb::teste::executar;
using erpdb::teste::valor;

namespace {

// Adds order 1095 to the fixture's order 1005 on destination 2. Lot collection and per-order lots
// are switched off, so both orders book into whatever lot the destination has open.
class LoteOrdensTest : public LoteSeparacaoFixture {
protected:
    // Runs after the fixture's constructor, so order 1005, its item and its 40 pre-labels already
    // exist when order 1095 is copied from them.
    LoteOrdensTest() {
        executar(
            QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0,\n"
                           "    controle_lote_por_op = 0 WHERE id_destino_abate = 2"));
        // Order 1095: a copy of 1005 (same sales order, product and day) with its own
        // pre-labels 4100041 to 4100043.
        executar(QStringLiteral(
            "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,\n"
            "    descricao, situacao, data_programacao, prioridade, operacao, id_ordem_venda,\n"
            "    data_criacao)\n"
            "SELECT 1095, codigo_empresa, id_linha_producao, 'OUTRA', situacao,\n"
            "       data_programacao, prioridade, operacao, id_ordem_venda, data_criacao\n"
            "  FROM orvex_pcp.tabela_pcp WHERE id_tabela_pcp = 1005"));
        // Item 10951 copies item 10051 column by column, including the unit 'P' the fixture set,
        // so the second order asks for the same product and quantity.
        executar(QStringLiteral(
            "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,\n"
            "    sequencial_produto, situacao, prioridade_producao, unidade,\n"
            "    quantidade_produzir, quantidade_produzida, id_ordem_venda, sexo, id_idioma,\n"
            "    qtd_minima_pecas, qtd_maxima_pecas, tara_ordem_producao)\n"
            "SELECT 10951, 1095, sequencial_produto, situacao, prioridade_producao, unidade,\n"
            "       quantidade_produzir, quantidade_produzida, id_ordem_venda, sexo, id_idioma,\n"
            "       qtd_minima_pecas, qtd_maxima_pecas, tara_ordem_producao\n"
            "  FROM orvex_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 10051"));
        for (int i = 0; i < 3; ++i) {
            executar(QStringLiteral("INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta,\n"
                                    "    id_linha_producao, sequencial_produto, id_tabela_pcp,\n"
                                    "    amostra) VALUES (:id, 4, 106, 1095, 'N')"),
                     {{"id", kOutraOrdem + i}});
        }
    }
    // Works like the fixture's pesar, but marks the box as order 1095 before booking it. The
    // caller reads the error, lot and position from the returned copy.
    reading::DadosCaixa pesarDaOutraOrdem(double preEtiqueta, double peso) {
        reading::DadosCaixa nova = caixa(preEtiqueta, peso);
        nova.numero_op = QStringLiteral("1095");
        lote.AcumularLoteSeparacao(nova, semDetalhes);
        return nova;
    }

    // 4100001 + 40 = 4100041, the first id after the fixture's pre-labels, so the two orders'
    // pre-labels never clash.
    static constexpr double kOutraOrdem = kPrimeiraPreEtiqueta + kPreEtiquetas;
};

TEST_F(LoteOrdensTest, BoxesOfTwoOrdersShareTheLotOnePositionAfterTheOther) {
    const reading::DadosCaixa a = pesar(kPrimeiraPreEtiqueta, 20);
    // Each step is one minute, far inside the destination's pause, so no box opens a new lot
    // because of time.
    congelar(14 * 60 + 31);
    const reading::DadosCaixa b = pesarDaOutraOrdem(kOutraOrdem, 21);
    congelar(14 * 60 + 32);
    const reading::DadosCaixa c = pesar(kPrimeiraPreEtiqueta + 1, 22);
    const reading::DadosCaixa d = pesarDaOutraOrdem(kOutraOrdem + 1, 23);
    // The ASSERT stops the test at the first box with an error and prints its text, instead of
    // reporting a chain of lot mismatches.
    for (const reading::DadosCaixa* caixa : {&a, &b, &c, &d}) {
        ASSERT_TRUE(caixa->vERRO.isEmpty()) << caixa->vERRO.toStdString();
        EXPECT_EQ(caixa->idLote, a.idLote);
    }
    // Positions run 2, 3, 4 across both orders: the lot numbers its boxes in booking order,
    // whichever order they belong to.
    EXPECT_EQ(b.sequencia, 2);
    EXPECT_EQ(c.sequencia, 3);
    EXPECT_EQ(d.sequencia, 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM orvex_pcp.lote_separacao")).toInteger(),
              1);
    // 20 + 21 + 22 + 23 = 86, so the single lot carries the weight of every box from both orders.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT peso_produzido FROM orvex_pcp.lote_separacao")).toFloat(), 86);
}

}  // namespace
