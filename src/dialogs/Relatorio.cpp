/*
 * Two functions build a printer, either a PDF file or the default queue, apply the report's page
 * setup and call imprimir. RelatorioTabela::imprimir first runs antesDeImprimir, so that hook may
 * still change rows, columns or texts. It then measures in device pixels: column offsets from
 * width shares, each row's height from its tallest wrapped cell, and the space left between header
 * and footer. The rows are split into page ranges kept in m_paginas, then each page is painted
 * with header, rows and footer.
 */
#include "Relatorio.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace dialogs {
namespace {

// In millimetres, converted with the printer's resolution inside imprimir.
constexpr double kAlturaLogoMm = 16;
constexpr double kLarguraLogoMm = 40;
constexpr double kFolgaMm = 1.2;

QFont fonte(double pontos, bool negrito = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// The column's horizontal alignment, always centred vertically, with word wrap on request;
// measuring and drawing use the same flags so measured heights match painted text.
int flagsDaColuna(const RelatorioTabela::Coluna& coluna) {
    return int(coluna.alinhamento | Qt::AlignVCenter) | (coluna.quebraLinha ? Qt::TextWordWrap : 0);
}

}  // namespace

void imprimirEmPdf(Relatorio& relatorio, const QString& arquivo) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    relatorio.configurarPagina(impressora);
    relatorio.imprimir(impressora);
}

void imprimirNaImpressora(Relatorio& relatorio) {
    // Checked before a printer is built, so a missing default raises instead of printing nowhere.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        throw std::runtime_error("Nenhuma impressora padrão instalada.");
    }
    QPrinter impressora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    relatorio.configurarPagina(impressora);
    relatorio.imprimir(impressora);
}

void RelatorioTabela::configurarPagina(QPrinter& impressora) const {
    impressora.setPageLayout(
        QPageLayout(papel, QPageLayout::Portrait, margensMm, QPageLayout::Millimeter));
}

void RelatorioTabela::imprimir(QPrinter& impressora) {
    if (antesDeImprimir) {
        antesDeImprimir(*this);
    }
    QPainter pintor;
    if (!pintor.begin(&impressora)) {
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    }
    // Pixels per millimetre; at 600 dpi 1 mm is about 23.6 px.
    const double mm = impressora.resolution() / 25.4;
    // The paintable area inside the margins, with its origin where the painter's (0, 0) is.
    const QRectF pagina(QPointF(0, 0),
                        impressora.pageLayout().paintRectPixels(impressora.resolution()).size());
    const double folga = kFolgaMm * mm;

    const QFont fonteTitulo = fonte(14, true);
    const QFont fonteCabecalho = fonte(9, true);
    const QFont fonteDetalhe = fonte(8);
    const QFont fonteRodape = fonte(7);
    const QFontMetricsF medidaCabecalho(fonteCabecalho, &impressora);
    const QFontMetricsF medidaDetalhe(fonteDetalhe, &impressora);
    const QFontMetricsF medidaRodape(fonteRodape, &impressora);

    std::vector<QRectF> celulas;  // x and width of each column
    double x = 0;
    for (const Coluna& coluna : colunas) {
        // Shares are used as given, without scaling them to sum 1; 0.25 of a 1000 px width is 250
        // px.
        const double largura = coluna.largura * pagina.width();
        celulas.emplace_back(x, 0, largura, 0);
        x += largura;
    }

    // Header: logo frame and title, header lines, two rules, column headings.
    const double alturaTopo = kAlturaLogoMm * mm;
    // Sums the logo band, one line per header line, the space before the first rule, and the
    // headings band with its own space above and below; the painting loop advances y by exactly
    // these steps.
    const double alturaLinhas = linhasCabecalho.size() * medidaCabecalho.height();
    const double alturaTitulos = medidaCabecalho.height() + 2 * folga;
    const double alturaCabecalho = alturaTopo + alturaLinhas + 2 * folga + alturaTitulos;
    const double alturaRodape = medidaRodape.height() + 2 * folga;

    std::vector<double> alturas;
    for (const QStringList& linha : linhas) {
        // At least one detail line; each cell is measured inside its width minus both insets with
        // an unbounded height, and cells beyond the row's or the columns' count are ignored.
        double altura = medidaDetalhe.height();
        for (size_t c = 0; c < colunas.size() && c < size_t(linha.size()); ++c) {
            const QRectF caixa =
                medidaDetalhe.boundingRect(QRectF(0, 0, celulas[c].width() - 2 * folga, 1e6),
                                           flagsDaColuna(colunas[c]), linha.at(int(c)));
            altura = std::max(altura, caixa.height());
        }
        alturas.push_back(altura + 2 * folga);
    }

    const double alturaUtil = pagina.height() - alturaCabecalho - alturaRodape;
    m_paginas.clear();
    int inicio = 0;
    double ocupado = 0;
    for (int i = 0; i < int(alturas.size()); ++i) {
        // A row that does not fit starts a new page unless it is the first on its page, so a row
        // taller than the space gets a page of its own and overflows it; with 100 px of space,
        // heights 40, 40, 40 give [0,2) and [2,3).
        if (ocupado + alturas[i] > alturaUtil && i > inicio) {
            m_paginas.emplace_back(inicio, i);
            inicio = i;
            ocupado = 0;
        }
        ocupado += alturas[i];
    }
    // Also closes the last page; with no rows this adds one empty range, so header and footer
    // still print once.
    m_paginas.emplace_back(inicio, int(alturas.size()));

    // The count is fixed before any painting, so each footer can show "page of total".
    const int total = int(m_paginas.size());
    for (int p = 0; p < total; ++p) {
        if (p > 0) {
            impressora.newPage();
        }
        if (logo && !logo->isNull()) {
            // Stretched into the 40×16 mm frame without keeping its proportions.
            pintor.drawImage(QRectF(0, 0, kLarguraLogoMm * mm, alturaTopo), *logo);
        }
        pintor.setFont(fonteTitulo);
        pintor.drawText(QRectF(0, 0, pagina.width(), alturaTopo), Qt::AlignRight | Qt::AlignVCenter,
                        titulo);
        double y = alturaTopo;
        pintor.setFont(fonteCabecalho);
        for (const QString& texto : linhasCabecalho) {
            pintor.drawText(QRectF(0, y, pagina.width(), medidaCabecalho.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, texto);
            y += medidaCabecalho.height();
        }
        y += folga;
        pintor.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
        for (size_t c = 0; c < colunas.size(); ++c) {
            pintor.drawText(
                QRectF(celulas[c].x() + folga, y, celulas[c].width() - 2 * folga, alturaTitulos),
                Qt::AlignCenter, colunas[c].titulo);
        }
        y += alturaTitulos;
        pintor.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
        y += folga;

        pintor.setFont(fonteDetalhe);
        for (int i = m_paginas[p].first; i < m_paginas[p].second; ++i) {
            const QStringList& linha = linhas[i];
            for (size_t c = 0; c < colunas.size() && c < size_t(linha.size()); ++c) {
                const QRectF caixa(celulas[c].x(), y, celulas[c].width(), alturas[i]);
                // Each cell gets a frame of the full row height, with its text inset by the gap on
                // every side.
                pintor.drawRect(caixa);
                pintor.drawText(caixa.adjusted(folga, folga, -folga, -folga),
                                flagsDaColuna(colunas[c]), linha.at(int(c)));
            }
            y += alturas[i];
        }

        if (rodape) {
            // The three texts share one band anchored to the page bottom, not after the last row,
            // with a rule just above it.
            const auto textos = rodape(p + 1, total);
            pintor.setFont(fonteRodape);
            const QRectF faixa(0, pagina.height() - alturaRodape + folga, pagina.width(),
                               medidaRodape.height());
            pintor.drawLine(QPointF(0, faixa.top() - folga),
                            QPointF(pagina.width(), faixa.top() - folga));
            pintor.drawText(faixa, Qt::AlignLeft | Qt::AlignVCenter, textos[0]);
            pintor.drawText(faixa, Qt::AlignHCenter | Qt::AlignVCenter, textos[1]);
            pintor.drawText(faixa, Qt::AlignRight | Qt::AlignVCenter, textos[2]);
        }
    }
    pintor.end();
}

}  // namespace dialogs
