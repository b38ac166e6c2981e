#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace dialogs {

// A report painted onto a printer: the preview, a printer queue or a PDF file. Main thread.
class Relatorio {
public:
    virtual ~Relatorio() = default;
    // Paper, orientation and margins; applied to a printer before imprimir.
    virtual void configurarPagina(QPrinter& impressora) const = 0;
    // Paints every page onto a configured printer. Errors raise.
    virtual void imprimir(QPrinter& impressora) = 0;
};

// Writes a report to a PDF file; raises std::runtime_error when the file cannot be written.
void imprimirEmPdf(Relatorio& relatorio, const QString& arquivo);
// Prints a report on the default printer, without a dialog; raises when there is none.
void imprimirNaImpressora(Relatorio& relatorio);

// A report of one table: a header (title on the right, an optional logo in a frame on the
// left, header lines, two rules and the column headings) on every page, one detail row per
// record (a cell's lines are separated by "\n"; a wrapping cell breaks long text), and a
// footer with three texts given the page number and the page count.
class RelatorioTabela : public Relatorio {
public:
    struct Coluna {
        QString titulo;
        double largura;  // share of the page width
        Qt::Alignment alinhamento = Qt::AlignLeft;
        bool quebraLinha = false;
    };
    // Left, centre and right footer texts for a page (1-based) of a total.
    using Rodape = std::function<std::array<QString, 3>(int pagina, int total)>;

    QPageSize papel = QPageSize(QPageSize::A4);
    QMarginsF margensMm{6.35, 6.35, 6.35, 6.35};
    QString titulo;
    std::optional<QImage> logo;
    QStringList linhasCabecalho;
    std::vector<Coluna> colunas;
    std::vector<QStringList> linhas;
    Rodape rodape;
    // Runs before the pages are painted (the report engine's BeforePrint).
    std::function<void(RelatorioTabela&)> antesDeImprimir;

    void configurarPagina(QPrinter& impressora) const override;
    void imprimir(QPrinter& impressora) override;

    // The pages of the last imprimir, as ranges of detail rows [first, last).
    const std::vector<std::pair<int, int>>& paginas() const { return m_paginas; }

private:
    std::vector<std::pair<int, int>> m_paginas;
};

}  // namespace dialogs
