/*
 * Tests the text lines of the PLC protocol in opc. A read reply is a type letter, a timestamp and
 * a value, and a write value is a type letter and a value. The first test feeds fixed reply lines
 * to interpretarLeitura, the second formats each kind of value with formatarLeitura and parses it
 * back, and the third checks which values formatarValorEscrita encodes and which lines
 * interpretarValorEscrita accepts.
 */
#include "ProtocoloPlc.h"

#include <gtest/gtest.h>

namespace {

// The expected type, integer and text are only checked when aceita is true.
struct CasoLeitura {
    const char* linha;
    bool aceita;
    int32_t tipo;
    int32_t inteiro;
    const char* texto;
};

TEST(ProtocoloPlc, ReadRepliesAreTakenOnlyWhenWellFormed) {
    const CasoLeitura casos[] = {
        {"E 133000000000000000", true, OPC_VAZIO, 0, ""},
        {"I 133000000000000000 42", true, OPC_INTEIRO, 42, ""},
        {"I 133000000000000000 -7", true, OPC_INTEIRO, -7, ""},
        {"S 133000000000000000 1", true, OPC_TEXTO, 0, "1"},
        {"S 133000000000000000 two words", true, OPC_TEXTO, 0, "two words"},
        {"S 133000000000000000 ", true, OPC_TEXTO, 0, ""},
        {"R 133000000000000000 12.5", true, OPC_REAL, 0, ""},
        {"ERR", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"I 133000000000000000 x", false, 0, 0, ""},
        {"I 133000000000000000 4294967296", false, 0, 0, ""},
        {"I 133000000000000000", false, 0, 0, ""},
        {"I 13300x 42", false, 0, 0, ""},
        {"E 133000000000000000 junk", false, 0, 0, ""},
        {"S 133000000000000000", false, 0, 0, ""},
        {"Q 133000000000000000 1", false, 0, 0, ""},
    };
    for (const auto& caso : casos) {
        VarianteOpc valor{};
        int64_t horario = 0;
        EXPECT_EQ(opc::interpretarLeitura(caso.linha, &valor, &horario), caso.aceita) << caso.linha;
        if (caso.aceita) {
            // Every accepted line carries this timestamp, which needs the 64-bit horario to hold
            // it.
            EXPECT_EQ(horario, 133000000000000000LL) << caso.linha;
            EXPECT_EQ(valor.tipo, caso.tipo) << caso.linha;
            EXPECT_EQ(valor.inteiro, caso.inteiro) << caso.linha;
            EXPECT_STREQ(valor.texto, caso.texto) << caso.linha;
        }
    }
}

TEST(ProtocoloPlc, EveryValueReadsBackAsItWasFormatted) {
    VarianteOpc real{};
    real.tipo = OPC_REAL;
    real.real = -0.1;
    // The values test the extremes: an empty variant, the lowest 32-bit integer, text with
    // non-ASCII letters and a space, and a negative real with no exact binary form, which
    // EXPECT_EQ below requires to come back bit for bit.
    const VarianteOpc valores[] = {VarianteOpc{}, opc::varianteDeInteiro(INT32_MIN),
                                   opc::varianteDeTexto("Ação 1"), real};
    for (const auto& valor : valores) {
        VarianteOpc lido{};
        int64_t horario = 0;
        const std::string linha = opc::formatarLeitura(valor, 5);
        ASSERT_TRUE(opc::interpretarLeitura(linha, &lido, &horario)) << linha;
        EXPECT_EQ(lido.tipo, valor.tipo) << linha;
        EXPECT_EQ(lido.inteiro, valor.inteiro) << linha;
        EXPECT_EQ(lido.real, valor.real) << linha;
        EXPECT_STREQ(lido.texto, valor.texto) << linha;
    }
}

TEST(ProtocoloPlc, OnlyIntegersAndLineSafeTextsAreWritten) {
    EXPECT_EQ(opc::formatarValorEscrita(opc::varianteDeInteiro(1)), "I 1");
    EXPECT_EQ(opc::formatarValorEscrita(opc::varianteDeTexto("0")), "S 0");
    // A CR LF inside the text would split the value into a second line that reads as another
    // command; such text, like an empty variant, formats to an empty string.
    EXPECT_EQ(opc::formatarValorEscrita(opc::varianteDeTexto("1\r\nWRITE 1 S 0")), "");
    EXPECT_EQ(opc::formatarValorEscrita(VarianteOpc{}), "");

    const auto texto = opc::interpretarValorEscrita("S a b");
    ASSERT_TRUE(texto.has_value());
    EXPECT_STREQ(texto->texto, "a b");
    const auto inteiro = opc::interpretarValorEscrita("I -3");
    ASSERT_TRUE(inteiro.has_value());
    EXPECT_EQ(inteiro->inteiro, -3);
    // Refused: a letter with no value, a non-number, S without its space, an unknown letter and an
    // empty line.
    for (const char* garbled : {"I", "I x", "S", "X 1", ""}) {
        EXPECT_FALSE(opc::interpretarValorEscrita(garbled).has_value()) << garbled;
    }
}

}  // namespace
