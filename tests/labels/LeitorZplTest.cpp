// Reading ZPL into fields: positions with the label home, fonts, blocks, hexadecimal
// escapes and code pages, graphics, barcode settings, and what is skipped.
#include "labels/RotuloZpl.h"

#include <gtest/gtest.h>

using namespace labels;

namespace {

// Expects exactly one label. When none was read it returns a default label, so the test fails on
// its own checks instead of indexing an empty vector.
RotuloZpl umRotulo(const QByteArray& zpl) {
    const std::vector<RotuloZpl> rotulos = LerZpl(zpl);
    EXPECT_EQ(rotulos.size(), 1u) << zpl.toStdString();
    return rotulos.empty() ? RotuloZpl() : rotulos.front();
}

TEST(LeitorZpl, TextFieldsTakeTheirPlaceFontAndBlock) {
    const RotuloZpl r = umRotulo(
        "^XA\r\n^PW812\r\n^LL609^PQ3\r\n^LH10,20^CF0,30\r\n"
        "^FO30,40^A0N,40,35^FDPicanha^FS\r\n"
        "^FT5,100^FDPadrão^FS\r\n"
        "^FO30,80^FB540,4,2,C^A0R,26,26^FDTexto longo^FS\r\n^XZ");
    EXPECT_EQ(r.largura, 812);
    EXPECT_EQ(r.altura, 609);
    EXPECT_EQ(r.copias, 3);
    ASSERT_EQ(r.campos.size(), 3u);

    EXPECT_EQ(r.campos[0].tipo, TipoCampoZpl::Texto);
    // ^FO30,40 plus the ^LH10,20 home gives (40,60).
    EXPECT_EQ(r.campos[0].origem, QPoint(40, 60));
    EXPECT_FALSE(r.campos[0].origemNaBase);
    EXPECT_EQ(r.campos[0].fonte.altura, 40);
    EXPECT_EQ(r.campos[0].fonte.largura, 35);
    EXPECT_EQ(r.campos[0].dados, QStringLiteral("Picanha"));

    // No ^A: the ^CF default; ^FT: on the baseline; no ^CI28: bytes read one by one.
    EXPECT_EQ(r.campos[1].origem, QPoint(15, 120));
    EXPECT_TRUE(r.campos[1].origemNaBase);
    EXPECT_EQ(r.campos[1].fonte.altura, 30);
    // The two UTF-8 bytes of ã come out as two Latin-1 characters.
    EXPECT_EQ(r.campos[1].dados, QString::fromLatin1("Padr\xc3\xa3o"));

    // The R in ^A0R gives the rotated orientation.
    EXPECT_EQ(r.campos[2].fonte.orientacao, OrientacaoZpl::Rotacionada);
    EXPECT_EQ(r.campos[2].bloco.largura, 540);
    EXPECT_EQ(r.campos[2].bloco.linhas, 4);
    EXPECT_EQ(r.campos[2].bloco.espacoLinhas, 2);
    EXPECT_EQ(r.campos[2].bloco.justificacao, QLatin1Char('C'));
}

TEST(LeitorZpl, DataIsDecodedByItsCodePageAndHexadecimalEscapes) {
    struct Caso {
        QByteArray zpl;
        QString dados;
    };
    // ^CI28 reads data as UTF-8. ^FH turns an underscore and two hex digits into that byte, in
    // either case of digit. ^FH# makes # the indicator, so _5E stays literal. ^CI27 reads the
    // single byte of the last case as ç.
    const Caso casos[] = {
        {"^XA^CI28^FO0,0^FDPeças ^FS^XZ", QStringLiteral("Peças ")},
        {"^XA^CI28^FO0,0^FH^FDA_5EB_7e_C3_A7^FS^XZ", QStringLiteral("A^B~ç")},
        {"^XA^CI28^FO0,0^FH#^FDA#5EB_5E^FS^XZ", QStringLiteral("A^B_5E")},
        // Without ^FH the indicator is an ordinary character, and a bad escape stays as it is.
        {"^XA^CI28^FO0,0^FDA_5E^FS^XZ", QStringLiteral("A_5E")},
        {"^XA^CI28^FO0,0^FH^FDA_5^FS^XZ", QStringLiteral("A_5")},
        {"^XA^CI27^FO0,0^FD\xe7^FS^XZ", QStringLiteral("ç")},
    };
    for (const Caso& caso : casos) {
        const RotuloZpl r = umRotulo(caso.zpl);
        ASSERT_EQ(r.campos.size(), 1u) << caso.zpl.toStdString();
        EXPECT_EQ(r.campos[0].dados, caso.dados) << caso.zpl.toStdString();
    }
}

TEST(LeitorZpl, GraphicsAndBarcodesCarryTheirSettings) {
    const RotuloZpl r = umRotulo(
        "^XA^FO10,10^GB200,100,4,B,2^FS^FO10,10^GB1,1,8^FR^FS^FO300,10^GC80,5,W^FS"
        "^BY3,2.5,90^FO30,340^BCN,120,Y,N,N^FD000123^FS^FO30,500^B2R,,N^FD1234^FS"
        "^FO30,600^BCN,,N,Y,N,A^FD1234^FS^FO600,80^BXN,6,200^FDLEITURA^FS"
        "^FO600,300^BQN,2,5^FDQA,texto^FS^FO0,0^BEN,50^FD789012345678^FS^XZ");
    // Nine fields: two boxes, a circle and six barcodes.
    ASSERT_EQ(r.campos.size(), 9u);
    EXPECT_EQ(r.campos[0].tipo, TipoCampoZpl::Caixa);
    EXPECT_EQ(r.campos[0].largura, 200);
    EXPECT_EQ(r.campos[0].altura, 100);
    EXPECT_EQ(r.campos[0].espessura, 4);
    EXPECT_EQ(r.campos[0].arredondamento, 2);
    // A box smaller than its line is as large as the line.
    EXPECT_EQ(r.campos[1].largura, 8);
    EXPECT_TRUE(r.campos[1].reverso);
    EXPECT_EQ(r.campos[2].tipo, TipoCampoZpl::Circulo);
    // The W colour of ^GC gives a field that is not black.
    EXPECT_FALSE(r.campos[2].preto);

    const CodigoBarrasZpl& code128 = r.campos[3].codigo;
    EXPECT_EQ(r.campos[3].tipo, TipoCampoZpl::CodigoBarras);
    EXPECT_EQ(code128.simbologia, SimbologiaZpl::Code128);
    EXPECT_EQ(code128.modulo, 3);
    // ^BY3,2.5,90 sets module 3 and ratio 2.5, and its 90 becomes the height of later barcodes
    // that leave theirs empty.
    EXPECT_DOUBLE_EQ(code128.razao, 2.5);
    EXPECT_EQ(code128.altura, 120);
    EXPECT_TRUE(code128.linhaLegivel);
    // ^BCN,120,Y,N,N gives height 120 with the readable line on, and the empty mode leaves
    // automatic off.
    EXPECT_FALSE(code128.automatico);
    // An empty height takes ^BY's.
    EXPECT_EQ(r.campos[4].codigo.simbologia, SimbologiaZpl::Interleaved2de5);
    EXPECT_EQ(r.campos[4].codigo.orientacao, OrientacaoZpl::Rotacionada);
    EXPECT_EQ(r.campos[4].codigo.altura, 90);
    EXPECT_FALSE(r.campos[4].codigo.linhaLegivel);
    // In ^BCN,,N,Y,N,A the fourth parameter puts the line above, and mode A turns automatic on.
    EXPECT_TRUE(r.campos[5].codigo.linhaAcima);
    EXPECT_TRUE(r.campos[5].codigo.automatico);
    EXPECT_EQ(r.campos[6].codigo.simbologia, SimbologiaZpl::DataMatrix);
    EXPECT_EQ(r.campos[6].codigo.modulo, 6);
    EXPECT_EQ(r.campos[7].codigo.simbologia, SimbologiaZpl::QrCode);
    // For ^BQN,2,5 the module is the third parameter, 5, and the data keeps its QA, prefix.
    EXPECT_EQ(r.campos[7].codigo.modulo, 5);
    EXPECT_EQ(r.campos[7].dados, QStringLiteral("QA,texto"));
    EXPECT_EQ(r.campos[8].codigo.simbologia, SimbologiaZpl::Ean13);
}

TEST(LeitorZpl, UnknownCommandsAreListedAndTheRestIsRead) {
    const std::vector<RotuloZpl> rotulos = LerZpl(
        "lixo ^FO1,1^FDfora^FS ^XA^MD10~SD15^FO1,1^FDum^FS^XZ\r\n^XA^ZZ^FO2,2^FDdois^FS^XZ^XA^FD");
    ASSERT_EQ(rotulos.size(), 2u);
    EXPECT_EQ(rotulos[0].ignorados, QStringList({QStringLiteral("^MD"), QStringLiteral("~SD")}));
    ASSERT_EQ(rotulos[0].campos.size(), 1u);
    EXPECT_EQ(rotulos[0].campos[0].dados, QStringLiteral("um"));
    EXPECT_EQ(rotulos[1].ignorados, QStringList({QStringLiteral("^ZZ")}));
    EXPECT_EQ(rotulos[1].campos[0].origem, QPoint(2, 2));
}

TEST(LeitorZpl, MalformedNumbersTakeDefaultsAndHugeOnesAreBounded) {
    const RotuloZpl r =
        umRotulo("^XA^PW99999999^LLabc^FO-5,x^A0N,,^FDa^FS^BY0,9,-1^FO1,1^BC^FD1^FS^XZ");
    EXPECT_EQ(r.largura, 32000);
    EXPECT_EQ(r.altura, 0);
    ASSERT_EQ(r.campos.size(), 2u);
    EXPECT_EQ(r.campos[0].origem, QPoint(0, 0));
    EXPECT_EQ(r.campos[1].codigo.modulo, 1);
    EXPECT_DOUBLE_EQ(r.campos[1].codigo.razao, 3.0);
}

}  // namespace
