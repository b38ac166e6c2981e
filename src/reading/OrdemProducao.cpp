/*
 * Finds the production order and item for a box's product code and loads the item's limits, dates,
 * lot data, tare and piece-control flag into the box. CarregarItemOrdemProducao is the entry
 * point. BuscarOrdemProducao picks the order through a default query, then a priority query, and
 * fills the IN-clause list under kChaveListaOrdens before m_ordemProducao is opened. The product
 * details, the item situation and the dates follow. The member queries stay open after a call;
 * VerificaQuantidadeProduzida and ObterLayoutEtiqueta read the m_detalhesProduto row that the last
 * load left, so they belong after it. Checks report through caixa.vERRO, and bad order ids and
 * database failures raise.
 */
#include "OrdemProducao.h"
#include "Peso.h"
#include "host/BancoDados.h"

#include "ConsultasLeitura.h"
#include "console/CatalogoErros.h"
#include "console/ConsultaParametros.h"
#include "devices/Texto.h"
#include "engine/Errors.h"
#include "engine/ValorCampo.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <QLoggingCategory>
#include <exception>

namespace reading {
namespace {

using engine::FieldValueOrNull;

Q_LOGGING_CATEGORY(lcOrdemProducao, "station.reading.order")

constexpr int kChaveListaOrdens = 9;
QString kReprocesso() {
    return QStringLiteral("RE");
}
QString kTransformacao() {
    return QStringLiteral("T");
}

// The order id of a candidate row (the searches give it formatted "000000000"); Null when
// the row names none.
engine::Variant idOrdemCandidata(const engine::Query& candidatas) {
    // A Null id passes through, so preencherListaOrdens skips that row.
    const engine::Variant id = FieldValueOrNull(candidatas, "ID_TABELA_PCP");
    if (id.isNull()) {
        return id;
    }
    bool numero = false;
    // The text goes through devices::Aparar before parsing, so a zero-padded id such as 000001234
    // parses as 1234.
    const double valor = devices::Aparar(id.toText()).toDouble(&numero);
    // A non-numeric id raises a ConversionError instead of being skipped, which ends the whole
    // order search.
    if (!numero) {
        throw engine::ConversionError(
            QStringLiteral("'%1' is not a valid order id").arg(id.toText()));
    }
    return engine::Variant(valor);
}

engine::Variant dataOuNulo(const engine::Variant& valor) {
    // Null stays Null; any other value becomes a date-time Variant.
    return valor.isNull() ? valor : engine::Variant::dateTime(valor.toDateTime());
}

}  // namespace

// Builds the SQL of every member query once; parameters are set for each box.
OrdemProducao::OrdemProducao(const ContextoLinha& contexto, const engine::Query& Q_LinhaProducao)
    : m_contexto(contexto), m_linhaProducao(Q_LinhaProducao) {
    montarQ_OrdemProducaoDefault(m_ordemProducaoDefault);
    montarQ_Prioridade_OP(m_prioridadeOp);
    montarQ_OrdemProducao(m_ordemProducao);
    montarQ_DetalhesProduto(m_detalhesProduto);
    montarQ_Layout_Ordem(m_layoutOrdem);
    montarQ_Layout(m_layout);
    console::montarQ_Parametros(m_parametros);
}

void OrdemProducao::CarregarItemOrdemProducao(DadosCaixa& caixa, const QString& codigoProduto) {
    // An empty code or "0" means no product was read: the box is left as it is, vERRO included.
    if (codigoProduto.isEmpty() || codigoProduto == QLatin1String("0")) {
        return;
    }
    BuscarOrdemProducao(caixa, codigoProduto);

    // The previous details are closed first, so a box without an order keeps no item row from an
    // earlier box.
    m_detalhesProduto.Close();
    m_ordemProducao.First();
    const engine::Variant ordem = FieldValueOrNull(m_ordemProducao, "ID_TABELA_PCP");
    // An order id of 0 ends the load with ERROR_0006.
    if (ordem.toFloat() == 0) {
        m_detalhesProduto.ParamByName("ORDEM_PRODUCAO").setAsFloat(0);
        caixa.vERRO = console::ERROR_0006();
        return;
    }
    caixa.numero_op = ordem.toText();
    // A found order clears any earlier error of the box.
    caixa.vERRO.clear();
    abrirDetalhes(caixa, ordem, FieldValueOrNull(m_ordemProducao, "ID_ITEM_TABELA_PCP"),
                  codigoProduto);
    // A product that is not of the box's origin has no limits of its own: the box is never
    // checked against the previous box's or stored without its product.
    if (m_detalhesProduto.Eof()) {
        caixa.vERRO = console::ERROR_0006();
        return;
    }

    engine::Query situacao{host::kBancoDados};
    montarSituacaoItem(situacao);
    situacao.ParamByName("id_item_tabela_pcp")
        .setAsInteger(FieldValueOrNull(m_detalhesProduto, "ID_ITEM_TABELA_PCP").toInteger());
    situacao.Open();
    // An item whose situation is C is refused with ERROR_0016, and the box keeps its previous
    // process id.
    if (FieldValueOrNull(situacao, "SITUACAO").toText() == QLatin1String("C")) {
        caixa.vERRO = console::ERROR_0016();
        return;
    }
    caixa.vIdProcesso = FieldValueOrNull(situacao, "ID_PROCESSO").toFloat();

    caixa.idiomaPadrao = FieldValueOrNull(m_detalhesProduto, "ID_IDIOMA").toFloat();
    caixa.FSequencialProduto = FieldValueOrNull(m_detalhesProduto, "SEQUENCIAL_PRODUTO").toText();
    // The details come first, because CalcularTara and the piece check read the m_detalhesProduto
    // and m_ordemProducao rows opened above.
    carregarDetalhes(caixa);
    m_tara.CalcularTara(caixa, m_parametros, m_detalhesProduto, m_ordemProducao);
    verificarControlePecas(caixa);
}

void OrdemProducao::carregarDetalhes(DadosCaixa& caixa) {
    const engine::Query& detalhes = m_detalhesProduto;
    // Lot data is taken from the product only outside reprocessing (RE) and transformation (T),
    // and only when the product names a lot parameter; otherwise the box keeps its earlier values.
    if (caixa.Operacao != kReprocesso() && caixa.v_origem != kTransformacao() &&
        !FieldValueOrNull(detalhes, "ID_PARAMETRO_LOTE").isNull()) {
        caixa.parametro_lote = FieldValueOrNull(detalhes, "ID_PARAMETRO_LOTE").toFloat();
        caixa.operacao_lote = FieldValueOrNull(detalhes, "OPERACAO_LOTE").toText();
        caixa.numero_lote = FieldValueOrNull(detalhes, "NUMERO_LOTE").toText();
    }

    const double limiteMaximo = FieldValueOrNull(detalhes, "LIMITE_MAXIMO_PESO").toFloat();
    const double limiteMinimo = FieldValueOrNull(detalhes, "LIMITE_MINIMO_PESO").toFloat();
    const double pesoBruto = FieldValueOrNull(detalhes, "PESO_BRUTO").toFloat();
    // Without configured limits the gross weight sets them: a gross weight of 10.0 gives a maximum
    // of 17.0 and a minimum of 7.0.
    caixa.peso_maximo = ArredondarPeso(limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7);
    caixa.peso_minimo = ArredondarPeso(limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7);
    caixa.peca_minima = FieldValueOrNull(detalhes, "QTD_MINIMA_PECAS").toFloat();
    caixa.peca_maxima = FieldValueOrNull(detalhes, "QTD_MAXIMA_PECAS").toFloat();

    DefinirDatasProducao(caixa, m_parametros, detalhes, host::DataHoraServidor());

    const double diasValidade = FieldValueOrNull(detalhes, "DIAS_VALIDADE").toFloat();
    const engine::Variant dataValidade = FieldValueOrNull(detalhes, "DATA_VALIDADE");
    // Reprocessing or transformation counts DIAS_VALIDADE from p_data. Otherwise a fixed
    // DATA_VALIDADE wins, then positive days counted from p_data, then the product table's days
    // counted from data_producao.
    if (caixa.Operacao == kReprocesso() || caixa.Origem == kTransformacao()) {
        caixa.data_Validade = engine::Variant::dateTime(caixa.p_data + diasValidade);
    } else if (!dataValidade.isNull()) {
        caixa.data_Validade = dataOuNulo(dataValidade);
    } else if (diasValidade > 0) {
        caixa.data_Validade = engine::Variant::dateTime(caixa.p_data + diasValidade);
    } else {
        const engine::Variant diasProduto =
            host::BuscarValor("ORVEX_VEN.PRODUTO", "DIAS_VALIDADE", "CODIGO_PRODUTO", {},
                              FieldValueOrNull(detalhes, "CODIGO_PRODUTO"));
        caixa.data_Validade =
            engine::Variant::dateTime(caixa.data_producao.toDateTime() + diasProduto.toFloat());
    }
    caixa.sexo = FieldValueOrNull(detalhes, "SEXO").toText();
}

void OrdemProducao::verificarControlePecas(DadosCaixa& caixa) const {
    // Cleared first, so an operation other than P, or a failed lookup, leaves piece control off.
    caixa.utilizaControlePC = false;
    if (FieldValueOrNull(m_ordemProducao, "OPERACAO").toText() != QLatin1String("P")) {
        return;
    }
    // Piece control is an extra check: when its destination cannot be read, the box goes on
    // without it, and the reason goes to the log.
    try {
        const engine::Variant ordemVenda = FieldValueOrNull(m_detalhesProduto, "ID_ORDEM_VENDA");
        engine::Query destino{host::kBancoDados};
        // The destination query is built with or without the sale order filter, depending on
        // whether the item names a sale order.
        montarDestinoAbate(destino, !ordemVenda.isNull());
        if (!ordemVenda.isNull()) {
            destino.ParamByName("ID_ORDEM_VENDA").setValue(ordemVenda);
        }
        destino.Open();
        caixa.utilizaControlePC =
            FieldValueOrNull(destino, "UTILIZA_CONTROLE_PECA").toInteger() == 1 &&
            FieldValueOrNull(m_linhaProducao, "DESATIVAR_CONTROLE_PC_PRODUZ").toInteger() == 0;
    } catch (const std::exception& falha) {
        qCWarning(lcOrdemProducao) << "piece control left off:" << falha.what();
    }
}

void OrdemProducao::BuscarOrdemProducao(DadosCaixa& caixa, const QString& codigoProduto) {
    // Reprocessing does no search, and the caller then reads m_ordemProducao as it stands.
    if (caixa.Operacao == kReprocesso()) {
        return;
    }
    m_prioridadeOp.Close();
    m_ordemProducaoDefault.Close();
    m_ordemProducaoDefault.ParamByName("codigo_empresa").setAsFloat(m_contexto.codigoEmpresa);
    // The product code is used only when both the box's code and the given code are non-empty;
    // otherwise "0" is matched.
    m_ordemProducaoDefault.ParamByName("codigo_produto")
        .setAsString(!caixa.FCodigoProduto.isEmpty() && !codigoProduto.isEmpty()
                         ? codigoProduto
                         : QStringLiteral("0"));
    m_ordemProducaoDefault.ParamByName("id_linha_producao").setAsFloat(caixa.vLinhaProducao);
    m_ordemProducaoDefault.ParamByName("id_processo").setAsFloat(m_contexto.idProcesso);

    abrirParametros();
    // The production day depends on the company parameters opened just above, so abrirParametros
    // must run first.
    m_ordemProducaoDefault.ParamByName("data").setAsDateTime(
        DiaProducao(m_parametros, host::DataHoraServidor()));
    m_ordemProducaoDefault.Open();

    // The default order is used unless none is found or the operation is I. Otherwise the priority
    // query is tried, and BuscarOrdemPrioritaria after it.
    if (!FieldValueOrNull(m_ordemProducaoDefault, "ID_TABELA_PCP").isNull() &&
        caixa.Operacao != QLatin1String("I")) {
        caixa.generica = FieldValueOrNull(m_ordemProducaoDefault, "GENERICA").toFloat();
        preencherListaOrdens(m_ordemProducaoDefault);
    } else {
        m_prioridadeOp.ParamByName("codigo_produto").setAsString(caixa.FCodigoProduto);
        m_prioridadeOp.ParamByName("id_linha_producao").setAsFloat(caixa.vLinhaProducao);
        m_prioridadeOp.ParamByName("id_processo").setAsFloat(m_contexto.idProcesso);
        m_prioridadeOp.Open();
        if (!FieldValueOrNull(m_prioridadeOp, "ID_TABELA_PCP").isNull()) {
            caixa.generica = FieldValueOrNull(m_prioridadeOp, "GENERICA").toFloat();
        } else {
            BuscarOrdemPrioritaria(caixa);
        }
        // The list is filled from whatever m_prioridadeOp holds after the retry, which may be no
        // row at all.
        preencherListaOrdens(m_prioridadeOp);
    }

    m_ordemProducao.ParamByName("CODIGO_PRODUTO").setAsString(caixa.FCodigoProduto);
    m_ordemProducao.Open();
    m_ordemProducao.First();
    if (FieldValueOrNull(m_ordemProducao, "ID_TABELA_PCP").toFloat() == 0) {
        caixa.vERRO = console::ERROR_0006();
    }
}

// Retries the priority search with the code passed through Aparar; when an order is found, it
// opens the item details for it.
void OrdemProducao::BuscarOrdemPrioritaria(DadosCaixa& caixa) {
    const QString codigo = devices::Aparar(caixa.FCodigoProduto);
    m_prioridadeOp.Close();
    m_prioridadeOp.ParamByName("codigo_produto").setAsString(codigo);
    m_prioridadeOp.ParamByName("id_linha_producao").setAsFloat(caixa.vLinhaProducao);
    m_prioridadeOp.ParamByName("id_processo").setAsFloat(m_contexto.idProcesso);
    m_prioridadeOp.Open();
    if (FieldValueOrNull(m_prioridadeOp, "ID_TABELA_PCP").isNull()) {
        return;
    }
    caixa.generica = FieldValueOrNull(m_prioridadeOp, "GENERICA").toFloat();
    m_detalhesProduto.Close();
    abrirDetalhes(caixa, FieldValueOrNull(m_ordemProducao, "ID_TABELA_PCP"),
                  FieldValueOrNull(m_prioridadeOp, "ID_ITEM_TABELA_PCP"), codigo);
}

void OrdemProducao::abrirParametros() {
    m_parametros.Close();
    m_parametros.ParamByName("codigo_empresa").setAsFloat(m_contexto.codigoEmpresa);
    m_parametros.Open();
}

// Rebuilds the IN list from every candidate row that has an id, then rewinds so the caller reads
// the first row.
void OrdemProducao::preencherListaOrdens(engine::Query& candidatas) {
    host::LimparClausulaIn(kChaveListaOrdens);
    for (candidatas.First(); !candidatas.Eof(); candidatas.Next()) {
        const engine::Variant id = idOrdemCandidata(candidatas);
        if (!id.isNull()) {
            host::InserirClausulaIn(kChaveListaOrdens, id);
        }
    }
    candidatas.First();
}

void OrdemProducao::abrirDetalhes(const DadosCaixa& caixa, const engine::Variant& ordem,
                                  const engine::Variant& item, const QString& codigoProduto) {
    m_detalhesProduto.ParamByName("ORDEM_PRODUCAO").setValue(ordem);
    m_detalhesProduto.ParamByName("ID_ITEM_TABELA_PCP").setValue(item);
    m_detalhesProduto.ParamByName("CODIGO_PRODUTO").setAsString(codigoProduto);
    m_detalhesProduto.ParamByName("ORIGEM").setAsString(caixa.Origem);
    m_detalhesProduto.Open();
}

// Marks the item concluded once its produced quantity reaches the quantity to produce. The query
// counts in units when the measure type is U.
void OrdemProducao::VerificaQuantidadeProduzida() {
    const bool emUnidades =
        FieldValueOrNull(m_detalhesProduto, "TIPO_UNIDADE_MEDIDA").toText() == QLatin1String("U");
    const engine::Variant item = FieldValueOrNull(m_detalhesProduto, "ID_ITEM_TABELA_PCP");
    engine::Query quantidade{host::kBancoDados};
    montarQuantidadeProduzida(quantidade, emUnidades);
    quantidade.ParamByName("id_item_tabela_pcp").setValue(item);
    quantidade.ParamByName("codigo_produto")
        .setValue(FieldValueOrNull(m_detalhesProduto, "CODIGO_PRODUTO"));
    quantidade.Open();
    if (quantidade.Eof()) {
        return;
    }
    const double produzir =
        ArredondarPeso(FieldValueOrNull(quantidade, "QUANTIDADE_PRODUZIR").toFloat());
    const double produzida =
        ArredondarPeso(FieldValueOrNull(quantidade, "QUANTIDADE_PRODUZIDA").toFloat());
    // To produce 1000.0 with 999.9 produced returns here; with 1000.0 produced the item is
    // concluded.
    if (produzir > produzida) {
        return;
    }
    engine::Query conclui{host::kBancoDados};
    montarConcluirItem(conclui);
    conclui.ParamByName("id_item_tabela_pcp").setValue(item);
    conclui.ParamByName("sequencial_produto")
        .setValue(FieldValueOrNull(m_detalhesProduto, "SEQUENCIAL_PRODUTO"));
    conclui.ExecSQL();
}

// Returns the label layout id: an order-specific layout first (not in reprocessing), else the
// product's active layout, else 0.
double OrdemProducao::ObterLayoutEtiqueta(const DadosCaixa& caixa) {
    m_layoutOrdem.Close();
    m_layout.Close();
    const engine::Variant codigoProduto = FieldValueOrNull(m_detalhesProduto, "CODIGO_PRODUTO");
    if (caixa.Operacao != kReprocesso()) {
        // An RP operation asks for the reprocessing layout only when the company parameter last
        // opened by abrirParametros enables it.
        const bool reprocesso =
            FieldValueOrNull(m_parametros, "INFORMAR_LAYOUT_REPROCESSO").toInteger() == 1 &&
            caixa.Operacao == QLatin1String("RP");
        m_layoutOrdem.ParamByName("layout_reprocesso")
            .setAsString(reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        m_layoutOrdem.ParamByName("codigo_produto").setValue(codigoProduto);
        m_layoutOrdem.ParamByName("id_tabela_pcp")
            .setValue(FieldValueOrNull(m_detalhesProduto, "ID_TABELA_PCP"));
        m_layoutOrdem.Open();
        if (!m_layoutOrdem.Eof()) {
            return FieldValueOrNull(m_layoutOrdem, "ID_LAYOUT_EXP").toFloat();
        }
    }
    m_layout.ParamByName("CODIGO_PRODUTO").setValue(codigoProduto);
    m_layout.Open();
    // An inactive layout is no layout: the label job takes its missing-layout path.
    if (m_layout.Eof() || FieldValueOrNull(m_layout, "ATIVO").toInteger() == 0) {
        return 0;
    }
    return FieldValueOrNull(m_layout, "ID_LAYOUT_EXP").toFloat();
}

}  // namespace reading
