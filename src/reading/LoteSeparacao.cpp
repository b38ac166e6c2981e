#include "LoteSeparacao.h"

#include "ConsultasLeitura.h"
#include "Peso.h"
#include "console/CatalogoErros.h"
#include "devices/Texto.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/ValorCampo.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <cmath>

namespace reading {
namespace {

engine::Variant campo(const engine::Query& consulta, const char* nome) {
    return engine::FieldValueOrNull(consulta, QString::fromLatin1(nome));
}

double numero(const engine::Query& consulta, const char* nome) {
    return campo(consulta, nome).toFloat();
}

// The connection the thread's queries run on, for the lot step's transaction.
engine::Connection& conexaoDosDados() {
    const QString nome = QStringLiteral("Data_Base");
    engine::Database* banco = engine::Database::find(nome);
    if (!banco || !banco->handle() || !banco->handle()->isOpen()) {
        throw engine::Error(QStringLiteral("Database '%1' is not connected").arg(nome));
    }
    return *banco->handle();
}

QString kAberto() {
    return QStringLiteral("A");
}
QString kFechado() {
    return QStringLiteral("F");
}

}  // namespace

double ArredondarPasso(double valor) {
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(valor);
}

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
    if (!caixa.vERRO.isEmpty()) {
        return;
    }
    verificarPecas(caixa, Q_DetalhesProduto);
    if (!caixa.vERRO.isEmpty()) {
        return;
    }
    Q_DestinoOP.ParamByName(QStringLiteral("id_tabela_pcp")).setAsFloat(caixa.numero_op.toDouble());
    Q_DestinoOP.ParamByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_DestinoOP.Open();
    if (Q_DestinoOP.Eof() || numero(Q_DestinoOP, "UTILIZA_SEPARACAO_LOTE") != 1) {
        return;
    }

    // Read, decide and write under the write lock: another station's box of the same
    // product and day waits until this one is booked.
    engine::Transaction transacao(conexaoDosDados());
    lerLoteAtual(caixa);
    if (numero(Q_DestinoOP, "CONTROLE_LOTE_POR_OP") == 1) {
        controlarOrdem(caixa);
    }
    if (caixa.vERRO.isEmpty()) {
        decidirLote(caixa);
        atualizarPreEtiqueta(caixa);
    }
    transacao.commit();
}

void LoteSeparacao::verificarPecas(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto) {
    const QString codigo = devices::Aparar(caixa.FCodigoProduto);
    if (codigo.isEmpty() || !caixa.utilizaControlePC) {
        return;
    }
    Q_ValidarEtiqueta.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setValue(campo(Q_DetalhesProduto, "ID_ITEM_TABELA_PCP"));
    Q_ValidarEtiqueta.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigo);
    Q_ValidarEtiqueta.Open();
    if (caixa.pecas > numero(Q_ValidarEtiqueta, "QUANTIDADE_PC_RESTANTE")) {
        caixa.vERRO = console::ERROR_0017();
    }
}

void LoteSeparacao::lerLoteAtual(DadosCaixa& caixa) {
    Q_LoteSeparacao.ParamByName(QStringLiteral("data_producao")).setValue(caixa.data_producao);
    Q_LoteSeparacao.ParamByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_LoteSeparacao.ParamByName(QStringLiteral("id_lote_separacao")).setAsFloat(0);
    Q_LoteSeparacao.Open();
    const double loteAtual = numero(Q_LoteSeparacao, "ID_LOTE_SEPARACAO");

    Q_PreEtiquetaQtdAmostra.ParamByName(QStringLiteral("id_lote_separacao")).setAsFloat(loteAtual);
    Q_PreEtiquetaQtdAmostra.Open();
    m_qtdAmostras = numero(Q_PreEtiquetaQtdAmostra, "QTD_AMOSTRAS");

    Q_PreEtiqueta.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_PRE_ETIQUETA")).setAsFloat(0);
    // Lots not kept per order take the boxes of every order of the product and day: the
    // lot's last position, weight and time are those of all its boxes.
    const bool lotePorOrdem = numero(Q_DestinoOP, "CONTROLE_LOTE_POR_OP") == 1;
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_TABELA_PCP"))
        .setAsFloat(lotePorOrdem ? caixa.numero_op.toDouble() : 0);
    Q_PreEtiqueta.ParamByName(QStringLiteral("DATA_PRODUCAO")).setValue(caixa.data_producao);
    // The newest box of the day lies in the newest lot, whose id and sequence are the
    // highest of the day: that lot's boxes are read first, since reading every box of the
    // day would slow each box down as the day goes on. Only when the newest lot has none of
    // them (lots per order, opened by another order) are all of the day's read.
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(loteAtual);
    Q_PreEtiqueta.Open();
    if (Q_PreEtiqueta.Eof() && loteAtual != 0) {
        Q_PreEtiqueta.ParamByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(0);
        Q_PreEtiqueta.Open();
    }
    caixa.media = numero(Q_PreEtiqueta, "MEDIA_PESO_LIQUIDO");
}

void LoteSeparacao::controlarOrdem(DadosCaixa& caixa) {
    const double ordem = caixa.numero_op.toDouble();
    const double quantidadeProduzir = ArredondarPeso(numero(Q_DestinoOP, "QUANTIDADE_PRODUZIR"));
    if (numero(Q_LoteSeparacao, "ID_LOTE_SEPARACAO") != 0 &&
        ArredondarPeso(numero(Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO") + caixa.Peso_Gravar) >
            quantidadeProduzir) {
        caixa.vERRO = console::ERROR_0021();
        return;
    }

    Q_BuscaOPAtiva.ParamByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(caixa.FSequencialProduto.toDouble());
    Q_BuscaOPAtiva.ParamByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(caixa.vLinhaProducao);
    Q_BuscaOPAtiva.ParamByName(QStringLiteral("id_destino_abate"))
        .setValue(campo(Q_DestinoOP, "ID_DESTINO_ABATE"));
    Q_BuscaOPAtiva.ParamByName(QStringLiteral("data_producao")).setValue(caixa.data_producao);
    Q_BuscaOPAtiva.Open();
    for (Q_BuscaOPAtiva.First(); !Q_BuscaOPAtiva.Eof(); Q_BuscaOPAtiva.Next()) {
        if (numero(Q_BuscaOPAtiva, "ID_TABELA_PCP") == ordem &&
            ArredondarPeso(numero(Q_BuscaOPAtiva, "RESTANTE") - caixa.Peso_Gravar) < 0) {
            caixa.vERRO = console::ERROR_0021();
            return;
        }
    }
    // Another order of the destination still short of weight must be finished first; the
    // last such order names itself in the text.
    for (Q_BuscaOPAtiva.First(); !Q_BuscaOPAtiva.Eof(); Q_BuscaOPAtiva.Next()) {
        const double restante = numero(Q_BuscaOPAtiva, "RESTANTE");
        const double outraOrdem = numero(Q_BuscaOPAtiva, "ID_TABELA_PCP");
        if (ArredondarPeso(restante - caixa.media) > 0 &&
            numero(Q_BuscaOPAtiva, "PESO_LIQUIDO") > 0 && outraOrdem != ordem) {
            caixa.vERRO = console::ERROR_0022_Composto(outraOrdem, restante);
        }
    }
}

void LoteSeparacao::decidirLote(DadosCaixa& caixa) {
    const double loteAtual = numero(Q_LoteSeparacao, "ID_LOTE_SEPARACAO");
    const double limite = ArredondarPeso(numero(Q_LoteSeparacao, "PESO_LIMITE_LOTE"));
    const double comACaixa =
        ArredondarPeso(numero(Q_PreEtiqueta, "TOTAL_PESO_LIQUIDO") + caixa.Peso_Gravar);
    const double decorrido = host::DataHoraServidor() - numero(Q_PreEtiqueta, "DATA_CRIACAO");
    const bool cabe =
        comACaixa <= limite || m_qtdAmostras != numero(Q_LoteSeparacao, "TOTAL_AMOSTRAS");
    if (cabe && decorrido <= numero(Q_DestinoOP, "TEMPO_PARADA_LOTE")) {
        caixa.idLote = loteAtual;
        caixa.sequencia = static_cast<int>(numero(Q_PreEtiqueta, "ULTIMA_SEQUENCIA")) + 1;
        caixa.totalAmostraAuto = numero(Q_PreEtiqueta, "TOTAL_AMOSTRA_AUTOMATICA");
        Q_AtualizaLote.ParamByName(QStringLiteral("PESO_PRODUZIDO"))
            .setAsFloat(
                ArredondarPeso(numero(Q_LoteSeparacao, "PESO_PRODUZIDO") + caixa.Peso_Gravar));
        Q_AtualizaLote.ParamByName(QStringLiteral("SITUACAO"))
            .setAsString(limite < ArredondarPeso(comACaixa + caixa.media) ? kFechado() : kAberto());
        Q_AtualizaLote.ParamByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(loteAtual);
        Q_AtualizaLote.ExecSQL();
        return;
    }
    abrirLote(caixa);
}

void LoteSeparacao::abrirLote(DadosCaixa& caixa) {
    Q_FechaLote.ParamByName(QStringLiteral("ID_LOTE_SEPARACAO"))
        .setAsFloat(numero(Q_LoteSeparacao, "ID_LOTE_SEPARACAO"));
    Q_FechaLote.ExecSQL();

    Q_SequenciaLoteDia.ParamByName(QStringLiteral("DATA_LOTE")).setValue(caixa.data_producao);
    Q_SequenciaLoteDia.Open();
    const double sequenciaLote = numero(Q_SequenciaLoteDia, "SEQUENCIA_LOTE") + 1;
    const double id = proximoIdLoteSeparacao();
    const bool controlePorOrdem = numero(Q_DestinoOP, "CONTROLE_LOTE_POR_OP") == 1;

    const auto param = [this](const char* nome) -> engine::Param& {
        return Q_InsereLoteSeparacao.ParamByName(QString::fromLatin1(nome));
    };
    param("ID_LOTE_SEPARACAO").setAsFloat(id);
    param("CODIGO_EMPRESA").setAsFloat(caixa.codigoEmpresaPreEtiqueta);
    param("DATA_LOTE").setValue(caixa.data_producao);
    param("SEQUENCIAL_PRODUTO").setAsFloat(caixa.FSequencialProduto.toDouble());
    param("SEQUENCIA_LOTE").setAsFloat(sequenciaLote);
    param("PESO_LIMITE_LOTE")
        .setAsFloat(ArredondarPeso(
            numero(Q_DestinoOP, controlePorOrdem ? "QUANTIDADE_PRODUZIR" : "QTDE_MAXIMA_KG_LOTE")));
    param("PESO_PRODUZIDO").setAsFloat(ArredondarPeso(caixa.Peso_Gravar));
    param("TOTAL_AMOSTRAS")
        .setAsFloat(numero(Q_DestinoOP, "COLETA_PRIMEIRA_CAIXA_LOTE") +
                    numero(Q_DestinoOP, "COLETA_ULTIMA_CAIXA_LOTE") +
                    numero(Q_DestinoOP, "QTDE_CAIXA_COLETA_LOTE"));
    param("SITUACAO").setAsString(kAberto());
    Q_InsereLoteSeparacao.ExecSQL();

    caixa.idLote = id;
    caixa.sequencia = 1;
    caixa.totalAmostraAuto = 0;
    // The new lot has no samples yet; its own count, not the closed lot's, says whether
    // its samples are complete.
    m_qtdAmostras = 0;
    Q_LoteSeparacao.ParamByName(QStringLiteral("id_lote_separacao")).setAsFloat(id);
    Q_LoteSeparacao.Open();
}

void LoteSeparacao::atualizarPreEtiqueta(DadosCaixa& caixa) {
    const double preEtiqueta = caixa.idPreEtiqueta.toFloat();
    const double agora = host::DataHoraServidor();
    Q_PreEtiqueta.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(0);
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_PRE_ETIQUETA")).setAsFloat(preEtiqueta);
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(0);
    Q_PreEtiqueta.ParamByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(0);
    Q_PreEtiqueta.Open();

    const auto param = [this](const char* nome) -> engine::Param& {
        return Q_AlteraPreEtiqueta.ParamByName(QString::fromLatin1(nome));
    };
    param("PESO_LIQUIDO").setAsFloat(ArredondarPeso(caixa.Peso_Gravar));
    param("TARA").setAsFloat(ArredondarPeso(caixa.p_tara));
    param("PECAS").setAsFloat(caixa.pecas);
    param("ID_LOTE_SEPARACAO").setAsFloat(caixa.idLote);
    param("DATA_CRIACAO").setAsDateTime(agora);
    param("SEQUENCIA_ETIQUETA").setAsInteger(caixa.sequencia);
    param("ID_TABELA_PCP").setAsFloat(caixa.numero_op.toDouble());
    param("AMOSTRA").setAsString(QStringLiteral("N"));
    // The pre-label keeps its sample marks; Null (a pre-label in no lot of the day) keeps
    // them as they are stored.
    param("AMOSTRA_AUTOMATICA").setValue(campo(Q_PreEtiqueta, "AMOSTRA_AUTOMATICA"));
    param("DATA_SEPARACAO_AMOSTRA").setValue(campo(Q_PreEtiqueta, "DATA_SEPARACAO_AMOSTRA"));
    param("USER_SEPARACAO_AMOSTRA").setValue(campo(Q_PreEtiqueta, "USER_SEPARACAO_AMOSTRA"));

    if (numero(Q_DestinoOP, "UTILIZA_COLETA_LOTE") == 1 && amostrar(caixa)) {
        param("AMOSTRA").setAsString(QStringLiteral("S"));
        param("AMOSTRA_AUTOMATICA").setAsInteger(1);
        param("DATA_SEPARACAO_AMOSTRA").setAsDateTime(agora);
        param("USER_SEPARACAO_AMOSTRA").setAsString(host::UsuarioBanco());
        caixa.vERRO = console::ERROR_0020();
    }

    const bool amostrasCompletas = m_qtdAmostras == numero(Q_LoteSeparacao, "TOTAL_AMOSTRAS");
    const bool ordemCompleta =
        ArredondarPeso(numero(Q_LoteSeparacao, "PESO_PRODUZIDO") + caixa.media) >=
        ArredondarPeso(numero(Q_DestinoOP, "QUANTIDADE_PRODUZIR"));
    param("ULTIMA_ETIQUETA_LOTE").setAsInteger(amostrasCompletas || ordemCompleta ? 1 : 0);
    param("ID_PRE_ETIQUETA").setAsFloat(preEtiqueta);
    Q_AlteraPreEtiqueta.ExecSQL();
}

// Whether the box is pulled as a sample: the lot's first box, its last box, or a box of
// the spread sampling once the lot has produced the next step's weight. Without spread
// sampling a middle box fails with ERROR_0018.
bool LoteSeparacao::amostrar(DadosCaixa& caixa) const {
    const double primeira = numero(Q_DestinoOP, "COLETA_PRIMEIRA_CAIXA_LOTE");
    const double ultima = numero(Q_DestinoOP, "COLETA_ULTIMA_CAIXA_LOTE");
    const double quantidade = numero(Q_DestinoOP, "QTDE_CAIXA_COLETA_LOTE");
    const double produzido = numero(Q_LoteSeparacao, "PESO_PRODUZIDO");
    const double limite = ArredondarPeso(numero(Q_LoteSeparacao, "PESO_LIMITE_LOTE"));
    if (primeira == 1 && caixa.sequencia == 1) {
        return true;
    }
    const double comMedia = ArredondarPeso(produzido + caixa.media);
    if (ultima == 1 && (comMedia == limite ||
                        comMedia >= ArredondarPeso(numero(Q_DestinoOP, "QUANTIDADE_PRODUZIR")))) {
        return true;
    }
    if (numero(Q_DestinoOP, "COLETA_ALEATORIA_CAIXA_LOTE") != 1) {
        caixa.vERRO = console::ERROR_0018();
        return false;
    }
    const double caixasEspalhadas = primeira + ultima + quantidade - 1;
    // Without boxes to spread there is no step; no box is a spread sample.
    if (caixasEspalhadas <= 0) {
        return false;
    }
    double passo = ArredondarPasso(limite / caixasEspalhadas);
    const double k = caixa.totalAmostraAuto - primeira + 1;
    if (k > 1) {
        passo *= k;
    }
    return ArredondarPasso(produzido) >= passo;
}

}  // namespace reading
