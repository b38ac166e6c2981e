/*
 * Checks the texts the simulated line peers build from a Caixa: the conveyor message
 * (mensagemAplipack), the box event (eventoCaixa), the reader code (codigoLeitor) and the scale
 * reading (leituraBalanca). The table cases and the single tests pin fixed positions,
 * zero-padding, rounding to grams and the ceiling of the weight field.
 */
#include "peers/Caixa.h"

#include <gtest/gtest.h>

namespace linesim {
namespace {

// One table row: a box and the three messages expected from it.
struct CasoMensagem {
    const char* nome;
    Caixa caixa;
    QByteArray aplipack;
    QByteArray evento;
    QByteArray leitor;
};

// The conveyor's example box, the example with a short pre-label, and the edges of the
// fields: weight needing zero-padding, rounding to grams, no pieces.
const CasoMensagem kMensagens[] = {
    {"caixa de exemplo",
     {1000001, QStringLiteral("A000001"), QStringLiteral("100101"), 12, 12.48},
     "01A000001 100101012 12.48",
     "0001001010001000001R1012%12480g",
     "0001001010001000001R1012%"},
    {"pré-etiqueta curta",
     {987, QStringLiteral("0012345"), QStringLiteral("001234"), 12, 12.34},
     "010012345 001234012 12.34",
     "0000012340000000987R1012%12340g",
     "0000012340000000987R1012%"},
    {"peso abaixo de 10 kg",
     {2000003, QStringLiteral("B000003"), QStringLiteral("200201"), 7, 9.5},
     "01B000003 200201007 09.50",
     "0002002010002000003R1007%9500g",
     "0002002010002000003R1007%"},
    {"sem peças",
     {4000001, QStringLiteral("D000001"), QStringLiteral("100101"), 0, 0.286},
     "01D000001 100101000 00.29",
     "0001001010004000001R1000%286g",
     "0001001010004000001R1000%"},
};

TEST(Caixa, MensagensDosPares) {
    for (const CasoMensagem& caso : kMensagens) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(mensagemAplipack(caso.caixa), caso.aplipack);
        // Event layout from the second case: product 001234 padded to 9 digits "000001234", id 987
        // padded to 10 digits "0000000987", "R1", pieces "012", "%", then 12340 grams and "g"; the
        // reader code is the same text up to '%'.
        EXPECT_EQ(eventoCaixa(caso.caixa), caso.evento);
        EXPECT_EQ(codigoLeitor(caso.caixa), caso.leitor);
    }
}

// The station reads fixed positions: identifier 3-9, product 11-16, 17-19 copied to the
// event, weight 21-25.
TEST(Caixa, MensagemAplipackNasPosicoesQueAEstacaoLe) {
    const Caixa caixa{987, QStringLiteral("0012345"), QStringLiteral("1234"), 12, 12.34};
    const QByteArray mensagem = mensagemAplipack(caixa);
    // The product "1234" is zero-padded on the left to "001234".
    ASSERT_EQ(mensagem.size(), 25);
    EXPECT_EQ(mensagem.mid(2, 7), "0012345");
    EXPECT_EQ(mensagem.mid(10, 6), "001234");
    EXPECT_EQ(mensagem.mid(16, 3), "012");
    EXPECT_EQ(mensagem.mid(20, 5), "12.34");
}

// 12.345 kg is 12344.999... g in binary: the event must still say 12345.
TEST(Caixa, GramasDoEventoArredondados) {
    const Caixa caixa{1, QStringLiteral("A000001"), QStringLiteral("100101"), 1, 12.345};
    // mid(25) skips the 25-character code part, leaving only the grams and "g".
    EXPECT_EQ(eventoCaixa(caixa).mid(25), "12345g");
}

TEST(Caixa, PesoAcimaDoCampoFicaNoMaximo) {
    const Caixa caixa{1, QStringLiteral("A000001"), QStringLiteral("100101"), 1, 123.4};
    // 123.4 kg does not fit the two-integer-digit field, so the field reads "99.99".
    EXPECT_EQ(mensagemAplipack(caixa).mid(20), "99.99");
}

TEST(Caixa, LeituraDaBalanca) {
    EXPECT_EQ(leituraBalanca(12.48), "ST,GS,012.480kg");
    EXPECT_EQ(leituraBalanca(0), "ST,GS,000.000kg");
    // Three decimals, rounded (123.4567 becomes 123.457), with the number zero-padded to seven
    // characters.
    EXPECT_EQ(leituraBalanca(123.4567), "ST,GS,123.457kg");
}

}  // namespace
}  // namespace linesim
