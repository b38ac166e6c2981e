/*
 * Loads a station's scale and peripheral parameters from the database into a
 * TParametrizacaoPeriferico record. MontarConsultaParametrizacao writes one SELECT that joins the
 * station's parameter row with its scale item and that item's scale model. abrirConsulta binds
 * station, company and item and opens the query. Linha reads the current row by column name with
 * typed conversions, and copiarLinha maps its columns onto the record.
 * CarregarParametrizacaoPeriferico copies the first row only when one exists, while
 * AbrirParametrosProducao opens a caller's query for the default item and leaves the reading to
 * the caller.
 */
#include "ParametrizacaoPeriferico.h"

#include "engine/Query.h"
#include "host/BancoDados.h"

namespace devices {

// The text is upper-cased once and compared against each name in turn. For example, "ímpar"
// becomes "ÍMPAR" and gives ppImpar.
TParidadePeriferico ParidadeDoTexto(const QString& texto) {
    const QString paridade = texto.toUpper();
    if (paridade == u"NENHUM") {
        return TParidadePeriferico::ppNenhum;
    }
    if (paridade == u"PAR") {
        return TParidadePeriferico::ppPar;
    }
    if (paridade == u"ÍMPAR") {
        return TParidadePeriferico::ppImpar;
    }
    if (paridade == u"MARCA") {
        return TParidadePeriferico::ppMarca;
    }
    // Any text not matched above ends here. So "IMPAR" written without the accent, or an empty
    // column, gives space parity.
    return TParidadePeriferico::ppEspaco;
}

TControleFluxo ControleFluxoDoTexto(const QString& texto) {
    const QString controle = texto.toUpper();
    if (controle == u"HARDWARE") {
        return TControleFluxo::cfHardware;
    }
    if (controle == u"SOFTWARE") {
        return TControleFluxo::cfSoftware;
    }
    // Unlike parity, an unmatched text means no flow control. "NENHUM" is not tested by name; it
    // reaches this line like any other text.
    return TControleFluxo::cfNenhum;
}

// The statement is assembled line by line after clearSql, so its text comes only from the lines
// below.
void MontarConsultaParametrizacao(engine::Query& consulta) {
    consulta.setDatabaseName(host::kBancoDados);
    consulta.clearSql();
    // In each NVL, the scale item's value wins and the station's value is the fallback. Because
    // PBI and B are left-joined, a station with no items still gives one row. In that row the item
    // columns are null, the station values fill the NVLs, ROTINA is 'G' and TAMANHO_BUFFER is 0.
    // With ITEM_BALANCA = 5, only the row whose item id is 5 passes, so a wrong item gives no row.
    // With 0, every item whose PADRAO is 1 or null passes, and so does the itemless row.
    const char16_t* const linhas[] = {
        u"SELECT /*ROTINASBALANCA*/",
        u"       P.ID_PARAMETRO_BALANCA,",
        u"       PBI.ID_PARAMETRO_BALANCA_ITEM id_parametro_balanca_item,",
        // The scale item's serial and weight-string settings, else the station's.
        u"       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,",
        u"       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,",
        u"       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,",
        u"       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,",
        u"       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,",
        u"       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,",
        u"       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) "
        u"CASAS_DECIMAIS_ARREDONDA_PESO,",
        u"       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,",
        u"       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,",
        u"       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,",
        u"       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,",
        u"       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,",
        u"       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,",
        u"       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,",
        u"       NVL(PBI.PORTA, P.PORTA) PORTA,",
        u"       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,",
        u"       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,",
        u"       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) "
        u"QUANTIDADE_VERIFICACAO_PESO,",
        u"       NVL(PBI.SLEEP, P.SLEEP) SLEEP,",
        u"       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,",
        u"       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) "
        u"UTILIZA_ESTABILIZACAO_BALANCA,",
        u"       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) "
        u"VARIACAO_VERIFICACAO_PESO,",
        // The scale model's, with the station's or built-in defaults.
        u"       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,",
        u"       NVL(B.ROTINA, 'G') ROTINA,",
        u"       NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,",
        u"       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,",
        u"       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) "
        u"POSICAO_INICIO_SEQ_PESAGEM,",
        u"       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,",
        // The scale item's alone.
        u"       PBI.COMANDO_LEITURA_BALANCA,",
        u"       PBI.PROTOCOLO_CAPTURA_PESO,",
        u"       PBI.COMUNICACAO,",
        u"       PBI.DETECTAR_PORTA_SERIAL detectar_porta_serial,",
        u"       PBI.IP,",
        u"       PBI.IP_PORTA,",
        // The station's alone.
        u"       P.UTILIZA_ESTABILIZACAO_BALANCAO,",
        u"       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,",
        u"       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,",
        u"       P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,",
        u"       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2,",
        u"       P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2,",
        u"       P.BITS_DADOS_LEITOR_2, P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2,",
        u"       P.CONTROLE_FLUXO_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2,",
        u"       P.TAMANHO_STRING_LEITOR_2,",
        u"       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH,",
        u"       P.BITS_DADOS_LEITOR_PH, P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH,",
        u"       P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH,",
        u"       P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,",
        u"       P.NUMERO_DECIMAIS_MEDICAO_PH, P.TAMANHO_STRING_LEITOR_PH,",
        u"       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,",
        u"       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO,",
        u"       P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_PORTA,",
        u"       P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_BITS_PARADA,",
        u"       P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,",
        u"       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,",
        u"       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,",
        u"       P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,",
        u"       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2,",
        u"       P.TERMINAL_DIF",
        u"  FROM ORVEX_PCP.PARAMETRO_BALANCA P",
        u"  LEFT JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI",
        u"    ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA",
        u"  LEFT JOIN ORVEX_PCP.BALANCA B",
        u"    ON B.ID_BALANCA = PBI.ID_BALANCA",
        u" WHERE P.ESTACAO = :NOME_ESTACAO",
        u"   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        // Item 0 asks for the station's default item; an item without PADRAO counts as one.
        u"   AND ((:ITEM_BALANCA <> 0 AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA)",
        u"        OR (:ITEM_BALANCA = 0 AND NVL(PBI.PADRAO, 1) = 1))",
    };
    // Adjacent string literals, as in the CASAS_DECIMAIS_ARREDONDA_PESO entry, were joined by the
    // compiler into one element. So each element here is added as one whole line.
    for (const char16_t* linha : linhas) {
        consulta.addLine(QString::fromUtf16(linha));
    }
}

namespace {

// The statement is built before the parameters are bound, since the names bound here are the ones
// it declares. ITEM_BALANCA appears three times in the text but is bound once by name.
void abrirConsulta(engine::Query& consulta, qint64 codigoEmpresa, const QString& nomeEstacao,
                   qint64 itemBalanca) {
    MontarConsultaParametrizacao(consulta);
    consulta.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    consulta.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    consulta.ParamByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
    consulta.Open();
}

// Reads the current row of the loading query by column name.
class Linha {
public:
    // Holds a reference to the query, not a copy of a row. Each accessor reads whatever row is
    // current at the moment of the call, so a Linha must not outlive its query.
    explicit Linha(const engine::Query& consulta) : m_consulta(consulta) {}
    QString texto(const char* coluna) const { return campo(coluna).asString(); }
    QString maiusculo(const char* coluna) const { return texto(coluna).toUpper(); }
    // An empty column gives an empty string. "ST" gives "S".
    QString primeiroCaractere(const char* coluna) const { return texto(coluna).left(1); }
    int inteiro(const char* coluna) const { return int(campo(coluna).asInteger()); }
    qint64 numero(const char* coluna) const { return campo(coluna).asInteger(); }
    qint16 curto(const char* coluna) const { return qint16(campo(coluna).asInteger()); }
    double real(const char* coluna) const { return campo(coluna).asFloat(); }
    // Only exactly 1 counts as true; 2 or 0 give false.
    bool um(const char* coluna) const { return campo(coluna).asInteger() == 1; }
    TParidadePeriferico paridade(const char* coluna) const {
        return ParidadeDoTexto(texto(coluna));
    }
    TControleFluxo controleFluxo(const char* coluna) const {
        return ControleFluxoDoTexto(texto(coluna));
    }

private:
    // The field is looked up by name on every call. The names passed in must match the column
    // aliases of the statement.
    engine::Field campo(const char* coluna) const { return m_consulta.FieldByName(coluna); }
    const engine::Query& m_consulta;
};

// Copies one row field by field. The target's initial values are overwritten for every column
// listed here, so a null column gives whatever the field conversion yields for null, not the
// struct's default.
void copiarLinha(const Linha& l, TParametrizacaoPeriferico& p) {
    // Marks the record as loaded from a row. CarregarParametrizacaoPeriferico leaves it false when
    // no row is found.
    p.Parametrizado = true;
    p.ArmazenaBuffer = l.um("ARMAZENA_BUFFER");
    p.Balanca = l.maiusculo("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = l.maiusculo("ROTINA");
    p.PortaComunicacao = l.maiusculo("PORTA");
    p.TempoEspera = l.inteiro("SLEEP");
    p.CaracterEstab = l.primeiroCaractere("CARACTER_ESTAB");
    p.CaracterOsc = l.primeiroCaractere("CARACTER_ZERADA");
    p.MascaraStringPeso = l.texto("MASCARA_STRING_PESO");
    // Kept as a whole number, not reduced through um(), so values other than 0 and 1 reach the
    // caller unchanged.
    p.UtilizaEstabilizacaoBalanca = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = l.inteiro("TAMANHO_BUFFER");
    p.TamanhoString = l.inteiro("TAMANHO_STRING");
    p.NumeroDecimais = l.inteiro("NUMERO_DECIMAIS");
    // INICIO_STRING and FIM_STRING are read as numbers and stored as character codes, not as text.
    p.CaracterInicio = l.inteiro("INICIO_STRING");
    p.CaracterFim = l.inteiro("FIM_STRING");
    p.PosicoesInicioPeso = l.inteiro("POSICOES_PESO");
    p.PosicoesInicioEstab = l.inteiro("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = l.inteiro("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = l.inteiro("VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = l.inteiro("BITS_SEGUNDOS");
    p.BitsDados = l.inteiro("BITS_DADOS");
    // Stop bits are read as a real number so that a value of 1.5 survives.
    p.BitsParada = l.real("BITS_PARADA");
    p.Paridade = l.paridade("PARIDADE");
    p.ControleFluxo = l.controleFluxo("CONTROLE_FLUXO");
    p.IntervaloPeso = l.inteiro("INTERVALO_PESO");

    // Reader port names are upper-cased like the scale port, so a lower-case name stored in the
    // database compares equal to its upper-case form later.
    p.PortaComunicacaoLeitor = l.maiusculo("PORTA_LEITOR");
    p.TipoLeitor = l.texto("TIPO_LEITOR");
    p.StringInicioLeitor = l.texto("STRING_INICIO_LEITOR");
    p.StringFimLeitor = l.texto("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = l.inteiro("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = l.inteiro("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = l.real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = l.paridade("PARIDADE_LEITOR");
    p.ControleFluxoLeitor = l.controleFluxo("CONTROLE_FLUXO_LEITOR");
    p.EnviarFeedBackLeitorSerial = l.inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = l.inteiro("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = l.inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = l.inteiro("TAMANHO_SEQ_PESAGEM");

    p.AtivaLeitor2 = l.inteiro("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = l.maiusculo("PORTA_LEITOR_2");
    p.TipoLeitor2 = l.texto("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = l.texto("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = l.texto("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = l.inteiro("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = l.inteiro("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = l.real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = l.paridade("PARIDADE_LEITOR_2");
    p.ControleFluxoLeitor2 = l.controleFluxo("CONTROLE_FLUXO_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = l.inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");

    p.PortaComunicacaoLeitorPH = l.maiusculo("PORTA_LEITOR_PH");
    p.TipoLeitorPH = l.texto("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = l.inteiro("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = l.inteiro("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = l.real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = l.paridade("PARIDADE_LEITOR_PH");
    p.ControleFluxoLeitorPH = l.controleFluxo("CONTROLE_FLUXO_LEITOR_PH");
    p.TerminalPossuiLeitorPH = l.inteiro("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = l.texto("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = l.texto("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = l.inteiro("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = l.inteiro("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = l.inteiro("NUMERO_DECIMAIS_MEDICAO_PH");

    p.UsaSpoolImpressaoEtiqueta = l.um("USA_SPOOL_IMPRESSAO_ETIQUETA");
    p.TerminalSemPortaSerial = l.inteiro("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = l.inteiro("UTILIZA_RFID");

    p.EquipClasConfirmacaoAuto = l.um("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = l.texto("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = l.texto("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = l.maiusculo("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = l.inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = l.inteiro("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = l.inteiro("EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = l.paridade("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = l.controleFluxo("EQUIP_CLAS_CONTROLE_FLUXO");
    // The classification positions and lengths are narrowed to 16-bit fields through curto.
    p.PosicaoInicialToucinho = l.curto("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = l.curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = l.curto("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = l.curto("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = l.curto("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = l.curto("EQUIP_CLAS_TAMANHO_PCM");

    // PROTOCOLO_CAPTURA_PESO feeds both protocoloBalancaPrix and protocoloCapturaPeso, so the two
    // fields always hold the same value after a load.
    p.ComandoLeituraPrix = l.curto("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = l.curto("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = l.curto("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = l.curto("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = l.texto("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = l.texto("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = l.texto("COMUNICACAO");
    p.balancaIP = l.texto("IP");
    p.balancaIpPorta = l.curto("IP_PORTA");
    p.terminalDIF = l.curto("TERMINAL_DIF");
    p.detectar_porta_serial = l.curto("detectar_porta_serial");
    // Ids are read as 64-bit numbers through numero, not inteiro, before being wrapped in
    // engine::Variant.
    p.id_parametro_balanca_item = engine::Variant(l.numero("id_parametro_balanca_item"));
    p.id_parametro_balanca = engine::Variant(l.numero("ID_PARAMETRO_BALANCA"));
}

}  // namespace

// Always asks for item 0, the station's default item. The query is left open on its first row for
// the caller, and nothing is copied into a record.
void AbrirParametrosProducao(engine::Query& Q_ParametrosProducao, qint64 codigoEmpresa,
                             const QString& nomeEstacao) {
    abrirConsulta(Q_ParametrosProducao, codigoEmpresa, nomeEstacao, 0);
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(qint64 codigoEmpresa,
                                                           const QString& nomeEstacao,
                                                           qint64 itemBalanca) {
    // Starts from the struct's default values. These are what the caller gets back when no row
    // matches.
    TParametrizacaoPeriferico parametro;
    engine::Query consulta(host::kBancoDados);
    abrirConsulta(consulta, codigoEmpresa, nomeEstacao, itemBalanca);
    // Eof right after opening means the filter matched no row. The record then returns untouched,
    // with Parametrizado false. When several default items match, only the first row is copied.
    if (!consulta.Eof()) {
        copiarLinha(Linha(consulta), parametro);
    }
    return parametro;
}

}  // namespace devices
