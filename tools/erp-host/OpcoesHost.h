#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of erp-host.
struct OpcoesHost {
    QString banco = QStringLiteral("erp-demo.db");
    QString idioma = QStringLiteral("1");  // the LANGUAGE row the host leaves: 1, 2 or 3
    int empresa = 1;                       // the host's company: DEFAULT COMPANY
    bool modal = true;
    QString capturaTela;                 // PNG of the console, when set
    std::optional<int> fecharAposMs;     // close the console this long after it shows
    QString biblioteca;                  // the station library; the built one by default
    std::optional<double> layoutTeste;   // print one test label of this layout and exit
    QString portaTeste;                  // the printer port of the test label
    std::optional<double> layoutPrevia;  // draw the test label of this layout as PNG and exit
    QString pngPrevia;                   // where that picture goes
    std::optional<int> linha;            // the console's line (id_linha_producao), chosen once open
    QDate data;                          // the console's production date, when valid
    QString tabelaErrosPdf;              // write the console's error table as PDF and exit
    // Headless production on the chosen line: press "Iniciar", then "Parar" after that many
    // boxes were recorded or that long, whichever comes first; then close.
    bool iniciar = false;
    std::optional<int> pararAposCaixas;
    std::optional<int> rodarMs;

    // Reads the arguments after the program's name; none when --help or --version was asked
    // and answered. Raises ferramentas::ErroUso with the reason.
    static std::optional<OpcoesHost> ler(const QStringList& argumentos);
};
