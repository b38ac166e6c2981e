// The protocol's small routines.

#include "devices/Texto.h"
#include "reading/TThreadLeitura.h"
#include "support/SeparadoresNumero.h"

#include <gtest/gtest.h>
#include <QTime>

namespace {

using reading::TThreadLeitura;

TEST(Protocolo, CompletarZerosEsquerdaPadsButNeverCuts) {
    const struct {
        const char* texto;
        int tamanho;
        const char* esperado;
    } casos[] = {{"1234", 9, "000001234"},
                 {"", 3, "000"},
                 {"1234567890", 9, "1234567890"},
                 {"987", 3, "987"}};
    for (const auto& caso : casos) {
        EXPECT_EQ(
            TThreadLeitura::CompletarZerosEsquerda(QString::fromLatin1(caso.texto), caso.tamanho),
            QString::fromLatin1(caso.esperado))
            << caso.texto;
    }
}

TEST(Protocolo, MilissegundosDoDia) {
    EXPECT_EQ(TThreadLeitura::MilissegundosDoDia(QTime(0, 0)), 0);
    EXPECT_EQ(TThreadLeitura::MilissegundosDoDia(QTime(23, 59, 59, 999)), 86399999);
    EXPECT_EQ(TThreadLeitura::MilissegundosDoDia(QTime(1, 2, 3, 4)), 3723004);
}

// The grams of an event follow the workstation's number format, with no binary noise.
TEST(Protocolo, GramsFollowTheWorkstationsNumberFormat) {
    const struct {
        double quilos;
        const char* brasileiro;
        const char* comPonto;
    } casos[] = {
        {0.285, "285", "285"},
        {12.48, "12480", "12480"},
        {12.345, "12345", "12345"},
        {0, "0", "0"},
        {1.0005, "1000,5", "1000.5"},
        {12.3456, "12345,6", "12345.6"},
        {1234.5678, "1234567,8", "1234567.8"},
    };
    for (const auto& caso : casos) {
        {
            const SeparadoresNumero brasileiros(QLatin1Char(','), QLatin1Char('.'));
            EXPECT_EQ(TThreadLeitura::gramas(caso.quilos), QString::fromLatin1(caso.brasileiro))
                << caso.quilos;
        }
        const SeparadoresNumero comPonto(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(TThreadLeitura::gramas(caso.quilos), QString::fromLatin1(caso.comPonto))
            << caso.quilos;
    }
}

TEST(Protocolo, TrimmingDropsControlCharactersAtBothEnds) {
    EXPECT_EQ(devices::Aparar(QStringLiteral("\x02 0001%\r\n")), QStringLiteral("0001%"));
    EXPECT_EQ(devices::Aparar(QStringLiteral("\t a b \x03")), QStringLiteral("a b"));
    EXPECT_EQ(devices::Aparar(QStringLiteral("\r\n")), QString());
    // U+00A0 is above the blank: kept.
    EXPECT_EQ(devices::Aparar(QStringLiteral("\u00a0x")), QStringLiteral("\u00a0x"));
}

}  // namespace
