/*
 * Reads a production line's record and its boxes from the database through engine::Query on
 * host::kBancoDados. Every box query shares the kColunasCaixa column list, and kProduzida either
 * leaves out the pre-labels that have a stock entry or requires one. caixaDaLinha turns each row
 * into a Caixa with a randomized weight and piece count, and primeira keeps only the first row of
 * an ordered result.
 */
#include "DadosLinha.h"
#include "host/BancoDados.h"

#include "engine/Query.h"

#include <QRandomGenerator>

namespace linesim {
namespace {

// Used when the product has no gross weight and no net weight, which makes the NVL expression
// null.
constexpr double kPesoSemCadastroKg = 10;

// Every box query selects the same columns, so one reader turns a row into a box.
const QString kColunasCaixa = QStringLiteral(
    "SELECT pe.id_pre_etiqueta, pe.id_alfa, p.codigo_produto, "
    "       NVL(p.peso_bruto, p.peso_liquido + NVL(p.tara_producao, 0)) peso_bruto, "
    "       (SELECT MIN(i.qtd_minima_pecas) FROM orvex_pcp.item_tabela_pcp i "
    "         WHERE i.id_tabela_pcp = pe.id_tabela_pcp "
    "           AND i.sequencial_produto = pe.sequencial_produto) pecas_minimo, "
    "       (SELECT MAX(i.qtd_maxima_pecas) FROM orvex_pcp.item_tabela_pcp i "
    "         WHERE i.id_tabela_pcp = pe.id_tabela_pcp "
    "           AND i.sequencial_produto = pe.sequencial_produto) pecas_maximo "
    "  FROM orvex_pcp.pre_etiqueta pe "
    "  JOIN orvex_ven.produto p ON p.sequencial_produto = pe.sequencial_produto ");

// A condition meant to follow AND or AND NOT. A producao_automatica row counts only when it has
// id_lote_entrada, so rows without a stock entry leave the pre-label pending.
const QString kProduzida = QStringLiteral(
    "EXISTS (SELECT 1 FROM orvex_pcp.producao_automatica pa "
    "         WHERE pa.id_pre_etiqueta = pe.id_pre_etiqueta "
    "           AND pa.id_lote_entrada IS NOT NULL)");

Caixa caixaDaLinha(const engine::Query& consulta) {
    QRandomGenerator& acaso = *QRandomGenerator::global();
    Caixa caixa;
    caixa.idPreEtiqueta = consulta.FieldByName(QStringLiteral("id_pre_etiqueta")).asInteger();
    caixa.idAlfa = consulta.FieldByName(QStringLiteral("id_alfa")).asString();
    caixa.codigoProduto = consulta.FieldByName(QStringLiteral("codigo_produto")).asString();

    const engine::Field bruto = consulta.FieldByName(QStringLiteral("peso_bruto"));
    const double peso = bruto.isNull() ? kPesoSemCadastroKg : bruto.asFloat();
    // generateDouble lies in [0, 1), so the factor lies in [0.98, 1.02). For example, 12 kg
    // becomes a value from 11.76 up to just under 12.24 kg.
    caixa.pesoKg = peso * (1 + (acaso.generateDouble() * 2 - 1) * 0.02);

    const engine::Field minimo = consulta.FieldByName(QStringLiteral("pecas_minimo"));
    const engine::Field maximo = consulta.FieldByName(QStringLiteral("pecas_maximo"));
    // A missing minimum counts as 1 and a missing maximum as 40.
    const int menor = minimo.isNull() ? 1 : int(minimo.asInteger());
    const int maior = maximo.isNull() ? 40 : int(maximo.asInteger());
    // bounded's upper bound is exclusive, so maior + 1 includes maior: a range of 6 to 12 gives
    // 6..12. When maior is not above menor the count is maior: 10 and 8 give 8, and a minimum of
    // 50 with no maximum gives 40.
    caixa.pecas = maior > menor ? acaso.bounded(menor, maior + 1) : maior;
    return caixa;
}

std::vector<Caixa> caixas(engine::Query& consulta) {
    // Reads every row; no rows give an empty vector.
    consulta.Open();
    std::vector<Caixa> lidas;
    for (; !consulta.Eof(); consulta.Next()) {
        lidas.push_back(caixaDaLinha(consulta));
    }
    return lidas;
}

std::optional<Caixa> primeira(engine::Query& consulta) {
    // Every matching row is read and only the first is kept, so the caller's ORDER BY decides
    // which one.
    std::vector<Caixa> lidas = caixas(consulta);
    if (lidas.empty()) {
        return std::nullopt;
    }
    return lidas.front();
}

}  // namespace

std::optional<LinhaProducao> lerLinha(qint64 idLinha) {
    engine::Query consulta{host::kBancoDados};
    consulta.setSql(
        QStringLiteral("SELECT id_linha_producao, codigo_empresa, descricao, ativa, "
                       "       fornecedor_esteira_automat, host_automatizacao, port_automatizacao, "
                       "       timeout_pesagem "
                       "  FROM orvex_pcp.linha_producao WHERE id_linha_producao = :LINHA"));
    consulta.ParamByName(QStringLiteral("LINHA")).setAsInteger(idLinha);
    consulta.Open();
    // An unknown line id gives no record.
    if (consulta.Eof()) {
        return std::nullopt;
    }
    LinhaProducao linha;
    linha.id = idLinha;
    linha.codigoEmpresa = consulta.FieldByName(QStringLiteral("codigo_empresa")).asInteger();
    linha.descricao = consulta.FieldByName(QStringLiteral("descricao")).asString();
    // Any value other than 1 reads as inactive.
    linha.ativa = consulta.FieldByName(QStringLiteral("ativa")).asInteger() == 1;
    linha.fornecedor =
        consulta.FieldByName(QStringLiteral("fornecedor_esteira_automat")).asString();
    linha.host = consulta.FieldByName(QStringLiteral("host_automatizacao")).asString();
    linha.porta = int(consulta.FieldByName(QStringLiteral("port_automatizacao")).asInteger());
    linha.timeoutPesagemMs =
        int(consulta.FieldByName(QStringLiteral("timeout_pesagem")).asInteger());
    return linha;
}

std::vector<Caixa> caixasPendentes(qint64 idLinha, int limite) {
    engine::Query consulta{host::kBancoDados};
    consulta.setSql(kColunasCaixa +
                    QStringLiteral(" WHERE pe.id_linha_producao = :LINHA AND NOT ") + kProduzida +
                    // A sample nobody collected cannot be weighed until it is.
                    QStringLiteral(" AND NOT (NVL(pe.amostra, 'N') = 'S'"
                                   " AND pe.data_coleta_amostra IS NULL)"
                                   " ORDER BY pe.id_pre_etiqueta"));
    consulta.ParamByName(QStringLiteral("LINHA")).setAsInteger(idLinha);
    std::vector<Caixa> pendentes = caixas(consulta);
    // The limit is applied after every row has been read; a limit of 0 or below keeps them all.
    if (limite > 0 && pendentes.size() > std::size_t(limite)) {
        pendentes.resize(std::size_t(limite));
    }
    return pendentes;
}

std::optional<Caixa> caixaProduzida(qint64 idLinha) {
    engine::Query consulta{host::kBancoDados};
    // Ordered by pre-label, so the lowest produced id is the one returned.
    consulta.setSql(kColunasCaixa + QStringLiteral(" WHERE pe.id_linha_producao = :LINHA AND ") +
                    kProduzida + QStringLiteral(" ORDER BY pe.id_pre_etiqueta"));
    consulta.ParamByName(QStringLiteral("LINHA")).setAsInteger(idLinha);
    return primeira(consulta);
}

std::optional<Caixa> caixaDeLinhaInativa() {
    engine::Query consulta{host::kBancoDados};
    consulta.setSql(kColunasCaixa +
                    QStringLiteral(" JOIN orvex_pcp.linha_producao l "
                                   "   ON l.id_linha_producao = pe.id_linha_producao "
                                   " WHERE NVL(l.ativa, 0) <> 1 ORDER BY pe.id_pre_etiqueta"));
    return primeira(consulta);
}

}  // namespace linesim
