// The protocol's small routines.

#include "devices/Texto.h"
#include "reading/QuadrosEsteira.h"
#include "reading/TThreadLeitura.h"
#include "support/SeparadoresNumero.h"

#include <gtest/gtest.h>
#include <QTime>

namespace {

using reading::TThreadLeitura;

// Each case pads with leading zeros up to the size and never shortens: "" with size 3 becomes
// "000", while "1234567890" keeps all ten characters for size 9.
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
    // 23 h × 3600000 + 59 min × 60000 + 59 s × 1000 + 999 ms = 86399999, the last millisecond of a
    // day.
    EXPECT_EQ(TThreadLeitura::MilissegundosDoDia(QTime(23, 59, 59, 999)), 86399999);
    // 1 × 3600000 + 2 × 60000 + 3 × 1000 + 4 = 3723004.
    EXPECT_EQ(TThreadLeitura::MilissegundosDoDia(QTime(1, 2, 3, 4)), 3723004);
}

// The grams of an event follow the workstation's number format, with no binary noise.
TEST(Protocolo, GramsFollowTheWorkstationsNumberFormat) {
    // Whole grams carry no separator under either format, e.g. 12.345 kg gives "12345". A fraction
    // of a gram takes the active decimal mark, e.g. 1.0005 kg gives 1000,5 or 1000.5.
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
            // The inner block ends the comma-decimal format before the point-decimal one is built,
            // so each EXPECT sees only the format set up just above it.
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
    // The leading control character and space and the trailing CR LF are all dropped, while the
    // '%' inside the text stays.
    EXPECT_EQ(devices::Aparar(QStringLiteral("\x02 0001%\r\n")), QStringLiteral("0001%"));
    EXPECT_EQ(devices::Aparar(QStringLiteral("\t a b \x03")), QStringLiteral("a b"));
    // A text made only of control characters trims to nothing.
    EXPECT_EQ(devices::Aparar(QStringLiteral("\r\n")), QString());
    // U+00A0 is above the blank: kept.
    EXPECT_EQ(devices::Aparar(QStringLiteral("\u00a0x")), QStringLiteral("\u00a0x"));
}

// A conveyor's stream, read by read: the messages each read completes, and what is left open.
TEST(Protocolo, AConveyorsStreamIsCutIntoItsMessages) {
    // These are two complete conveyor messages of different lengths; the cases below split and
    // join them at various points.
    const QString a = QStringLiteral("0001001010002000001R1012%12480g");
    const QString b = QStringLiteral("0001001010002000002R1012%9990g");
    const struct {
        const char* caso;
        QStringList leituras;
        QList<QStringList> mensagens;  // per read
        QString aberta;
    } casos[] = {
        {"one event", {a}, {{a}}, {}},
        {"split over two reads", {a.left(15), a.mid(15)}, {{}, {a}}, {}},
        {"split inside its head, at its %", {a.left(25), a.mid(25)}, {{}, {a}}, {}},
        {"a burst in one read", {a + b + a}, {{a, b, a}}, {}},
        {"a burst ending open", {a + b.left(20)}, {{a}}, b.left(20)},
        {"terminators end messages",
         {QStringLiteral("\x02") + a + QStringLiteral("\r\nxy\r\n")},
         {{a, QStringLiteral("xy")}},
         {}},
        {"a terminator in the next read", {a, QStringLiteral("\r\n") + b}, {{a}, {b}}, {}},
        {"a short text without end", {QStringLiteral("0001g")}, {{}}, QStringLiteral("0001g")},
    };
    // A fresh QuadrosEsteira for each case, so no open text carries over from the previous case.
    for (const auto& caso : casos) {
        reading::QuadrosEsteira quadros;
        for (qsizetype i = 0; i < caso.leituras.size(); ++i) {
            EXPECT_EQ(quadros.receber(caso.leituras[i]), caso.mensagens[i]) << caso.caso;
        }
        // tomarParcial hands over the text still open and empties the holder, which the next line
        // confirms.
        EXPECT_EQ(quadros.tomarParcial(), caso.aberta) << caso.caso;
        EXPECT_FALSE(quadros.temParcial()) << caso.caso;
    }
    // A peer that never ends a message cannot grow it without bound.
    reading::QuadrosEsteira quadros;
    // One character past kMaximoParcial with no end: receber returns the whole text as a message
    // instead of holding it, and nothing stays open.
    const QString lixo(reading::QuadrosEsteira::kMaximoParcial + 1, QLatin1Char('x'));
    EXPECT_EQ(quadros.receber(lixo), QStringList{lixo});
    EXPECT_FALSE(quadros.temParcial());
}

}  // namespace
