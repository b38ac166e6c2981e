/*
 * Reads one grid event's weighing record from the database and turns it into labelled text fields
 * for the console. RegistroPesagemDoEvento runs the query and keeps one row. camposDoRegistro
 * formats that row, using textoVisivel so the device's raw reading shows its control characters by
 * name. It uses peso and inteiro so that null database values show as empty text.
 */
#include "RegistroPesagemEvento.h"

#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/Formatos.h"

namespace console {
namespace {

using host::pesagem::Registro;

// The ASCII control characters by their names, as a scale's or reader's manual writes them.
constexpr const char* kNomesControle[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                          "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                          "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                          "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Maps a code point to a readable name: a value below 32 gets its ASCII name from the table and
// 127 gets DEL. Anything else becomes U+ and at least four upper-case hex digits; for example,
// 0x0A gives "LF" and 0x85 gives "U+0085".
QString nomeDoCaractere(char32_t c) {
    if (c < std::size(kNomesControle)) {
        return QString::fromLatin1(kNomesControle[c]);
    }
    if (c == 0x7f) {
        return QStringLiteral("DEL");
    }
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString peso(const engine::Variant& valor) {
    // A null weight shows empty rather than as zero.
    return valor.isNull() ? QString() : host::formatarNumero(valor.toFloat(), 3);
}

QString inteiro(const engine::Variant& valor) {
    return valor.isNull() ? QString() : QString::number(valor.toInteger());
}

}  // namespace

std::optional<RegistroPesagemLido> RegistroPesagemDoEvento(double idProducaoAutomatica) {
    engine::Query consulta(host::kBancoDados);
    // One record per event; a second one (written by hand) shows after the first, as the
    // station's chain has it.
    consulta.setSql(QStringLiteral(
        "SELECT RP.NOME_TERMINAL, RP.SEQUENCIA, RP.ID_LINHA_PRODUCAO, RP.DATA_REGISTRO,\n"
        "       RP.LEITURA, RP.FORMATO_LEITURA, RP.PESO_BRUTO, RP.TARA, RP.PESO_LIQUIDO,\n"
        "       RP.ID_PRE_ETIQUETA, RP.NUMERO_CAIXA, RP.ID_PRODUCAO_AUTOMATICA,\n"
        "       RP.ID_LOTE_ENTRADA, RP.CODIGO_RESULTADO, RP.HASH_ANTERIOR, RP.HASH\n"
        "  FROM ORVEX_PCP.REGISTRO_PESAGEM RP\n"
        " WHERE RP.ID_PRODUCAO_AUTOMATICA = :id_producao_automatica\n"
        " ORDER BY RP.NOME_TERMINAL, RP.SEQUENCIA"));
    consulta.ParamByName(QStringLiteral("id_producao_automatica")).setAsFloat(idProducaoAutomatica);
    consulta.Open();
    // No row means the event has no record; otherwise only the first row in terminal and sequence
    // order is returned, even when several match.
    if (consulta.Eof()) {
        return std::nullopt;
    }
    return RegistroPesagemLido{host::pesagem::registroDaLinha(consulta),
                               consulta.FieldByName(QStringLiteral("HASH")).asString()};
}

QString textoVisivel(const QString& texto) {
    QString visivel;
    // Works on code points rather than UTF-16 units, so a character outside the basic plane is
    // tested and copied whole.
    for (const char32_t c : texto.toUcs4()) {
        if (QChar::isPrint(c)) {
            visivel += QString::fromUcs4(&c, 1);
        } else {
            visivel += QLatin1Char('<') + nomeDoCaractere(c) + QLatin1Char('>');
        }
    }
    return visivel;
}

// Values are already formatted strings; only the device's reading is marked long, so the window
// shows it in a multi-line box.
std::vector<CampoRegistro> camposDoRegistro(const RegistroPesagemLido& lido) {
    const Registro& r = lido.registro;
    return {
        {QStringLiteral("Estação"), r.nomeTerminal},
        {QStringLiteral("Sequência"), QString::number(r.sequencia)},
        {QStringLiteral("Data e hora"),
         engine::fromDayCount(r.dataRegistro).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
        {QStringLiteral("Leitura"),
         textoVisivel(host::pesagem::decodificarLeitura(r.leitura, r.formatoLeitura)), true},
        {QStringLiteral("Peso Bruto"), peso(r.pesoBruto)},
        {QStringLiteral("Tara"), peso(r.tara)},
        {QStringLiteral("Peso Liquido"), peso(r.pesoLiquido)},
        {QStringLiteral("Pré-etiqueta"), inteiro(r.idPreEtiqueta)},
        {QStringLiteral("Número da caixa"), r.numeroCaixa},
        {QStringLiteral("Resultado"), r.codigoResultado},
        {QStringLiteral("Hash"), lido.hash},
    };
}

QString textoSemRegistro() {
    return QStringLiteral("Sem registro de pesagem para este evento.");
}

}  // namespace console
