/*
 * Stores a good box and then labels it. Gravar opens a transaction, runs the optional lot
 * reservation and calls ArmazenarCaixa. That call writes the stock row, may close the order item,
 * and writes the success row, the pending-label row and the weighing record before committing.
 * Only after that commit does GravarProducao build the label record with MontarEtiqueta and wait
 * for its job in esperarTrabalho. A printed label deletes the pending row; a failed one gets an
 * error row from falhaEtiqueta. The process-wide EtiquetasEmAndamento set holds the success ids
 * whose label is being printed, so RegistrarEtiquetasPendentes at start-up skips boxes another
 * reading thread is still finishing.
 */
#include "Persistencia.h"
#include "Fornecedores.h"
#include "host/BancoDados.h"

#include "ConsultasLeitura.h"
#include "Peso.h"
#include "RegistroPesagemCaixa.h"
#include "console/CatalogoErros.h"
#include "devices/Texto.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/ValorCampo.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"
#include "labels/NumeroCaixa.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "status/Contadores.h"

#include <QLoggingCategory>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <set>

namespace reading {
namespace {

using engine::FieldValueOrNull;

// Only falhaEtiqueta logs to this category, with a warning for each label that failed.
Q_LOGGING_CATEGORY(lcPersistencia, "station.reading.storing")

QString kReprocesso() {
    return QStringLiteral("RE");
}
// Together with kReprocesso, this decides in MontarEtiqueta whether the label carries the origin's
// slaughter date, freezing date and sex.
QString kTransformacao() {
    return QStringLiteral("T");
}
// The species MovimentoPorOperacaoLote returns for an "RP" lot operation; kEspecieReclassificacao
// is the one for "RC".
QString kEspecieReprocessamento() {
    return QStringLiteral("REP");
}
QString kEspecieReclassificacao() {
    return QStringLiteral("RCL");
}
// The slice the label wait polls in, so a stop request is seen within about this long.
constexpr std::chrono::milliseconds kIntervaloEspera{100};

// The numeric value of a text the box carries; raises when it is not a number.
double numeroDoTexto(const QString& texto, const char* oQue) {
    // NaN is the fallback so a text that does not convert is told apart from one that reads as 0.
    // For example, "12" gives 12 and "12a" raises.
    const double numero = devices::TextoParaReal(texto, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(numero)) {
        // Inside ArmazenarCaixa this raise aborts the storing; desfeita runs and the error goes on
        // to Gravar's caller.
        throw engine::ConversionError(
            QStringLiteral("'%1' is not a valid %2").arg(texto, QLatin1String(oQue)));
    }
    return numero;
}

engine::Variant dataHora(const engine::Variant& valor) {
    // A Null value stays Null; any other value is passed on as a date-time.
    return valor.isNull() ? engine::Variant::null() : engine::Variant::dateTime(valor.toDateTime());
}

// The language of the box's labels: the console's choice, else the product's.
double idiomaDaCaixa(const DadosCaixa& caixa) {
    // An idioma of 0 means the console chose no language.
    return caixa.idioma != 0 ? caixa.idioma : caixa.idiomaPadrao;
}

// The company's inspection number as stored with the box; Null when it has none.
engine::Variant sifNumerico(const engine::Query& Q_Parametros) {
    // The text is trimmed first, so a SIF of only spaces counts as none; a non-numeric SIF raises.
    const QString sif = devices::Aparar(FieldValueOrNull(Q_Parametros, "SIF").toText());
    return sif.isEmpty() ? engine::Variant::null()
                         : engine::Variant(numeroDoTexto(sif, "inspection number (sif)"));
}

// The stored boxes of this process whose label is being printed (their success rows): a
// reading thread started while another still finishes its box (the automatic restart) must
// not take that box's label as never printed.
class EtiquetasEmAndamento {
public:
    // A function-local static: one instance per process, shared by every reading thread.
    static EtiquetasEmAndamento& instancia() {
        static EtiquetasEmAndamento emAndamento;
        return emAndamento;
    }
    void marcar(double idSucesso) {
        // Each access holds the mutex because reading threads mark, unmark and query at the same
        // time.
        std::lock_guard trava(m_trava);
        m_ids.insert(idSucesso);
    }
    void desmarcar(double idSucesso) {
        std::lock_guard trava(m_trava);
        m_ids.erase(idSucesso);
    }
    bool contem(double idSucesso) const {
        std::lock_guard trava(m_trava);
        return m_ids.contains(idSucesso);
    }

private:
    // Mutable so that the const contem can lock it.
    mutable std::mutex m_trava;
    std::set<double> m_ids;
};

// A box whose storing was rolled back: the exception row must not point at a stock entry
// that is gone, and no label of it is being printed.
void desfeita(DadosCaixa& caixa) {
    // Clearing the stock id keeps the exception row from naming a stock entry that was rolled
    // back.
    caixa.vIdLoteEntrada = 0;
    // This must come before idSucesso is zeroed, since the id is the key. Erasing an id that was
    // never marked (such as 0) changes nothing.
    EtiquetasEmAndamento::instancia().desmarcar(caixa.idSucesso);
    caixa.idSucesso = 0;
}

}  // namespace

MovimentoEtiqueta MovimentoPorOperacaoLote(const QString& operacaoLote,
                                           const QString& especieProducao,
                                           const engine::Variant& tipoProducao,
                                           const engine::Query& Q_Parametros) {
    // A company column that is Null or empty text falls back to the production type. For example,
    // "RP" with REPROCESSAMENTO Null and a production type of 5 gives {"REP", 5}.
    const auto tipoDaEmpresa = [&](const char* coluna) {
        const engine::Variant tipo = FieldValueOrNull(Q_Parametros, coluna);
        return tipo.isNull() || tipo.toText().isEmpty() ? tipoProducao.toFloat() : tipo.toFloat();
    };
    if (operacaoLote == QLatin1String("RP")) {
        return {kEspecieReprocessamento(), tipoDaEmpresa("REPROCESSAMENTO")};
    }
    if (operacaoLote == QLatin1String("RC")) {
        return {kEspecieReclassificacao(), tipoDaEmpresa("RECLASSIFICACAO")};
    }
    // Any other operation, including an empty one, keeps the production species and type.
    return {especieProducao, tipoProducao.toFloat()};
}

double TaraEtiqueta(const DadosCaixa& caixa) {
    // Rounding after each step keeps float error from building up. For example, 2.5 − 0.3 − 0.2 −
    // 0.1 + 0.05 gives 2.2, 2.0, 1.9 and then 1.95.
    double tara = ArredondarPeso(caixa.p_tara);
    tara = ArredondarPeso(tara - ArredondarPeso(caixa.p_pesoCarretilha));
    tara = ArredondarPeso(tara - ArredondarPeso(caixa.p_pesoGancheira));
    tara = ArredondarPeso(tara - ArredondarPeso(caixa.peso_embalagem_agregado));
    return ArredondarPeso(tara + ArredondarPeso(caixa.taraAgregada));
}

Persistencia::Persistencia(const CicloCaixa& ciclo, OrdemProducao& ordem, ContextoGravacao contexto,
                           std::function<bool()> pararPedido)
    : m_ciclo(ciclo),
      m_ordem(ordem),
      m_contexto(std::move(contexto)),
      m_pararPedido(std::move(pararPedido)) {}

ResultadoGravacao Persistencia::Gravar(DadosCaixa& caixa, const Reserva& reservar) {
    // Declared outside the try so the label step after the commit still has the box number.
    QString numeroCaixa;
    try {
        // A crash, a full disk or a lock time-out between the lot's booking and the stock
        // row must not leave a lot weighing a box that was never stored.
        engine::Transaction transacao(engine::Database::connectionOf(host::kBancoDados));
        // An empty Reserva skips the lot step.
        if (reservar) {
            reservar(caixa);
        }
        // The lot step failed the box. What it wrote is still committed, and the empty result
        // reads as neither stored nor labelled.
        if (!caixa.vERRO.isEmpty()) {
            transacao.commit();
            return {};
        }
        numeroCaixa = ArmazenarCaixa(caixa);
        transacao.commit();
        // The counter moves only after a successful commit.
        status::caixaArmazenada();
    } catch (...) {
        // The transaction left scope without a commit. The box's stock id and pending marker are
        // cleared before the error goes on.
        desfeita(caixa);
        throw;
    }
    // The label job runs outside the transaction, so a slow printer never waits while the write
    // lock is held. A failed label still returns armazenada true.
    return {.armazenada = true, .etiquetaImpressa = GravarProducao(caixa, 1, numeroCaixa)};
}

QString Persistencia::ArmazenarCaixa(DadosCaixa& caixa) {
    // The stock row never exists without its success row: both, and the item's close, are
    // committed together or not at all.
    engine::Transaction transacao(engine::Database::connectionOf(host::kBancoDados));
    try {
        // A box that is stored fresh is neither a reprocessing nor a reprint.
        caixa.reprocessa = false;
        caixa.reimpressao = false;
        if (caixa.codigo_almoxarifado == 0) {
            // Neither the process nor the line gave a store: the box's own order item's.
            caixa.codigo_almoxarifado =
                FieldValueOrNull(m_ordem.Q_OrdemProducao(), "CODIGO_ALMOXARIFADO").toFloat();
        }
        // Taken before any insert, because the stock row and the success row both carry this id.
        caixa.vIdLoteEntrada = proximoIdLoteEntrada();
        // The movement's species is looked up by its movement type; the stock row and the label
        // both use it.
        caixa.v_especieMovimento =
            host::BuscarValor("ORVEX_MAT.TIPO_MOVIMENTACAO", "CODIGO_ESPECIE",
                              "CODIGO_TIPO_MOVIMENTACAO", {}, caixa.tipo_movimento)
                .toText();
        QString codigoFabrica;
        const QString numeroCaixa =
            labels::GerarNumeroCaixa(host::kBancoDados, caixa.vLinhaProducao, codigoFabrica);
        inserirLoteEntrada(caixa, numeroCaixa);
        // The item's quantity close is skipped when the context's conveyor supplier is kAsuan().
        if (m_contexto.fornecedorEsteira != kAsuan()) {
            m_ordem.VerificaQuantidadeProduzida();
        }
        // idSucesso is set before the pending row, which is keyed by it and is what desfeita
        // unmarks.
        caixa.idSucesso = inserirSucesso(caixa);
        inserirEtiquetaPendente(caixa.idSucesso);
        // The weighing record is written in the same transaction, tied to the success id and box
        // number.
        GravarRegistroPesagem(caixa, m_contexto.nomeTerminal, caixa.idSucesso, numeroCaixa,
                              kGeradoLoteEntrada());
        transacao.commit();
        return numeroCaixa;
    } catch (...) {
        // desfeita is needed here because inserirEtiquetaPendente may already have marked the id
        // in the process-wide set.
        desfeita(caixa);
        throw;
    }
}

void Persistencia::inserirLoteEntrada(const DadosCaixa& caixa, const QString& numeroCaixa) {
    const engine::Query& detalhes = m_ordem.Q_DetalhesProduto();
    engine::Query insere{host::kBancoDados};
    montarQ_InsereLoteEntrada(insere);
    insere.ParamByName("id_lote_entrada").setValue(caixa.vIdLoteEntrada);
    insere.ParamByName("numero_caixa").setValue(numeroCaixa);
    insere.ParamByName("data_producao").setValue(dataHora(caixa.data_producao));
    // A non-numeric product sequence raises and aborts the whole storing.
    insere.ParamByName("sequencial_produto")
        .setValue(numeroDoTexto(caixa.FSequencialProduto, "product sequence"));
    insere.ParamByName("peso").setValue(ArredondarPeso(caixa.Peso_Gravar));
    insere.ParamByName("tipo_movimento").setValue(caixa.tipo_movimento);
    insere.ParamByName("especie_movimento").setValue(caixa.v_especieMovimento);
    insere.ParamByName("data_validade").setValue(dataHora(caixa.data_Validade));
    insere.ParamByName("quantidade").setValue(double(caixa.pecas));
    // Packaging type "1" matches the tipoEmbalagem 1.0 that MontarEtiqueta puts on the label.
    insere.ParamByName("tipo_embalagem").setValue(QStringLiteral("1"));
    insere.ParamByName("tara_total").setValue(ArredondarPeso(caixa.p_tara));
    insere.ParamByName("codigo_almoxarifado").setValue(caixa.codigo_almoxarifado);
    insere.ParamByName("tara_embalagem").setValue(ArredondarPeso(caixa.tara_embalagem));
    insere.ParamByName("tara_caixa").setValue(ArredondarPeso(caixa.peso_embalagem_externa));
    // The server's clock is used rather than the station's, so all stations stamp labels alike.
    insere.ParamByName("data_etiqueta")
        .setValue(engine::Variant::dateTime(host::DataHoraServidor()));
    insere.ParamByName("id_idioma").setValue(idiomaDaCaixa(caixa));
    insere.ParamByName("data_impressa").setValue(dataHora(caixa.data_impressa));
    insere.ParamByName("sexo").setValue(caixa.sexo);
    insere.ParamByName("origem").setValue(caixa.Origem);
    insere.ParamByName("nome_terminal").setValue(m_contexto.nomeTerminal);
    // numero_op must be numeric text, or the storing aborts.
    insere.ParamByName("id_tabela_pcp").setValue(numeroDoTexto(caixa.numero_op, "order id"));
    insere.ParamByName("id_item_tabela_pcp")
        .setValue(FieldValueOrNull(detalhes, "ID_ITEM_TABELA_PCP"));
    insere.ParamByName("id_parametro_lote").setValue(caixa.parametro_lote);
    insere.ParamByName("id_linha_producao").setValue(double(caixa.vLinhaProducao));
    insere.ParamByName("codigo_sif").setValue(sifNumerico(m_ordem.Q_Parametros()));
    insere.ParamByName("id_ordem_venda").setValue(FieldValueOrNull(detalhes, "ID_ORDEM_VENDA"));
    // Date-times are day counts with the time of day as the fraction, so floor keeps midnight of
    // that day. For example, 45123.75 becomes 45123.
    insere.ParamByName("data_abate")
        .setValue(caixa.data_abate.isNull()
                      ? engine::Variant::null()
                      : engine::Variant::dateTime(std::floor(caixa.data_abate.toDateTime())));
    insere.ParamByName("peso_padrao_real").setValue(ArredondarPeso(caixa.vPesoPadraoReal));
    insere.ParamByName("id_processo").setValue(caixa.vIdProcesso);
    insere.ExecSQL();
}

double Persistencia::inserirSucesso(const DadosCaixa& caixa) {
    engine::Query insere{host::kBancoDados};
    montarQ_InsereProducao_Automatica(insere);
    // The id is taken here and returned, so the caller can key the pending label and the weighing
    // record by it.
    const double id = proximoIdProducaoAutomatica();
    insere.ParamByName("id_producao_automatica").setValue(id);
    insere.ParamByName("id_linha_producao").setValue(double(caixa.vLinhaProducao));
    insere.ParamByName("id_pre_etiqueta").setValue(caixa.idPreEtiqueta);
    insere.ParamByName("id_lote_entrada").setValue(caixa.vIdLoteEntrada);
    insere.ParamByName("data_producao").setValue(dataHora(caixa.data_producao));
    insere.ParamByName("string_plc").setValue(caixa.FRetorno);
    // This fixed message is what marks the row as a success outcome.
    insere.ParamByName("mensagem_erro").setValue(kGeradoLoteEntrada());
    insere.ParamByName("id_tabela_pcp").setValue(numeroDoTexto(caixa.numero_op, "order id"));
    insere.ExecSQL();
    return id;
}

void Persistencia::inserirEtiquetaPendente(double idSucesso) {
    // Marked before the insert, so the id is covered from the moment its row can exist. If
    // anything fails after this, desfeita unmarks it.
    EtiquetasEmAndamento::instancia().marcar(idSucesso);
    engine::Query insere{host::kBancoDados};
    montarInsereEtiquetaPendente(insere);
    insere.ParamByName("id_producao_automatica").setAsFloat(idSucesso);
    insere.ParamByName("nome_terminal").setAsString(m_contexto.nomeTerminal);
    insere.ExecSQL();
}

void Persistencia::removerEtiquetaPendente(double idSucesso) {
    // Boxes read back with an idSucesso of 0 or less skip the delete and the unmarking.
    if (idSucesso <= 0) {
        return;  // a box that was never stored here has nothing pending
    }
    engine::Query remove{host::kBancoDados};
    montarRemoveEtiquetaPendente(remove);
    remove.ParamByName("id_producao_automatica").setAsFloat(idSucesso);
    remove.ExecSQL();
    // Unmarked only after the delete, so there is never a moment when the row exists unmarked.
    EtiquetasEmAndamento::instancia().desmarcar(idSucesso);
}

bool Persistencia::GravarProducao(DadosCaixa& caixa, int qtdEtiquetas, const QString& numeroCaixa) {
    // A trimmed empty product code means no label is due; the pending row is still settled, so the
    // box reads as done.
    if (devices::Aparar(caixa.FCodigoProduto).isEmpty()) {
        removerEtiquetaPendente(caixa.idSucesso);
        return true;
    }
    QString falha;
    try {
        // Failures raised while building the record or starting the job become the failure reason.
        // Only std::exception is caught; anything else propagates.
        falha = esperarTrabalho(MontarEtiqueta(caixa, qtdEtiquetas, numeroCaixa));
    } catch (const std::exception& erro) {
        falha = QString::fromStdString(erro.what());
    }
    if (falha.isEmpty()) {
        removerEtiquetaPendente(caixa.idSucesso);
        return true;
    }
    // The pending row is left to falhaEtiqueta, which deletes it in the same transaction as the
    // error row.
    falhaEtiqueta(caixa, falha);
    return false;
}

QString Persistencia::esperarTrabalho(const labels::TEtiqueta& etiqueta) {
    // The signal is this box's own: a job that could not start raises here, and the wait
    // never watches an earlier box's job.
    const auto sinal = labels::TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
    // Polls in kIntervaloEspera slices so a stop request can be noticed while the job runs.
    while (!sinal->esperar(kIntervaloEspera)) {
        // An empty m_pararPedido means stop requests are never checked, and the loop waits for the
        // job alone.
        if (m_pararPedido && m_pararPedido()) {
            // The box being labelled is finished first: its job gets as long as its printer
            // and its pause may take, and only a label still unprinted then fails the box.
            if (!sinal->esperar(labels::TGeraEtiquetaTesteira::duracaoMaximaTrabalho())) {
                return QStringLiteral("stop requested and the label job did not finish in time");
            }
            // The job finished after the stop, so its print result is judged like any other.
            break;
        }
    }
    // A job that finished but did not print its main layout still fails the box.
    return sinal->etiquetaImpressa() ? QString()
                                     : QStringLiteral("the label's main layout did not print");
}

void Persistencia::falhaEtiqueta(DadosCaixa& caixa, const QString& motivo) {
    qCWarning(lcPersistencia) << "label of box" << caixa.FNumeroCaixa << "failed:" << motivo;
    // vERRO is set before the error row is written, so the row records ERROR_9992.
    caixa.vERRO = console::ERROR_9992();
    // A fresh event id: the success row of the box keeps its own. The error row settles the
    // box's pending label: both or neither.
    engine::Transaction transacao(engine::Database::connectionOf(host::kBancoDados));
    // The error row's id is kept on the box, apart from its idSucesso.
    caixa.idErroGravado = m_ciclo.GravarErroCaixa(caixa);
    // Deleting the pending row here ties it to the error row: both commit or neither does.
    removerEtiquetaPendente(caixa.idSucesso);
    transacao.commit();
}

std::vector<DadosCaixa> Persistencia::RegistrarEtiquetasPendentes() {
    engine::Query pendentes{host::kBancoDados};
    montarEtiquetasPendentes(pendentes);
    pendentes.ParamByName("nome_terminal").setAsString(m_contexto.nomeTerminal);
    pendentes.Open();
    // Numeric columns are turned into integer text, so 123.0 becomes "123" and Null becomes empty
    // text.
    const auto numeroInteiro = [&pendentes](const char* nome) {
        const engine::Variant valor = FieldValueOrNull(pendentes, nome);
        return valor.isNull() ? QString() : QString::number(qint64(valor.toFloat()));
    };
    std::vector<DadosCaixa> registradas;
    for (; !pendentes.Eof(); pendentes.Next()) {
        DadosCaixa caixa;
        caixa.idSucesso = FieldValueOrNull(pendentes, "ID_PRODUCAO_AUTOMATICA").toFloat();
        // Skipping marked ids keeps a thread that is starting from failing a label another thread
        // is still printing.
        if (EtiquetasEmAndamento::instancia().contem(caixa.idSucesso)) {
            continue;  // another reading thread of this station is printing it now
        }
        caixa.vLinhaProducao = int(FieldValueOrNull(pendentes, "ID_LINHA_PRODUCAO").toFloat());
        DefinirPreEtiqueta(caixa, numeroInteiro("ID_PRE_ETIQUETA"));
        caixa.vIdLoteEntrada = FieldValueOrNull(pendentes, "ID_LOTE_ENTRADA").toFloat();
        caixa.data_producao = dataHora(FieldValueOrNull(pendentes, "DATA_PRODUCAO"));
        caixa.FRetorno = FieldValueOrNull(pendentes, "STRING_PLC").toText();
        caixa.numero_op = numeroInteiro("ID_TABELA_PCP");
        // Each box gets its own transaction for its error row and the deletion of its pending row;
        // a database failure raises, and the boxes before it stay recorded.
        falhaEtiqueta(caixa, QStringLiteral("the station ended before the label printed"));
        // The copy is taken after falhaEtiqueta, so it carries vERRO and idErroGravado.
        registradas.push_back(caixa);
    }
    return registradas;
}

labels::TEtiqueta Persistencia::MontarEtiqueta(const DadosCaixa& caixa, int qtdEtiquetas,
                                               const QString& numeroCaixa) {
    const engine::Query& detalhes = m_ordem.Q_DetalhesProduto();
    const engine::Query& parametros = m_ordem.Q_Parametros();
    // For example, an Operacao of "RE" or an Origem of "T" gives false, and the label then omits
    // the slaughter date, freezing date and sex.
    const bool daOrigem = caixa.Operacao != kReprocesso() && caixa.Origem != kTransformacao();

    labels::TEtiqueta e;
    // False because the stock row is already stored, so the label job must not create another.
    e.geraLoteEntrada = false;  // the stock row is already stored
    e.validaTesteira = false;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = qtdEtiquetas;
    e.numeroCaixa = numeroCaixa;
    e.usaSpoolImpressora = false;
    e.atualizaPrateleira = false;
    // The factory code goes into the barcode only when IMPRIME_EMPRESA is exactly 1.
    e.imprimeCodigoFabricaCodBar = FieldValueOrNull(parametros, "IMPRIME_EMPRESA").toInteger() == 1;
    e.codigoFabricaCodBar = FieldValueOrNull(m_ciclo.Q_LinhaProducao(), "CODIGO_FABRICA").toText();
    e.codigoCliente = engine::Variant::null();
    e.codigoProdutoSimilar = engine::Variant::null();
    e.sequencialProdutoSimilar = engine::Variant::null();
    e.idLocalProducao = engine::Variant::null();
    e.dataProducao = caixa.data_producao.toDateTime();
    e.dataImpressa = caixa.p_data;
    // True when the box's generica is 0.
    e.OrdemProducaoGenerica = caixa.generica == 0;
    e.utilizaRendimento = caixa.utiliza_rendimento.toInteger() == 1;
    e.origemProcessoLinha = caixa.v_origem;
    e.operacaoProcessoTela = caixa.Operacao;
    // A lot number that is not numeric gives 0.
    e.numeroLote = devices::TextoParaReal(caixa.numero_lote, 0);
    e.pesoLiquido = caixa.Peso_Gravar;
    e.pesoPadraoReal = caixa.vPesoPadraoReal;
    // Gross weight is net plus the aggregated tare: 10.0 net and 0.05 tare give 10.05.
    e.pesoBruto = ArredondarPeso(caixa.Peso_Gravar + caixa.taraAgregada);
    e.qtdPcMinima = int(FieldValueOrNull(detalhes, "QTD_MINIMA_PECAS").toInteger());
    e.qtdPcMaxima = int(FieldValueOrNull(detalhes, "QTD_MAXIMA_PECAS").toInteger());
    e.unidadeMedidaProduto = FieldValueOrNull(detalhes, "TIPO_UNIDADE_MEDIDA").toText();
    e.idIdioma = idiomaDaCaixa(caixa);
    // This may be 0 when neither the order item nor an active product layout gives a layout.
    e.idLayoutImpressao = m_ordem.ObterLayoutEtiqueta(caixa);
    e.portaImpressora = m_contexto.portaImpressora;
    e.pesoMinimo = caixa.peso_minimo;
    e.pesoMaximo = caixa.peso_maximo;
    e.codigoSif = FieldValueOrNull(parametros, "SIF").toText();
    e.idParametroLote = caixa.parametro_lote;
    e.tipoEmbalagem = 1.0;

    const MovimentoEtiqueta movimento = MovimentoPorOperacaoLote(
        caixa.operacao_lote, caixa.v_especieMovimento, caixa.tipo_movimento, parametros);
    e.tipoMovimento = movimento.tipo;
    e.especieMovimento = movimento.especie;
    // The label's tare differs from the stored tara_total, which is the raw p_tara.
    e.tara = TaraEtiqueta(caixa);
    e.taraEmbalagem = caixa.tara_embalagem;
    e.taraCaixa = caixa.peso_embalagem_externa;
    e.idLinhaProducao = caixa.vLinhaProducao;
    e.idLoteAnteriorRep = engine::Variant::null();
    // The validity date follows the same rule as the box's.
    e.dataValidade = caixa.data_Validade.toDateTime();

    const engine::Variant dataAbate = FieldValueOrNull(detalhes, "DATA_ABATE");
    const double diasCongelamento = FieldValueOrNull(detalhes, "DIAS_CONGELAMENTO").toFloat();
    // Taken from the product details, not from the box's data_abate that the stock row floors.
    e.dataAbate = daOrigem ? dataHora(dataAbate) : engine::Variant::null();
    // The freezing date is the printed date plus the freezing days. For example, day D with 30
    // days gives D+30; with 0 days it is Null.
    e.dataCongelamento = daOrigem && diasCongelamento > 0
                             ? engine::Variant::dateTime(caixa.p_data + diasCongelamento)
                             : engine::Variant::null();
    e.sexo = daOrigem ? FieldValueOrNull(detalhes, "SEXO") : engine::Variant::null();

    e.idOrdemVenda = FieldValueOrNull(detalhes, "ID_ORDEM_VENDA");
    e.idTabelaPcp = FieldValueOrNull(detalhes, "ID_TABELA_PCP");
    e.idItemTabelaPcp = FieldValueOrNull(detalhes, "ID_ITEM_TABELA_PCP");
    e.sequencialProduto = FieldValueOrNull(detalhes, "SEQUENCIAL_PRODUTO").toFloat();
    e.codigoProduto = FieldValueOrNull(detalhes, "CODIGO_PRODUTO").toText();
    e.qtdPC = 0;
    e.validaPcPrdRastreabilidade = caixa.utilizaControlePC;
    e.nomeTerminal = m_contexto.nomeTerminal;
    e.idProcesso = m_contexto.idProcesso;
    e.agruparProcesso = m_contexto.agruparProcesso;
    // True only for a value above 1: a possuiProcessoIrmao of 1 gives false and 2 gives true.
    e.utilizaProcessoProducao = m_contexto.possuiProcessoIrmao > 1;
    return e;
}

}  // namespace reading
