/*
 * Books each weighed box into a separation lot of its product and production day.
 * AcumularLoteSeparacao runs the steps in order: the piece check, the destination read into
 * Q_DestinoOP, then, inside one transaction, lerLoteAtual, the optional controlarOrdem,
 * decidirLote (which adds to the current lot or calls abrirLote) and atualizarPreEtiqueta. The
 * steps pass data mostly through the open member queries rather than through arguments:
 * Q_DestinoOP, Q_LoteSeparacao and Q_PreEtiqueta hold the rows that later steps read, so the order
 * of calls matters. Checks report through caixa.vERRO, and a non-empty vERRO after a check stops
 * the booking.
 */
#include "LoteSeparacao.h"

#include "ConsultasLeitura.h"
#include "Peso.h"
#include "console/CatalogoErros.h"
#include "devices/Texto.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/ValorCampo.h"
#include "host/BancoDados.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <cmath>

namespace reading {
namespace {

using engine::FieldValueOrNull;

// Situation code that a new lot is inserted with, and that an updated lot keeps while one more
// average box still fits under its limit.
QString kAberto() {
    return QStringLiteral("A");
}
// Situation code written by decidirLote when one more average box would pass the lot's limit.
QString kFechado() {
    return QStringLiteral("F");
}

}  // namespace

// amostrar rounds both the step and the produced weight with this function, so the two are
// compared on the same whole-number scale.
double ArredondarPasso(double valor) {
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(valor);
}

// Builds the SQL of each query once; every box then reopens them with its own parameters.
LoteSeparacao::LoteSeparacao() {
    montarQ_ValidarEtiqueta(Q_ValidarEtiqueta);
    montarQ_DestinoOP(Q_DestinoOP);
    montarQ_LoteSeparacao(Q_LoteSeparacao);
    montarQ_PreEtiquetaQtdAmostra(Q_PreEtiquetaQtdAmostra);
    montarQ_PreEtiqueta(Q_PreEtiqueta);
    montarQ_BuscaOPAtiva(Q_BuscaOPAtiva);
    montarAtualizaLote(Q_AtualizaLote);
    montarFechaLote(Q_FechaLote);
    montarSequenciaLoteDia(Q_SequenciaLoteDia);
    montarQ_InsereLoteSeparacao(Q_InsereLoteSeparacao);
    montarQ_AlteraPreEtiqueta(Q_AlteraPreEtiqueta);
}

void LoteSeparacao::AcumularLoteSeparacao(DadosCaixa& caixa,
                                          const engine::Query& Q_DetalhesProduto) {
    // A box already rejected by an earlier step is left untouched, and no query is run.
    if (!caixa.vERRO.isEmpty()) {
        return;
    }
    verificarPecas(caixa, Q_DetalhesProduto);
    if (!caixa.vERRO.isEmpty()) {
        return;
    }
    // The order and product select the destination row; its flags (lot separation, lot per order,
    // sampling, stop time) are read by every later step from this open query.
    Q_DestinoOP.ParamByName("id_tabela_pcp").setAsFloat(caixa.numero_op.toDouble());
    Q_DestinoOP.ParamByName("sequencial_produto").setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_DestinoOP.Open();
    // No destination row, or a destination that does not separate lots, ends the step without an
    // error: the box goes on with no lot booked.
    if (Q_DestinoOP.Eof() ||
        FieldValueOrNull(Q_DestinoOP, "UTILIZA_SEPARACAO_LOTE").toFloat() != 1) {
        return;
    }

    // Read, decide and write under the write lock: another station's box of the same
    // product and day waits until this one is booked.
    engine::Transaction transacao(engine::Database::connectionOf(host::kBancoDados));
    lerLoteAtual(caixa);
    // Order control runs only for lots kept per order. When it sets ERROR_0021 or 0022, no lot is
    // booked and the pre-label is not updated, yet the commit below still runs.
    if (FieldValueOrNull(Q_DestinoOP, "CONTROLE_LOTE_POR_OP").toFloat() == 1) {
        controlarOrdem(caixa);
    }
    if (caixa.vERRO.isEmpty()) {
        decidirLote(caixa);
        atualizarPreEtiqueta(caixa);
    }
    // Reached also when order control set an error; an exception from any query leaves this line
    // unreached.
    transacao.commit();
}

// Refuses a box that has more pieces than remain for the order item and product. It is skipped for
// a blank product code or when piece control is off for the box.
void LoteSeparacao::verificarPecas(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto) {
    const QString codigo = devices::Aparar(caixa.FCodigoProduto);
    if (codigo.isEmpty() || !caixa.utilizaControlePC) {
        return;
    }
    Q_ValidarEtiqueta.ParamByName("ID_ITEM_TABELA_PCP")
        .setValue(FieldValueOrNull(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP"));
    Q_ValidarEtiqueta.ParamByName("CODIGO_PRODUTO").setAsString(codigo);
    Q_ValidarEtiqueta.Open();
    // With 12 pieces remaining, a box of 13 pieces gets ERROR_0017; a box of 12 passes.
    if (caixa.pecas > FieldValueOrNull(Q_ValidarEtiqueta, "QUANTIDADE_PC_RESTANTE").toFloat()) {
        caixa.vERRO = console::ERROR_0017();
    }
}

// Opens the current lot of the product and day and that lot's box totals, which controlarOrdem,
// decidirLote and atualizarPreEtiqueta read afterwards.
void LoteSeparacao::lerLoteAtual(DadosCaixa& caixa) {
    Q_LoteSeparacao.ParamByName("data_producao").setValue(caixa.data_producao);
    Q_LoteSeparacao.ParamByName("sequencial_produto")
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    // abrirLote reopens this query with the new lot's id, so the later steps read that lot's row
    // instead.
    Q_LoteSeparacao.ParamByName("id_lote_separacao").setAsFloat(0);
    Q_LoteSeparacao.Open();
    const double loteAtual = FieldValueOrNull(Q_LoteSeparacao, "ID_LOTE_SEPARACAO").toFloat();

    Q_PreEtiquetaQtdAmostra.ParamByName("id_lote_separacao").setAsFloat(loteAtual);
    Q_PreEtiquetaQtdAmostra.Open();
    // Samples already marked in the current lot. Later steps compare this count with the lot's
    // TOTAL_AMOSTRAS to tell whether the lot still lacks samples.
    m_qtdAmostras = FieldValueOrNull(Q_PreEtiquetaQtdAmostra, "QTD_AMOSTRAS").toFloat();

    Q_PreEtiqueta.ParamByName("SEQUENCIAL_PRODUTO").setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_PreEtiqueta.ParamByName("ID_PRE_ETIQUETA").setAsFloat(0);
    // Lots not kept per order take the boxes of every order of the product and day: the
    // lot's last position, weight and time are those of all its boxes.
    const bool lotePorOrdem = FieldValueOrNull(Q_DestinoOP, "CONTROLE_LOTE_POR_OP").toFloat() == 1;
    Q_PreEtiqueta.ParamByName("ID_TABELA_PCP")
        .setAsFloat(lotePorOrdem ? caixa.numero_op.toDouble() : 0);
    Q_PreEtiqueta.ParamByName("DATA_PRODUCAO").setValue(caixa.data_producao);
    // The newest box of the day lies in the newest lot, whose id and sequence are the
    // highest of the day: that lot's boxes are read first, since reading every box of the
    // day would slow each box down as the day goes on. Only when the newest lot has none of
    // them (lots per order, opened by another order) are all of the day's read.
    Q_PreEtiqueta.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(loteAtual);
    Q_PreEtiqueta.Open();
    // The whole day is read only when a current lot exists but none of the matching boxes lies in
    // it.
    if (Q_PreEtiqueta.Eof() && loteAtual != 0) {
        Q_PreEtiqueta.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(0);
        Q_PreEtiqueta.Open();
    }
    // The average is copied into the box because atualizarPreEtiqueta reopens Q_PreEtiqueta for a
    // single pre-label. controlarOrdem, atualizarPreEtiqueta and amostrar use it to project the
    // next box.
    caixa.media = FieldValueOrNull(Q_PreEtiqueta, "MEDIA_PESO_LIQUIDO").toFloat();
}

// Two checks against the order: this box must not push the order past its quantity, and no other
// order of the same destination may still lack weight.
void LoteSeparacao::controlarOrdem(DadosCaixa& caixa) {
    const double ordem = caixa.numero_op.toDouble();
    const double quantidadeProduzir =
        ArredondarPeso(FieldValueOrNull(Q_DestinoOP, "QUANTIDADE_PRODUZIR").toFloat());
    // In an existing lot the limit is the order quantity: 995.0 booked plus a 10.0 box gives
    // 1005.0, which is over 1000.0 and gives ERROR_0021.
    if (FieldValueOrNull(Q_LoteSeparacao, "ID_LOTE_SEPARACAO").toFloat() != 0 &&
        ArredondarPeso(FieldValueOrNull(Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO").toFloat() +
                       caixa.Peso_Gravar) > quantidadeProduzir) {
        caixa.vERRO = console::ERROR_0021();
        return;
    }

    Q_BuscaOPAtiva.ParamByName("sequencial_produto")
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_BuscaOPAtiva.ParamByName("id_linha_producao").setAsFloat(caixa.vLinhaProducao);
    Q_BuscaOPAtiva.ParamByName("id_destino_abate")
        .setValue(FieldValueOrNull(Q_DestinoOP, "ID_DESTINO_ABATE"));
    Q_BuscaOPAtiva.ParamByName("data_producao").setValue(caixa.data_producao);
    Q_BuscaOPAtiva.Open();
    for (Q_BuscaOPAtiva.First(); !Q_BuscaOPAtiva.Eof(); Q_BuscaOPAtiva.Next()) {
        // This is the order's own row: a box heavier than what remains is refused. With RESTANTE
        // 4.0 and a 5.0 box, 4.0 - 5.0 is below 0.
        if (FieldValueOrNull(Q_BuscaOPAtiva, "ID_TABELA_PCP").toFloat() == ordem &&
            ArredondarPeso(FieldValueOrNull(Q_BuscaOPAtiva, "RESTANTE").toFloat() -
                           caixa.Peso_Gravar) < 0) {
            caixa.vERRO = console::ERROR_0021();
            return;
        }
    }
    // Another order of the destination still short of weight must be finished first; the
    // last such order names itself in the text.
    for (Q_BuscaOPAtiva.First(); !Q_BuscaOPAtiva.Eof(); Q_BuscaOPAtiva.Next()) {
        const double restante = FieldValueOrNull(Q_BuscaOPAtiva, "RESTANTE").toFloat();
        const double outraOrdem = FieldValueOrNull(Q_BuscaOPAtiva, "ID_TABELA_PCP").toFloat();
        // With an average of 12.0, an order with RESTANTE 30.0 gives 18.0 > 0 and counts as short;
        // one with RESTANTE 10.0 does not. The loop does not return, so later rows overwrite the
        // text.
        if (ArredondarPeso(restante - caixa.media) > 0 &&
            FieldValueOrNull(Q_BuscaOPAtiva, "PESO_LIQUIDO").toFloat() > 0 && outraOrdem != ordem) {
            caixa.vERRO = console::ERROR_0022_Composto(outraOrdem, restante);
        }
    }
}

// Adds the box to the current lot when it fits and the lot has not stood too long; otherwise
// abrirLote takes it.
void LoteSeparacao::decidirLote(DadosCaixa& caixa) {
    const double loteAtual = FieldValueOrNull(Q_LoteSeparacao, "ID_LOTE_SEPARACAO").toFloat();
    const double limite =
        ArredondarPeso(FieldValueOrNull(Q_LoteSeparacao, "PESO_LIMITE_LOTE").toFloat());
    const double comACaixa = ArredondarPeso(
        FieldValueOrNull(Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO").toFloat() + caixa.Peso_Gravar);
    // Time elapsed since the DATA_CRIACAO of the row read in lerLoteAtual, checked below against
    // the destination's TEMPO_PARADA_LOTE.
    const double decorrido =
        host::DataHoraServidor() - FieldValueOrNull(Q_PreEtiqueta, "DATA_CRIACAO").toFloat();
    // A box that passes the limit still fits while the lot's sample count differs from
    // TOTAL_AMOSTRAS. Example: limit 500.0, booked 495.0 and a box of 8.0 give 503.0 > 500.0, so
    // the box fits only if samples are still missing.
    const bool cabe =
        comACaixa <= limite ||
        m_qtdAmostras != FieldValueOrNull(Q_LoteSeparacao, "TOTAL_AMOSTRAS").toFloat();
    if (cabe && decorrido <= FieldValueOrNull(Q_DestinoOP, "TEMPO_PARADA_LOTE").toFloat()) {
        caixa.idLote = loteAtual;
        // The position after the lot's last booked box.
        caixa.sequencia =
            static_cast<int>(FieldValueOrNull(Q_PreEtiqueta, "ULTIMA_SEQUENCIA").toFloat()) + 1;
        caixa.totalAmostraAuto =
            FieldValueOrNull(Q_PreEtiqueta, "TOTAL_AMOSTRA_AUTOMATICA").toFloat();
        Q_AtualizaLote.ParamByName("PESO_PRODUZIDO")
            .setAsFloat(ArredondarPeso(
                FieldValueOrNull(Q_LoteSeparacao, "PESO_PRODUZIDO").toFloat() + caixa.Peso_Gravar));
        // The lot is marked closed once one more average box would pass its limit. With a limit of
        // 500.0, 492.0 including this box and an average of 10.0, the projection is 502.0, so the
        // code is F.
        Q_AtualizaLote.ParamByName("SITUACAO")
            .setAsString(limite < ArredondarPeso(comACaixa + caixa.media) ? kFechado() : kAberto());
        Q_AtualizaLote.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(loteAtual);
        Q_AtualizaLote.ExecSQL();
        return;
    }
    // A box over the limit with the samples complete, or a box arriving after the stop time,
    // starts a new lot.
    abrirLote(caixa);
}

// Closes the current lot, inserts a new one numbered after the day's lot sequence, and reopens
// Q_LoteSeparacao on it.
void LoteSeparacao::abrirLote(DadosCaixa& caixa) {
    Q_FechaLote.ParamByName("ID_LOTE_SEPARACAO")
        .setAsFloat(FieldValueOrNull(Q_LoteSeparacao, "ID_LOTE_SEPARACAO").toFloat());
    Q_FechaLote.ExecSQL();

    Q_SequenciaLoteDia.ParamByName("DATA_LOTE").setValue(caixa.data_producao);
    Q_SequenciaLoteDia.Open();
    // One more than the value the day's sequence query returns: a returned 3 numbers the new lot
    // 4.
    const double sequenciaLote =
        FieldValueOrNull(Q_SequenciaLoteDia, "SEQUENCIA_LOTE").toFloat() + 1;
    const double id = proximoIdLoteSeparacao();
    const bool controlePorOrdem =
        FieldValueOrNull(Q_DestinoOP, "CONTROLE_LOTE_POR_OP").toFloat() == 1;

    Q_InsereLoteSeparacao.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(id);
    Q_InsereLoteSeparacao.ParamByName("CODIGO_EMPRESA").setAsFloat(caixa.codigoEmpresaPreEtiqueta);
    Q_InsereLoteSeparacao.ParamByName("DATA_LOTE").setValue(caixa.data_producao);
    Q_InsereLoteSeparacao.ParamByName("SEQUENCIAL_PRODUTO")
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_InsereLoteSeparacao.ParamByName("SEQUENCIA_LOTE").setAsFloat(sequenciaLote);
    // A lot kept per order takes the order's full quantity as its limit, which controlarOrdem also
    // checks; otherwise the limit is the destination's maximum lot weight.
    Q_InsereLoteSeparacao.ParamByName("PESO_LIMITE_LOTE")
        .setAsFloat(
            ArredondarPeso(FieldValueOrNull(Q_DestinoOP, controlePorOrdem ? "QUANTIDADE_PRODUZIR"
                                                                          : "QTDE_MAXIMA_KG_LOTE")
                               .toFloat()));
    Q_InsereLoteSeparacao.ParamByName("PESO_PRODUZIDO")
        .setAsFloat(ArredondarPeso(caixa.Peso_Gravar));
    // Samples the lot must collect: the first-box flag, the last-box flag and the count of spread
    // boxes added together, e.g. 1 + 1 + 3 = 5.
    Q_InsereLoteSeparacao.ParamByName("TOTAL_AMOSTRAS")
        .setAsFloat(FieldValueOrNull(Q_DestinoOP, "COLETA_PRIMEIRA_CAIXA_LOTE").toFloat() +
                    FieldValueOrNull(Q_DestinoOP, "COLETA_ULTIMA_CAIXA_LOTE").toFloat() +
                    FieldValueOrNull(Q_DestinoOP, "QTDE_CAIXA_COLETA_LOTE").toFloat());
    Q_InsereLoteSeparacao.ParamByName("SITUACAO").setAsString(kAberto());
    Q_InsereLoteSeparacao.ExecSQL();

    caixa.idLote = id;
    // The box that opens a lot is at position 1, the position amostrar picks for a first-box
    // sample.
    caixa.sequencia = 1;
    caixa.totalAmostraAuto = 0;
    // The new lot has no samples yet; its own count, not the closed lot's, says whether
    // its samples are complete.
    m_qtdAmostras = 0;
    // Reopened by id, so atualizarPreEtiqueta and amostrar read the new lot's limit, total samples
    // and produced weight.
    Q_LoteSeparacao.ParamByName("id_lote_separacao").setAsFloat(id);
    Q_LoteSeparacao.Open();
}

// Writes the box's weight, tare, pieces, lot, position and order onto its pre-label. It also
// decides the sample mark and whether this is the lot's last label.
void LoteSeparacao::atualizarPreEtiqueta(DadosCaixa& caixa) {
    const double preEtiqueta = caixa.idPreEtiqueta.toFloat();
    const double agora = host::DataHoraServidor();
    // This reopens Q_PreEtiqueta for this one pre-label, which drops the lot totals it held;
    // decidirLote must therefore run first.
    Q_PreEtiqueta.ParamByName("SEQUENCIAL_PRODUTO").setAsFloat(0);
    Q_PreEtiqueta.ParamByName("ID_PRE_ETIQUETA").setAsFloat(preEtiqueta);
    Q_PreEtiqueta.ParamByName("ID_TABELA_PCP").setAsFloat(0);
    Q_PreEtiqueta.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(0);
    Q_PreEtiqueta.Open();

    Q_AlteraPreEtiqueta.ParamByName("PESO_LIQUIDO").setAsFloat(ArredondarPeso(caixa.Peso_Gravar));
    Q_AlteraPreEtiqueta.ParamByName("TARA").setAsFloat(ArredondarPeso(caixa.p_tara));
    Q_AlteraPreEtiqueta.ParamByName("PECAS").setAsFloat(caixa.pecas);
    Q_AlteraPreEtiqueta.ParamByName("ID_LOTE_SEPARACAO").setAsFloat(caixa.idLote);
    Q_AlteraPreEtiqueta.ParamByName("DATA_CRIACAO").setAsDateTime(agora);
    Q_AlteraPreEtiqueta.ParamByName("SEQUENCIA_ETIQUETA").setAsInteger(caixa.sequencia);
    Q_AlteraPreEtiqueta.ParamByName("ID_TABELA_PCP").setAsFloat(caixa.numero_op.toDouble());
    // Default mark: not a sample. The mark is changed below when amostrar picks the box.
    Q_AlteraPreEtiqueta.ParamByName("AMOSTRA").setAsString(QStringLiteral("N"));
    // The pre-label keeps its sample marks; Null (a pre-label in no lot of the day) keeps
    // them as they are stored.
    Q_AlteraPreEtiqueta.ParamByName("AMOSTRA_AUTOMATICA")
        .setValue(FieldValueOrNull(Q_PreEtiqueta, "AMOSTRA_AUTOMATICA"));
    Q_AlteraPreEtiqueta.ParamByName("DATA_SEPARACAO_AMOSTRA")
        .setValue(FieldValueOrNull(Q_PreEtiqueta, "DATA_SEPARACAO_AMOSTRA"));
    Q_AlteraPreEtiqueta.ParamByName("USER_SEPARACAO_AMOSTRA")
        .setValue(FieldValueOrNull(Q_PreEtiqueta, "USER_SEPARACAO_AMOSTRA"));

    // amostrar runs only when the destination collects lot samples. A picked box gets ERROR_0020,
    // yet the update below still runs. amostrar itself may set ERROR_0018.
    if (FieldValueOrNull(Q_DestinoOP, "UTILIZA_COLETA_LOTE").toFloat() == 1 && amostrar(caixa)) {
        Q_AlteraPreEtiqueta.ParamByName("AMOSTRA").setAsString(QStringLiteral("S"));
        Q_AlteraPreEtiqueta.ParamByName("AMOSTRA_AUTOMATICA").setAsInteger(1);
        Q_AlteraPreEtiqueta.ParamByName("DATA_SEPARACAO_AMOSTRA").setAsDateTime(agora);
        Q_AlteraPreEtiqueta.ParamByName("USER_SEPARACAO_AMOSTRA").setAsString(host::UsuarioBanco());
        caixa.vERRO = console::ERROR_0020();
    }

    const bool amostrasCompletas =
        m_qtdAmostras == FieldValueOrNull(Q_LoteSeparacao, "TOTAL_AMOSTRAS").toFloat();
    // The last-label flag is also set when one more average box reaches the order quantity:
    // produced 990.0 plus an average of 12.0 gives 1002.0, which is at least 1000.0.
    const bool ordemCompleta =
        ArredondarPeso(FieldValueOrNull(Q_LoteSeparacao, "PESO_PRODUZIDO").toFloat() +
                       caixa.media) >=
        ArredondarPeso(FieldValueOrNull(Q_DestinoOP, "QUANTIDADE_PRODUZIR").toFloat());
    Q_AlteraPreEtiqueta.ParamByName("ULTIMA_ETIQUETA_LOTE")
        .setAsInteger(amostrasCompletas || ordemCompleta ? 1 : 0);
    Q_AlteraPreEtiqueta.ParamByName("ID_PRE_ETIQUETA").setAsFloat(preEtiqueta);
    Q_AlteraPreEtiqueta.ExecSQL();
}

// Whether the box is pulled as a sample: the lot's first box, its last box, or a box of
// the spread sampling once the lot has produced the next step's weight. Without spread
// sampling a middle box fails with ERROR_0018.
bool LoteSeparacao::amostrar(DadosCaixa& caixa) const {
    const double primeira = FieldValueOrNull(Q_DestinoOP, "COLETA_PRIMEIRA_CAIXA_LOTE").toFloat();
    const double ultima = FieldValueOrNull(Q_DestinoOP, "COLETA_ULTIMA_CAIXA_LOTE").toFloat();
    const double quantidade = FieldValueOrNull(Q_DestinoOP, "QTDE_CAIXA_COLETA_LOTE").toFloat();
    const double produzido = FieldValueOrNull(Q_LoteSeparacao, "PESO_PRODUZIDO").toFloat();
    const double limite =
        ArredondarPeso(FieldValueOrNull(Q_LoteSeparacao, "PESO_LIMITE_LOTE").toFloat());
    // A first-box sample is the box at position 1, the one that opened the lot.
    if (primeira == 1 && caixa.sequencia == 1) {
        return true;
    }
    // A last-box sample is a box after which one average box lands exactly on the lot limit or
    // reaches the order quantity.
    const double comMedia = ArredondarPeso(produzido + caixa.media);
    if (ultima == 1 &&
        (comMedia == limite ||
         comMedia >=
             ArredondarPeso(FieldValueOrNull(Q_DestinoOP, "QUANTIDADE_PRODUZIR").toFloat()))) {
        return true;
    }
    if (FieldValueOrNull(Q_DestinoOP, "COLETA_ALEATORIA_CAIXA_LOTE").toFloat() != 1) {
        caixa.vERRO = console::ERROR_0018();
        return false;
    }
    // Example: the first and last flags set and 3 spread boxes give 1 + 1 + 3 - 1 = 4.
    const double caixasEspalhadas = primeira + ultima + quantidade - 1;
    // Without boxes to spread there is no step; no box is a spread sample.
    if (caixasEspalhadas <= 0) {
        return false;
    }
    // Weight between spread samples: a limit of 500.0 over 4 boxes gives a step of 125.
    double passo = ArredondarPasso(limite / caixasEspalhadas);
    // With totalAmostraAuto 2 and the first-box flag set, k is 2 and the step doubles to 250; k of
    // 1 or less keeps the single step.
    const double k = caixa.totalAmostraAuto - primeira + 1;
    if (k > 1) {
        passo *= k;
    }
    // Produced weight 260.4 rounds to 260, which is at least 250, so the box is a sample.
    return ArredondarPasso(produzido) >= passo;
}

}  // namespace reading
