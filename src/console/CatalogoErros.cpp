/*
 * Builds the error catalogue once from the message constants by cutting each message at fixed
 * character offsets, composes the ERROR_0022 text with a weight still to produce, and reads the
 * numeric code back out of a recorded message. The offsets shared by entrada and codigoDoErro
 * depend on every message starting with "ERROR_" followed by four digits and ": ".
 */
#include "CatalogoErros.h"

#include "engine/FormatSettings.h"
#include "engine/Variant.h"
#include "host/Formatos.h"

namespace console {
namespace {

constexpr qsizetype kInicioCodigo = 6;  // "ERROR_" before the digits
constexpr qsizetype kDigitosCodigo = 4;
// For "ERROR_0016: Item já concluído!", left(6 + 4) gives "ERROR_0016" and mid(12) gives "Item já
// concluído!".
constexpr qsizetype kInicioTexto = 12;  // "ERROR_0000: "

ErroCatalogado entrada(const QString& texto, const QString& textoTabela = QString()) {
    return {texto.left(kInicioCodigo + kDigitosCodigo), texto,
            textoTabela.isEmpty() ? texto.mid(kInicioTexto) : textoTabela};
}

}  // namespace

const std::vector<ErroCatalogado>& catalogoErros() {
    // A function-local static is built on the first call and thread-safely initialised once; later
    // calls return the same vector.
    static const std::vector<ErroCatalogado> catalogo = {
        entrada(ERROR_0001()),
        entrada(ERROR_0002()),
        entrada(ERROR_0003()),
        entrada(ERROR_0004()),
        entrada(ERROR_0005()),
        entrada(ERROR_0006()),
        entrada(ERROR_0007()),
        entrada(ERROR_0008()),
        entrada(ERROR_0009()),
        // The error table repeats the code in this one description.
        entrada(ERROR_0010(), ERROR_0010()),
        entrada(ERROR_0011()),
        entrada(ERROR_0012()),
        entrada(ERROR_0013()),
        entrada(ERROR_0014()),
        entrada(ERROR_0015()),
        entrada(ERROR_0016()),
        entrada(ERROR_0017()),
        entrada(ERROR_0018()),
        entrada(ERROR_0019()),
        entrada(ERROR_0020(), QStringLiteral("Caixa selecionada para Coleta de Amostra.")),
        entrada(
            ERROR_0021(),
            QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto.")),
        entrada(ERROR_0022()),
        entrada(ERROR_9992()),
        entrada(ERROR_9993()),
        entrada(ERROR_9994()),
        entrada(ERROR_9995()),
        entrada(ERROR_9996()),
        entrada(ERROR_9997()),
        entrada(ERROR_9998()),
        entrada(ERROR_9999()),
    };
    return catalogo;
}

QString ERROR_0022_Composto(double idOrdemProducao, double pesoRestante) {
    // The separator comes from the current format settings at call time, so the same order id can
    // print differently when the settings change.
    const QChar decimal = engine::FormatSettings::current().decimalSeparator;
    return QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( ") +
           engine::floatToText(idOrdemProducao, decimal) + QStringLiteral(" ), falta pesar ") +
           host::formatarNumero(pesoRestante, 2) +
           QStringLiteral(" Kg, é necessário concluir a mesma!");
}

int codigoDoErro(const QString& mensagem) {
    // Trimming first keeps leading blanks from shifting the digit offsets; " ERROR_0020: x" still
    // yields 20.
    const QString texto = mensagem.trimmed();
    if (!texto.contains(QLatin1String("ERROR"))) {
        return 0;
    }
    bool numero = false;
    // The digits are always read at positions 6 to 9, wherever "ERROR" appears; "ERROR_ABCD: x"
    // fails toShort and yields 0.
    const int codigo = texto.mid(kInicioCodigo, kDigitosCodigo).toShort(&numero);
    return numero ? codigo : 0;
}

}  // namespace console
