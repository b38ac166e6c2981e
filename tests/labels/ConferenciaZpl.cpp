/*
 * Test helpers that inspect label pictures. They decode barcodes with the external zbarimg and
 * dmtxread programs, measure where dark dots lie, render the same ZPL with a node-based reference
 * renderer, and compare that picture with labels::DesenharRotuloZpl field by field.
 * compararComReferencia drives the others. It parses the ZPL, draws our picture while collecting
 * each field's area, and asks desenhoReferencia for a picture of the same size. It then applies
 * faixas and caixaEscura to both pictures within a window around each area. Failures are reported
 * through GoogleTest EXPECT macros rather than return values, so these helpers must run inside a
 * test.
 */
#include "ConferenciaZpl.h"

#include "labels/DesenhoZpl.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace conferencia {
namespace {

// A dot is dark when its gray level is below 128, the midpoint of 0..255: gray 127 is dark, 128 is
// light.
bool escuro(const QImage& imagem, int x, int y) {
    return qGray(imagem.pixel(x, y)) < 128;
}

// Runs a decoder on the picture and returns its output lines; an exit status of
// semCodigo means that it found nothing.
QStringList decodificar(const QString& programa, const QStringList& argumentos, int semCodigo) {
    QProcess processo;
    processo.start(programa, argumentos);
    EXPECT_TRUE(processo.waitForFinished(120000)) << programa.toStdString() << " did not finish";
    // Only a normal exit with a code other than semCodigo counts as a read; a crash, timeout or
    // other error fails the EXPECT below and yields no lines.
    const bool encontrou =
        processo.exitStatus() == QProcess::NormalExit && processo.exitCode() != semCodigo;
    EXPECT_TRUE(encontrou || processo.exitCode() == semCodigo)
        << programa.toStdString() << ": " << processo.readAllStandardError().toStdString();
    if (!encontrou) {
        return {};
    }
    // Output is split into lines, dropping empty ones such as the final newline.
    return QString::fromUtf8(processo.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

QStringList codigosLidos(const QImage& imagem) {
    // The PNG lives in a temporary folder removed when pasta goes out of scope, after both
    // decoders have finished with it.
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("etiqueta.png"));
    EXPECT_TRUE(imagem.save(arquivo));
    // zbarimg exits 4 when it finds no barcode; dmtxread exits 1.
    QStringList lidos = decodificar(QStringLiteral("zbarimg"),
                                    {QStringLiteral("-q"), QStringLiteral("--raw"), arquivo}, 4);
    // dmtxread's results are appended to zbarimg's, so a label mixing linear codes and Data Matrix
    // yields all of them.
    lidos += decodificar(QStringLiteral("dmtxread"),
                         {QStringLiteral("--milliseconds=20000"), QStringLiteral("-N"),
                          QStringLiteral("10"), arquivo},
                         1);
    // Sorting makes the list independent of the order in which the decoders report codes, so
    // callers compare it with a sorted list of expected data.
    lidos.sort();
    return lidos;
}

QRect caixaEscura(const QImage& imagem, const QRect& janela) {
    // Intersecting with the picture's rect keeps pixel() in bounds when janela reaches past an
    // edge.
    const QRect r = janela & imagem.rect();
    QRect caixa;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (escuro(imagem, x, y)) {
                // A null QRect united with a rect gives that rect, so the first dark dot starts
                // the box and a window with no dark dot leaves it null.
                caixa |= QRect(x, y, 1, 1);
            }
        }
    }
    return caixa;
}

std::vector<int> faixas(const QImage& imagem, int y, int x0, int x1) {
    std::vector<int> lista;
    int x = x0;
    // Leading light dots are skipped so the list starts with a dark run; e.g.
    // light,light,dark,dark,dark,light,dark with x0=0 and x1=7 gives 3,1,1.
    while (x < x1 && !escuro(imagem, x, y)) {
        ++x;
    }
    while (x < x1) {
        const bool cor = escuro(imagem, x, y);
        int tamanho = 0;
        while (x < x1 && escuro(imagem, x, y) == cor) {
            ++x;
            ++tamanho;
        }
        // A run cut off by x1 is kept only when dark: a trailing light run has no measured end, so
        // it is dropped, while a dark run reaching x1 still counts.
        if (x < x1 || cor) {
            lista.push_back(tamanho);
        }
    }
    return lista;
}

QImage desenhoReferencia(const QByteArray& zpl, int dpi, int largura, int altura, QString* motivo) {
    const QDir ferramenta(QStringLiteral(ZPL_REFERENCIA_DIR));
    if (!ferramenta.exists(QStringLiteral("node_modules/zpl-renderer-js"))) {
        *motivo = QStringLiteral("the reference renderer is not installed (npm ci in ") +
                  ferramenta.path() + QLatin1Char(')');
        return {};
    }
    QTemporaryDir pasta;
    const QString entrada = QDir(pasta.path()).filePath(QStringLiteral("etiqueta.zpl"));
    const QString saida = QDir(pasta.path()).filePath(QStringLiteral("referencia.png"));
    QFile arquivo(entrada);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly) && arquivo.write(zpl) == zpl.size());
    arquivo.close();
    // Dots per millimetre for the renderer: 203 dpi maps to 8, 300 to 12, and any other value to
    // 24.
    const int pontosPorMm = dpi == 203 ? 8 : dpi == 300 ? 12 : 24;
    QProcess node;
    node.setWorkingDirectory(ferramenta.path());
    node.start(QStringLiteral("node"),
               {ferramenta.filePath(QStringLiteral("render.cjs")), entrada, saida,
                QString::number(largura), QString::number(altura), QString::number(pontosPorMm)});
    if (!node.waitForFinished(120000) || node.exitCode() != 0) {
        *motivo = QStringLiteral("the reference renderer failed: ") +
                  QString::fromUtf8(node.readAllStandardError());
        return {};
    }
    // Converted to grayscale for escuro's comparisons; a missing output file gives a null image.
    return QImage(saida).convertToFormat(QImage::Format_Grayscale8);
}

bool compararComReferencia(const QByteArray& zpl, int dpi, QString* motivo) {
    const std::vector<labels::RotuloZpl> rotulos = labels::LerZpl(zpl);
    EXPECT_FALSE(rotulos.empty());
    // With no format parsed the EXPECT above has already failed; returning true keeps the caller
    // from adding a second, misleading renderer failure.
    if (rotulos.empty()) {
        return true;
    }
    const labels::RotuloZpl& rotulo = rotulos.front();
    std::vector<QRect> areas;
    QStringList problemas;
    // areas receives the rectangles that the loop below reads as areas[i], one for each entry of
    // rotulo.campos.
    const QImage nossa = labels::DesenharRotuloZpl(rotulo, dpi, &problemas, &areas);
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QLatin1Char('\n')).toStdString();
    // The reference is drawn at our picture's size so both share coordinates.
    const QImage referencia = desenhoReferencia(zpl, dpi, nossa.width(), nossa.height(), motivo);
    if (referencia.isNull()) {
        return false;
    }
    // The tolerance scales with resolution in integer division: 3 dots at 203 dpi, 4 at 300
    // (900/203), 8 at 600 (1800/203).
    const int tolerancia = 3 * dpi / 203;
    for (std::size_t i = 0; i < rotulo.campos.size(); ++i) {
        const labels::CampoZpl& campo = rotulo.campos[i];
        const std::string onde = QStringLiteral("field %1 \"%2\" at %3,%4, %5 dpi")
                                     .arg(i)
                                     .arg(campo.dados)
                                     .arg(campo.origem.x())
                                     .arg(campo.origem.y())
                                     .arg(dpi)
                                     .toStdString();
        // The field's area is widened by twice the tolerance on each side, so a reference drawing
        // shifted by up to that much still falls inside.
        QRect janela =
            areas[i].adjusted(-2 * tolerancia, -2 * tolerancia, 2 * tolerancia, 2 * tolerancia);
        // QR Code and Data Matrix are two-dimensional, so only the other symbologies are measured
        // bar by bar.
        const bool linear = campo.tipo == labels::TipoCampoZpl::CodigoBarras &&
                            campo.codigo.simbologia != labels::SimbologiaZpl::QrCode &&
                            campo.codigo.simbologia != labels::SimbologiaZpl::DataMatrix;
        // Bars are measured only when the code is upright, has no line above and has its origin at
        // the top, so origem.y through origem.y+altura-1 spans exactly the bars.
        const bool deFrente = campo.codigo.orientacao == labels::OrientacaoZpl::Normal &&
                              !campo.codigo.linhaAcima && !campo.origemNaBase;
        if (linear && deFrente) {
            // The bars only: printers draw each symbology's interpretation line their own way.
            janela.setTop(campo.origem.y());
            janela.setBottom(campo.origem.y() + campo.codigo.altura - 1);
            // The middle row of the bars; e.g. origin y 100 and height 50 give row 125.
            const int meio = campo.origem.y() + campo.codigo.altura / 2;
            const std::vector<int> nossas = faixas(nossa, meio, janela.left(), janela.right());
            const std::vector<int> delas = faixas(referencia, meio, janela.left(), janela.right());
            EXPECT_EQ(nossas.size(), delas.size()) << onde;
            // Runs are compared pairwise up to the shorter list, so a count mismatch still reports
            // which runs differ by more than one dot.
            for (std::size_t b = 0; b < std::min(nossas.size(), delas.size()); ++b) {
                EXPECT_NEAR(nossas[b], delas[b], 1) << onde << ", run " << b;
            }
        }
        const QRect nosso = caixaEscura(nossa, janela);
        const QRect deles = caixaEscura(referencia, janela);
        // Fonts differ between renderers, so a text's right edge may be off by a tenth of its
        // width when that exceeds the tolerance; e.g. text 200 dots wide at 203 dpi allows 20.
        const int folgaDireita = campo.tipo == labels::TipoCampoZpl::Texto
                                     ? std::max(tolerancia, nosso.width() / 10)
                                     : tolerancia;
        EXPECT_NEAR(nosso.left(), deles.left(), tolerancia) << onde;
        EXPECT_NEAR(nosso.top(), deles.top(), tolerancia) << onde;
        EXPECT_NEAR(nosso.bottom(), deles.bottom(), tolerancia) << onde;
        EXPECT_NEAR(nosso.right(), deles.right(), folgaDireita) << onde;
    }
    return true;
}

}  // namespace conferencia
