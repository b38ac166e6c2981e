/*
 * Checks one box's event string in a fixed order: product code, pre-label, weight, then pieces.
 * Each step runs only while vERRO is still empty. The pre-label step asks the database whether the
 * box was already produced, finds the pre-label's line and sample state, and leaves
 * m_linhaProducao open for the later steps of the cycle. A failed box becomes a coded text in
 * vERRO, while database errors propagate. GravarErroExcecao is the exception: it catches
 * everything and reports false instead.
 */
#include "CicloCaixa.h"
#include "Fornecedores.h"
#include "host/BancoDados.h"

#include "ConsultasLeitura.h"
#include "Peso.h"
#include "RegistroPesagemCaixa.h"
#include "console/CatalogoErros.h"
#include "devices/Texto.h"
#include "engine/Connection.h"
#include "engine/Database.h"

#include <QLoggingCategory>
#include <cmath>
#include <exception>
#include <limits>

namespace reading {
namespace {

Q_LOGGING_CATEGORY(lcCicloCaixa, "station.reading.cycle")

// Positions of the event string, counted from 0.
constexpr qsizetype kInicioPreEtiqueta = 9;
// The pre-label takes the ten characters from position 9. Positions 19 and 20 hold one character
// each, the pieces take two characters from 22, and the weight runs from 25 to the end of the
// string.
constexpr qsizetype kTamanhoPreEtiqueta = 10;
constexpr qsizetype kPosicaoTemperatura = 19;
constexpr qsizetype kPosicaoTipoLinha = 20;
constexpr qsizetype kInicioPecas = 22;
constexpr qsizetype kInicioPeso = 25;

// A number read from a device or kept as text (tolerant conversion); NaN when the text is
// not a number.
double numeroOuNaN(const QString& texto) {
    return devices::TextoParaReal(texto, std::numeric_limits<double>::quiet_NaN());
}

// Null for an empty text or one that is not a number.
engine::Variant numeroOuNulo(const QString& texto) {
    const double numero = numeroOuNaN(texto);
    // Only NaN becomes Null, so a real 0 stays a number here. Callers that reject zero, such as
    // the pre-label check, test for it themselves.
    return std::isnan(numero) ? engine::Variant::null() : engine::Variant(numero);
}

// The columns the box's error row and the exception row share: everything but the line
// and the order.
void vincularLinhaErro(engine::Query& insere, double idProducaoAutomatica, const DadosCaixa& caixa,
                       const QString& mensagem) {
    insere.ParamByName(QStringLiteral("id_producao_automatica")).setAsFloat(idProducaoAutomatica);
    // An unknown pre-label is not pointed at: the row would name a box that does not exist.
    insere.ParamByName(QStringLiteral("id_pre_etiqueta"))
        .setValue(caixa.vERRO == console::ERROR_0004() ? engine::Variant::null()
                                                       : caixa.idPreEtiqueta);
    // A lot id of 0 or below means there is no stock entry, and it is written as Null.
    insere.ParamByName(QStringLiteral("id_lote_entrada"))
        .setValue(caixa.vIdLoteEntrada > 0 ? engine::Variant(caixa.vIdLoteEntrada)
                                           : engine::Variant::null());
    insere.ParamByName(QStringLiteral("data_producao"))
        .setValue(caixa.data_producao.isNull()
                      ? engine::Variant::null()
                      : engine::Variant::dateTime(caixa.data_producao.toDateTime()));
    insere.ParamByName(QStringLiteral("string_plc")).setAsString(caixa.FRetorno);
    insere.ParamByName(QStringLiteral("mensagem_erro")).setAsString(mensagem);
}

}  // namespace

void DefinirPreEtiqueta(DadosEvento& caixa, const QString& texto) {
    caixa.FNumeroCaixa = texto;
    caixa.idPreEtiqueta = numeroOuNulo(texto);
}

bool DefinirPecas(DadosEvento& caixa, const QString& texto) {
    caixa.FPecas = texto;
    bool numero = false;
    // toInt leaves pecas at 0 when the text is not a whole number, so both "" and "x1" give 0. Of
    // those, only the empty text is still accepted.
    caixa.pecas = texto.toInt(&numero);
    return numero || texto.isEmpty();
}

void LimparDadosCaixa(DadosCaixa& caixa) {
    // Assigning a fresh DadosEvento through the base reference resets only the per-box part.
    // DadosCaixa's own fields, such as Peso_Gravar and vLinhaProducao, keep their values.
    static_cast<DadosEvento&>(caixa) = DadosEvento{};
}

CicloCaixa::CicloCaixa(QString fornecedorEsteira, QString nomeTerminal)
    : m_fornecedorEsteira(std::move(fornecedorEsteira)), m_nomeTerminal(std::move(nomeTerminal)) {
    // The line query is prepared once here. Each box only rebinds it and reopens it.
    montarQ_LinhaProducao(m_linhaProducao);
}

void CicloCaixa::VerificarEvento(DadosCaixa& caixa) const {
    m_linhaProducao.Close();  // never the previous box's line
    // Any step may set vERRO, so the chain stops at the first failure. For example, a bad product
    // code means the weight and pieces are never read for that box.
    if (caixa.vERRO.isEmpty()) {
        verificarProduto(caixa);
    }
    if (caixa.vERRO.isEmpty()) {
        verificarPreEtiqueta(caixa);
    }
    if (caixa.vERRO.isEmpty()) {
        lerPeso(caixa);
    }
    if (caixa.vERRO.isEmpty()) {
        lerPecas(caixa);
    }
}

void CicloCaixa::verificarProduto(DadosCaixa& caixa) const {
    bool numero = false;
    // The first nine characters are read as an integer and written back without leading zeros. So
    // "000012345" gives "12345", and "000000000" gives "0", which fails just like a non-number.
    const qint64 codigo = caixa.FRetorno.left(kInicioPreEtiqueta).toLongLong(&numero);
    caixa.FCodigoProduto = numero ? QString::number(codigo) : QString();
    if (caixa.FCodigoProduto.isEmpty() || caixa.FCodigoProduto == QLatin1String("0")) {
        caixa.vERRO = console::ERROR_0001();
    }
}

void CicloCaixa::verificarPreEtiqueta(DadosCaixa& caixa) const {
    DefinirPreEtiqueta(caixa, caixa.FRetorno.mid(kInicioPreEtiqueta, kTamanhoPreEtiqueta));
    const double idPreEtiqueta = caixa.idPreEtiqueta.toFloat();
    // Empty, all zeros or not a number: the reader did not read the pre-label.
    if (caixa.idPreEtiqueta.isNull() || idPreEtiqueta == 0) {
        caixa.vERRO = console::ERROR_0001();
        return;
    }

    // Any row from the produced-box query rejects the box with ERROR_0005. This check runs before
    // the pre-label lookup.
    engine::Query consulta{host::kBancoDados};
    montarCaixaProduzida(consulta);
    consulta.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(idPreEtiqueta);
    consulta.Open();
    if (!consulta.Eof()) {
        caixa.vERRO = console::ERROR_0005();
        return;
    }

    // The same query object is rebuilt for the pre-label's line, so its parameter has to be bound
    // again.
    montarPreEtiquetaLinha(consulta);
    consulta.ParamByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(idPreEtiqueta);
    consulta.Open();
    if (consulta.Eof()) {
        caixa.vERRO = console::ERROR_0004();
        return;
    }
    // vLinhaProducao is set before the line check, so an error row can still name the line when
    // the line itself is rejected.
    caixa.vLinhaProducao =
        int(consulta.FieldByName(QStringLiteral("id_linha_producao")).asInteger());
    caixa.codigoEmpresaPreEtiqueta =
        consulta.FieldByName(QStringLiteral("codigo_empresa")).asFloat();

    m_linhaProducao.ParamByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(caixa.vLinhaProducao);
    m_linhaProducao.Open();
    // When the line has no row, the box gets ERROR_0014 and vImprimiEtiquetaErro keeps its earlier
    // value.
    if (m_linhaProducao.Eof()) {
        caixa.vERRO = console::ERROR_0014();
    } else {
        caixa.vImprimiEtiquetaErro =
            int(m_linhaProducao.FieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
    }

    // A box chosen as a sample must have been collected, whatever its line's state.
    if (consulta.FieldByName(QStringLiteral("amostra")).asString() == QLatin1String("S") &&
        consulta.FieldByName(QStringLiteral("data_coleta_amostra")).isNull()) {
        // This runs even after ERROR_0014, so an uncollected sample replaces the line error.
        caixa.vERRO = console::ERROR_0018();
    }
}

void CicloCaixa::lerPeso(DadosCaixa& caixa) const {
    // Temperature and line type are taken as single characters and not checked. An event shorter
    // than these positions gives empty texts.
    caixa.FTemperatura = caixa.FRetorno.mid(kPosicaoTemperatura, 1);
    caixa.FTipoLinha = caixa.FRetorno.mid(kPosicaoTipoLinha, 1);
    caixa.FPeso = caixa.FRetorno.mid(kInicioPeso);
    // Only the first "g" is removed, so "01250g" becomes "01250".
    const qsizetype unidade = caixa.FPeso.indexOf(QLatin1Char('g'));
    if (unidade >= 0) {
        caixa.FPeso.remove(unidade, 1);
    }
    // The grams follow the workstation's number format: any other separator is a weight
    // that cannot be read, never another weight.
    const std::optional<double> gramas = devices::ConverterNumero(caixa.FPeso);
    // Grams become kg: 1250 gives Peso_Gravar 1.25, and pesoBruto holds its rounded value. An
    // unreadable text gives 0 kg and a Null pesoBruto.
    caixa.Peso_Gravar = gramas.value_or(0) / 1000;
    caixa.pesoBruto =
        gramas ? engine::Variant(ArredondarPeso(caixa.Peso_Gravar)) : engine::Variant::null();
    // Written as a negated comparison, the test rejects 0, negative weights and NaN alike.
    if (!(caixa.Peso_Gravar > 0)) {
        caixa.vERRO = console::ERROR_0002();
    }
}

void CicloCaixa::lerPecas(DadosCaixa& caixa) const {
    // A piece field that is not a number always fails. An empty or "00" field fails only for the
    // Asuan supplier; other suppliers go on with 0 pieces.
    const bool numero = DefinirPecas(caixa, caixa.FRetorno.mid(kInicioPecas, 2));
    const bool naoLida = caixa.FPecas.isEmpty() || caixa.FPecas == QLatin1String("00");
    if (!numero || (naoLida && m_fornecedorEsteira == kAsuan())) {
        caixa.vERRO = console::ERROR_0010();
    }
}

double CicloCaixa::GravarErroCaixa(const DadosCaixa& caixa) const {
    // The id, the error row and any weighing record are committed together, and only after all of
    // them have succeeded.
    engine::Transaction transacao(engine::Database::connectionOf(host::kBancoDados));
    const double id = proximoIdProducaoAutomatica();
    engine::Query insere{host::kBancoDados};
    montarQ_InsereProducao_Automatica(insere);
    vincularLinhaErro(insere, id, caixa, caixa.vERRO);
    insere.ParamByName(QStringLiteral("id_linha_producao"))
        .setValue(caixa.vLinhaProducao != 0 ? engine::Variant(double(caixa.vLinhaProducao))
                                            : engine::Variant::null());
    // numero_op becomes the order id, or Null when it is empty or not a number.
    insere.ParamByName(QStringLiteral("id_tabela_pcp")).setValue(numeroOuNulo(caixa.numero_op));
    insere.ExecSQL();
    if (RecusadaNaPesagem(caixa.vERRO)) {
        GravarRegistroPesagem(caixa, m_nomeTerminal, id, QString(), caixa.vERRO);
    }
    transacao.commit();
    return id;
}

bool CicloCaixa::GravarErroExcecao(const DadosCaixa& caixa, const QString& textoExcecao,
                                   QString* falha) const noexcept {
    // This is called from the exception path, so it must not throw again. It catches every
    // failure, logs it and copies the reason into falha when falha is given. It takes no
    // transaction of its own.
    try {
        // The operator must see why the line stopped, even when the box had no code yet.
        const QString mensagem = caixa.vERRO.isEmpty()
                                     ? console::ERROR_9999() + QStringLiteral(": ") + textoExcecao
                                     : caixa.vERRO;
        engine::Query insere{host::kBancoDados};
        montarQ_InsereProducao_Automatica(insere);
        vincularLinhaErro(insere, proximoIdProducaoAutomatica(), caixa, mensagem);
        // The line is bound as a number even when it is 0.
        insere.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(caixa.vLinhaProducao);
        insere.ParamByName(QStringLiteral("id_tabela_pcp")).clear();
        insere.ExecSQL();
        return true;
    } catch (const std::exception& erro) {
        qCWarning(lcCicloCaixa) << "exception row not written:" << erro.what();
        if (falha) {
            *falha = QString::fromStdString(erro.what());
        }
    } catch (...) {
        qCWarning(lcCicloCaixa) << "exception row not written";
        if (falha) {
            *falha = QStringLiteral("erro desconhecido");
        }
    }
    // Reached only after one of the catch blocks has run.
    return false;
}

}  // namespace reading
