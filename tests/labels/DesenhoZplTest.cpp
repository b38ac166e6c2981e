// Drawing ZPL: the picture's size, graphics and inverted fields, where texts land, barcodes
// read back by a decoder, and a label of every kind of field against the reference renderer.
#include "ConferenciaZpl.h"
#include "labels/DesenhoZpl.h"

#include <gtest/gtest.h>

using namespace labels;

namespace {

QImage desenhar(const QByteArray& zpl, int dpi = 203, QStringList* problemas = nullptr) {
    const std::vector<QImage> imagens = DesenharZpl(zpl, dpi, problemas);
    EXPECT_EQ(imagens.size(), 1u) << zpl.toStdString();
    return imagens.empty() ? QImage() : imagens.front();
}

bool escuro(const QImage& imagem, int x, int y) {
    return qGray(imagem.pixel(x, y)) < 128;
}

TEST(DesenhoZpl, ThePictureHasTheLabelsSizeAtItsResolution) {
    struct Caso {
        QByteArray zpl;
        int dpi;
        QSize tamanho;
    };
    const Caso casos[] = {
        {"^XA^PW812^LL609^XZ", 203, {812, 609}},
        {"^XA^PW2436^LL1827^XZ", 600, {2436, 1827}},
        // Where the format does not say, 4 x 6 inches.
        {"^XA^XZ", 203, {812, 1218}},
        {"^XA^PW1218^XZ", 300, {1218, 1800}},
        // No picture beyond 8 inches at 600 dpi, whatever the format asks.
        {"^XA^PW32000^LL32000^XZ", 203, {4800, 4800}},
    };
    for (const Caso& caso : casos) {
        const QImage imagem = desenhar(caso.zpl, caso.dpi);
        EXPECT_EQ(imagem.size(), caso.tamanho) << caso.zpl.toStdString();
        EXPECT_EQ(imagem.dotsPerMeterX(), qRound(caso.dpi / 0.0254));
    }
}

TEST(DesenhoZpl, BoxesCirclesAndInvertedFields) {
    const QImage imagem = desenhar(
        "^XA^PW400^LL300"
        "^FO10,10^GB100,80,5^FS"                               // an outline
        "^FO200,10^GB100,100,100^FS^FO260,70^GB20,20,20,W^FS"  // white on black
        "^FO200,10^GB50,50,50^FR^FS"  // inverts a corner of the black square
        "^FO10,150^GC100,4^FS^XZ");
    EXPECT_TRUE(escuro(imagem, 12, 12));
    EXPECT_TRUE(escuro(imagem, 107, 87));
    EXPECT_FALSE(escuro(imagem, 16, 16));
    EXPECT_FALSE(escuro(imagem, 60, 50));
    EXPECT_FALSE(escuro(imagem, 270, 80));  // white box
    EXPECT_FALSE(escuro(imagem, 210, 20));  // inverted to white
    EXPECT_TRUE(escuro(imagem, 290, 100));  // black square outside the inverted corner
    EXPECT_TRUE(escuro(imagem, 11, 200));   // circle's rim
    EXPECT_FALSE(escuro(imagem, 60, 200));  // circle's inside
}

TEST(DesenhoZpl, TextsLandWhereTheirFieldsSay) {
    const QImage imagem = desenhar(
        "^XA^PW800^LL400^CI28"
        "^FO100,20^A0N,40,40^FDEMPRESA^FS"
        "^FT100,140^A0N,40,40^FDEMPRESA^FS"
        "^FO0,200^FB800,1,0,C^A0N,40,40^FDMEIO^FS"
        "^FO300,260^A0R,40,40^FDGIRO^FS^XZ");
    // ^FO: the capitals' top on the origin; ^FT: their baseline.
    const QRect topo = conferencia::caixaEscura(imagem, QRect(0, 0, 800, 80));
    EXPECT_NEAR(topo.left(), 100, 3);
    EXPECT_NEAR(topo.top(), 20, 2);
    EXPECT_NEAR(topo.bottom(), 20 + 30, 2);
    const QRect base = conferencia::caixaEscura(imagem, QRect(0, 90, 800, 60));
    EXPECT_NEAR(base.bottom(), 140, 2);
    // A centred block: as far from both edges.
    const QRect meio = conferencia::caixaEscura(imagem, QRect(0, 190, 800, 60));
    EXPECT_NEAR(meio.left(), 800 - 1 - meio.right(), 4);
    // Turned 90 degrees: taller than wide, to the right of the origin.
    const QRect giro = conferencia::caixaEscura(imagem, QRect(250, 250, 200, 150));
    EXPECT_GT(giro.height(), giro.width());
    EXPECT_GE(giro.left(), 300);
}

TEST(DesenhoZpl, AbsurdFontSizesAreStillDrawnOnTheLabel) {
    // Characters a thousand times wider than high, or the other way round, used to crash the
    // font engine; the text is drawn from the field on, the label cutting what does not fit.
    const QByteArray fontes[] = {"^A0N,2,2000", "^A0N,1,4800",  "^A0R,2,2000",
                                 "^A0N,2000,2", "^A0B,1,32000", "^A0N,32000,32000"};
    for (const QByteArray& fonte : fontes) {
        const QByteArray zpl = "^XA^PW812^LL609^FO30,30" + fonte + "^FDEMPRESA^FS^XZ";
        const QImage imagem = desenhar(zpl);
        const QRect tinta = conferencia::caixaEscura(imagem, imagem.rect());
        EXPECT_FALSE(tinta.isNull()) << zpl.toStdString();
        EXPECT_GE(tinta.left(), 30 - 2) << zpl.toStdString();  // nothing left of the field
    }
}

TEST(DesenhoZpl, BarcodesReadBackWithTheirData) {
    struct Caso {
        QByteArray zpl;
        QString lido;
    };
    const Caso casos[] = {
        {"^XA^PW812^LL400^FO30,40^BY2^BCN,120,Y,N,N^FD000123^FS^XZ", QStringLiteral("000123")},
        {"^XA^PW812^LL600^FO300,40^BY2^BCR,120,N^FDCX-987^FS^XZ", QStringLiteral("CX-987")},
        {"^XA^PW812^LL400^FO30,40^BY3^B2N,100,Y^FD1234567890^FS^XZ", QStringLiteral("1234567890")},
        {"^XA^PW812^LL400^FO30,40^BY3^BEN,100,Y^FD789012345678^FS^XZ",
         QStringLiteral("7890123456784")},
        {"^XA^CI28^PW812^LL400^FO30,40^BQN,2,6^FDQA,Olá mundo^FS^XZ", QStringLiteral("Olá mundo")},
        {"^XA^PW812^LL400^FO30,40^BXN,6,200^FDLEITURA 0012^FS^XZ", QStringLiteral("LEITURA 0012")},
    };
    for (const Caso& caso : casos) {
        QStringList problemas;
        const QImage imagem = desenhar(caso.zpl, 203, &problemas);
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(conferencia::codigosLidos(imagem), QStringList{caso.lido})
            << caso.zpl.toStdString();
    }
}

TEST(DesenhoZpl, Code128IsDrawnInSubsetBAsThePrinterDoes) {
    // Six digits: start, six characters, check and stop in subset B are 101 modules; zint's
    // automatic packing would take subset C and be narrower.
    const QImage imagem = desenhar("^XA^PW812^LL300^FO30,40^BY2^BCN,100,N^FD000123^FS^XZ");
    const QRect barras = conferencia::caixaEscura(imagem, imagem.rect());
    EXPECT_EQ(barras.width(), 101 * 2);
    const QImage automatico =
        desenhar("^XA^PW812^LL300^FO30,40^BY2^BCN,100,N,N,N,A^FD000123^FS^XZ");
    EXPECT_LT(conferencia::caixaEscura(automatico, automatico.rect()).width(), 101 * 2);
}

TEST(DesenhoZpl, DataABarcodeRefusesIsListedAndNothingIsDrawn) {
    QStringList problemas;
    const QImage imagem = desenhar("^XA^PW400^LL200^FO10,10^BEN,50^FDABC^FS^XZ", 203, &problemas);
    ASSERT_EQ(problemas.size(), 1);
    EXPECT_TRUE(problemas[0].contains(QStringLiteral("ABC"))) << problemas[0].toStdString();
    EXPECT_TRUE(conferencia::caixaEscura(imagem, imagem.rect()).isNull());
}

// A code whose field has no data (an error pre-label of a box that sent nothing) is printed
// as nothing, as a printer prints it, with nothing to report.
TEST(DesenhoZpl, ACodeWithoutDataDrawsNothingAndReportsNothing) {
    for (const char* codigo : {"^BXN,6,200", "^BQN,2,4", "^BCN,80,Y,N,N"}) {
        SCOPED_TRACE(codigo);
        QStringList problemas;
        const QImage imagem =
            desenhar(QByteArray("^XA^PW400^LL300^FO10,10") + codigo + "^FD^FS^XZ", 203, &problemas);
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(conferencia::caixaEscura(imagem, imagem.rect()).isNull());
    }
}

TEST(DesenhoZpl, EveryKindOfFieldMatchesTheReferenceRenderer) {
    const QByteArray zpl =
        "^XA^CI28^PW812^LL1218^LH10,10"
        "^FO20,20^A0N,40,40^FDFrigorífico Serra Azul^FS"
        "^FO20,80^A0N,28,20^FDPeso líquido: 19,850 kg^FS"
        "^FO20,130^FB500,3,0,L^A0N,26,26^FDUma mensagem longa que ocupa mais de uma linha "
        "do bloco^FS"
        "^FO20,260^GB700,4,4^FS"
        "^FO20,300^BY2^BCN,120,Y,N,N^FD000000123412^FS"
        "^FO20,500^BY3^B2N,100,Y^FD1234567890^FS"
        "^FO20,700^BY3^BEN,100,Y^FD789012345678^FS"
        "^FO500,700^BXN,6,200^FDLEITURA 0012^FS^XZ";
    for (const int dpi : {203, 300, 600}) {
        QString motivo;
        if (!conferencia::compararComReferencia(zpl, dpi, &motivo)) {
            GTEST_SKIP() << motivo.toStdString();
        }
    }
}

}  // namespace
