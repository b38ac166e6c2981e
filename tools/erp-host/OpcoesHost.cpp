/*
 * Turns erp-host's arguments into an OpcoesHost and raises ErroUso for any that cannot run. ler
 * declares each option with its value name and help line, then hands them to a LinhaComando, which
 * parses them and answers --help and --version. It then converts each value that was set and
 * leaves the struct's defaults for the rest. Numbers go through inteiro, the language through
 * idiomaDoHost and the date through a fixed dd/MM/yyyy format. Options that depend on each other
 * are checked only after all values are read, so a malformed number is reported before a missing
 * companion option.
 */
#include "OpcoesHost.h"

#include "LinhaComando.h"

using ferramentas::ErroUso;

namespace {

// Printed by --help in place of the parser's own usage line, before the option list; it shows the
// three ways erp-host is run.
const QString kSinopse = QStringLiteral(
    "usage: erp-host [--db PATH|URI] [--language N] [--company N] [--modal | --non-modal]\n"
    "                [--screenshot FILE] [--close-after MS] [--library PATH]\n"
    "                [--line ID] [--date DD/MM/YYYY] [--error-table-pdf FILE]\n"
    "                [--start [--stop-after-boxes N] [--run-ms MS]]\n"
    "       erp-host [--db PATH] --test-label LAYOUT_ID --port PORT\n"
    "       erp-host [--db PATH] --preview-label LAYOUT_ID --png FILE\n"
    "Stands in for the ERP host: opens a stand-in database and the station's console.\n");

int inteiro(const QString& opcao, const QString& texto) {
    bool numero = false;
    const int valor = texto.toInt(&numero);
    // Zero is accepted and negatives are not: --run-ms -5 gives "--run-ms wants a whole number,
    // not -5". Text such as 12x fails toInt and is rejected the same way.
    if (!numero || valor < 0) {
        throw ErroUso(opcao + QStringLiteral(" wants a whole number, not ") + texto);
    }
    return valor;
}

// The host's languages: 1 Portuguese, 2 Spanish, 3 English.
QString idiomaDoHost(const QString& opcao, const QString& texto) {
    bool numero = false;
    const int valor = texto.toInt(&numero);
    if (!numero || valor < 1 || valor > 3) {
        throw ErroUso(opcao +
                      QStringLiteral(" wants 1 (Portuguese), 2 (Spanish) or 3 (English), not ") +
                      texto);
    }
    // Returned as text rebuilt from the number, so --language 03 yields "3", the same as
    // --language 3.
    return QString::number(valor);
}

QCommandLineOption comValor(const QString& nome, const QString& valor, const QString& descricao) {
    // Only reorders the arguments, since QCommandLineOption takes the description before the value
    // name. A non-empty value name is what makes the option take a value.
    return QCommandLineOption(nome, descricao, valor);
}

}  // namespace

std::optional<OpcoesHost> OpcoesHost::ler(const QStringList& argumentos) {
    const QCommandLineOption db = comValor(
        QStringLiteral("db"), QStringLiteral("PATH|URI"),
        QStringLiteral("The ERP stand-in database: a file, created with the demo plant when "
                       "missing (erp-demo.db), or a PostgreSQL database, "
                       "postgresql://user@host:port/db (made by station-db create; the "
                       "password comes from PGPASSWORD or the password file)."));
    const QCommandLineOption language =
        comValor(QStringLiteral("language"), QStringLiteral("N"),
                 QStringLiteral("The host's LANGUAGE: 1 Portuguese (default), 2 Spanish, 3 "
                                "English."));
    const QCommandLineOption company =
        comValor(QStringLiteral("company"), QStringLiteral("N"),
                 QStringLiteral("The host's company, DEFAULT COMPANY (1)."));
    const QCommandLineOption modal(QStringLiteral("modal"),
                                   QStringLiteral("Opens the console modally (default)."));
    const QCommandLineOption naoModal(
        QStringLiteral("non-modal"),
        QStringLiteral("Opens the console without waiting for it (the last of --modal and "
                       "--non-modal holds)."));
    const QCommandLineOption screenshot =
        comValor(QStringLiteral("screenshot"), QStringLiteral("FILE"),
                 QStringLiteral("Writes the console as PNG once it shows (with --start: at the "
                                "end)."));
    const QCommandLineOption closeAfter =
        comValor(QStringLiteral("close-after"), QStringLiteral("MS"),
                 QStringLiteral("Closes the console MS milliseconds after it shows."));
    const QCommandLineOption library =
        comValor(QStringLiteral("library"), QStringLiteral("PATH"),
                 QStringLiteral("The station library to load (default: the one installed with "
                                "erp-host, else the one built with it)."));
    const QCommandLineOption line =
        comValor(QStringLiteral("line"), QStringLiteral("ID"),
                 QStringLiteral("Chooses the line ID in the console once it opens and loads its "
                                "grid."));
    const QCommandLineOption date =
        comValor(QStringLiteral("date"), QStringLiteral("DD/MM/YYYY"),
                 QStringLiteral("The console's production date (with --line, or today's line "
                                "list)."));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("Presses \"Iniciar\" on the --line; \"Parar\", then close, 1.5 s after the "
                       "--stop-after-boxes Nth box was recorded or after --run-ms MS, or on "
                       "SIGTERM or SIGINT; status 0 when the line ran until then, 1 when it "
                       "stopped on its own or never started."));
    const QCommandLineOption stopAfterBoxes =
        comValor(QStringLiteral("stop-after-boxes"), QStringLiteral("N"),
                 QStringLiteral("With --start: stops after the Nth box recorded."));
    const QCommandLineOption runMs =
        comValor(QStringLiteral("run-ms"), QStringLiteral("MS"),
                 QStringLiteral("With --start: stops after MS milliseconds."));
    const QCommandLineOption errorTablePdf =
        comValor(QStringLiteral("error-table-pdf"), QStringLiteral("FILE"),
                 QStringLiteral("Writes the console's error table report to FILE as PDF and "
                                "exits."));
    const QCommandLineOption testLabel =
        comValor(QStringLiteral("test-label"), QStringLiteral("LAYOUT_ID"),
                 QStringLiteral("Prints one label of the layout through a label job on --port and "
                                "exits with status 0 when it printed."));
    const QCommandLineOption port =
        comValor(QStringLiteral("port"), QStringLiteral("PORT"),
                 QStringLiteral("The printer port of --test-label: a file or device, LPTn, "
                                "HOST:PORT for a network printer, PRN."));
    const QCommandLineOption previewLabel =
        comValor(QStringLiteral("preview-label"), QStringLiteral("LAYOUT_ID"),
                 QStringLiteral("Draws the test label of the layout as PNG in --png and exits."));
    const QCommandLineOption png = comValor(QStringLiteral("png"), QStringLiteral("FILE"),
                                            QStringLiteral("Where --preview-label draws."));

    ferramentas::LinhaComando comando(QStringLiteral("erp-host"), kSinopse);
    // Each option goes through adicionar, so that esperaValor can find it when the last argument
    // lacks its value.
    for (const QCommandLineOption& opcao :
         {db, language, company, modal, naoModal, screenshot, closeAfter, library, line, date,
          start, stopAfterBoxes, runMs, errorTablePdf, testLabel, port, previewLabel, png}) {
        comando.adicionar(opcao);
    }
    if (!comando.ler(argumentos)) {
        return std::nullopt;
    }
    const QCommandLineParser& lido = comando.parser();
    // No positional argument is declared, so any word that is not an option or an option's value
    // ends the run here.
    if (!lido.positionalArguments().isEmpty()) {
        throw ErroUso(QStringLiteral("unexpected argument ") +
                      lido.positionalArguments().constFirst());
    }
    // Builds the message prefix from the option's first name, so a bad --close-after value is
    // reported as --close-after.
    const auto numero = [&lido](const QCommandLineOption& opcao) {
        return inteiro(QStringLiteral("--") + opcao.names().constFirst(), lido.value(opcao));
    };
    // Starts from the struct's defaults: erp-demo.db, language 1, company 1, modal.
    OpcoesHost opcoes;
    if (lido.isSet(db)) {
        opcoes.banco = lido.value(db);
    }
    if (lido.isSet(language)) {
        opcoes.idioma = idiomaDoHost(QStringLiteral("--language"), lido.value(language));
    }
    if (lido.isSet(company)) {
        opcoes.empresa = numero(company);
    }
    // The last of --modal and --non-modal holds.
    const QStringList nomes = lido.optionNames();
    // optionNames lists the names in the order they were typed. --non-modal --modal gives indexes
    // 0 and 1, so the console is modal. --modal --non-modal gives 1 and 0, so it is not.
    // --non-modal alone compares 0 with -1, so it is not modal. Without --non-modal the console is
    // always modal.
    opcoes.modal = !lido.isSet(naoModal) || nomes.lastIndexOf(QStringLiteral("non-modal")) <
                                                nomes.lastIndexOf(QStringLiteral("modal"));
    if (lido.isSet(line)) {
        opcoes.linha = numero(line);
    }
    if (lido.isSet(date)) {
        // Text that does not match dd/MM/yyyy, or a day that does not exist in its month, yields
        // an invalid QDate and is rejected.
        opcoes.data = QDate::fromString(lido.value(date), QStringLiteral("dd/MM/yyyy"));
        if (!opcoes.data.isValid()) {
            throw ErroUso(QStringLiteral("--date wants a date dd/mm/yyyy, not ") +
                          lido.value(date));
        }
    }
    // --start takes no value, so iniciar only records whether it appeared.
    opcoes.iniciar = lido.isSet(start);
    if (lido.isSet(stopAfterBoxes)) {
        opcoes.pararAposCaixas = numero(stopAfterBoxes);
    }
    if (lido.isSet(runMs)) {
        opcoes.rodarMs = numero(runMs);
    }
    // An option that was not given returns an empty string from value, so these fields stay empty,
    // which means the feature was not asked for.
    opcoes.tabelaErrosPdf = lido.value(errorTablePdf);
    opcoes.capturaTela = lido.value(screenshot);
    if (lido.isSet(closeAfter)) {
        opcoes.fecharAposMs = numero(closeAfter);
    }
    opcoes.biblioteca = lido.value(library);
    if (lido.isSet(testLabel)) {
        // The layout id is read as a whole number and stored in the optional double field.
        opcoes.layoutTeste = numero(testLabel);
    }
    if (lido.isSet(previewLabel)) {
        opcoes.layoutPrevia = numero(previewLabel);
    }
    opcoes.pngPrevia = lido.value(png);
    opcoes.portaTeste = lido.value(port);

    // These checks test whether an optional holds a value, not what the value is.
    // --stop-after-boxes 0 still counts as given and still needs --start, and --test-label 0 still
    // needs --port.
    if (opcoes.iniciar && !opcoes.linha) {
        throw ErroUso(QStringLiteral("--start wants --line"));
    }
    if ((opcoes.pararAposCaixas || opcoes.rodarMs) && !opcoes.iniciar) {
        throw ErroUso(QStringLiteral("--stop-after-boxes and --run-ms go with --start"));
    }
    if (opcoes.layoutTeste && opcoes.portaTeste.isEmpty()) {
        throw ErroUso(QStringLiteral("--test-label wants --port"));
    }
    if (opcoes.layoutPrevia && opcoes.pngPrevia.isEmpty()) {
        throw ErroUso(QStringLiteral("--preview-label wants --png"));
    }
    return opcoes;
}
