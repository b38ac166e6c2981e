#include "devices/Texto.h"
#include "devices/U_RotinaBalanca.h"
#include "engine/FormatSettings.h"

#include <gtest/gtest.h>
#include <optional>
#include "support/QtPrinters.h"
#include "support/SeparadoresNumero.h"

using devices::TBalanca;

namespace {

// A scale read at position 1, weight field of 7 characters with 3 implied decimals.
TBalanca balancaPadrao(qint16 casasDecimais = 3) {
    TBalanca balanca;
    balanca.FPosicaoInicioPeso = 1;
    balanca.FTamanhoPeso = 7;
    balanca.FCasasDecimaisPeso = casasDecimais;
    return balanca;
}

struct CasoPeso {
    const char16_t* leitura;
    qint16 tamanhoPeso;
    qint16 casasDecimais;
    double esperado;  // -1: unreadable, the previous weight stays
};

TEST(TBalanca, ExtraiOPesoDosExemplos) {
    const double anterior = 7.5;
    const CasoPeso casos[] = {
        {u" 012345", 7, 3, 12.345},
        {u"  12.345", 8, 3, 12.345},  // the point is dropped, the decimals restore it
        {u"-012345", 7, 3, -1},       // a sign is unreadable
        {u"0012,34", 7, 2, 12.34},
        {u"12,3.45", 7, 3, 12.345},  // one comma and one point are dropped
        {u"1.2.3.4", 7, 3, -1},      // a third separator is unreadable
        {u"0012 34", 7, 2, -1},      // a blank inside the number
        {u"00A2345", 7, 3, -1},      // a letter
        {u"0012345\r\n", 7, 3, 12.345},
        {u"\r\n0012345", 7, 3, 12.345},  // line ends do not count for the positions
        {u"123", 7, 3, 0.123},           // a short string gives a short field
        {u"", 7, 3, -1},
        {u"       ", 7, 3, -1},  // blanks only
        {u"0012345", 0, 3, -1},  // unconfigured field of length 0
    };
    for (const auto& caso : casos) {
        TBalanca balanca = balancaPadrao(caso.casasDecimais);
        balanca.FTamanhoPeso = caso.tamanhoPeso;
        balanca.FPesoAnterior = anterior;
        const QString leitura = QString::fromUtf16(caso.leitura);
        const double esperado = caso.esperado < 0 ? anterior : caso.esperado;
        EXPECT_DOUBLE_EQ(balanca.ExtrairPeso(leitura), esperado) << leitura.toStdString();
    }
}

TEST(TBalanca, UmPontoRestanteSoSeLeComOSeparadorDaEstacao) {
    TBalanca balanca = balancaPadrao();
    balanca.FPesoAnterior = 1;
    const auto original = engine::FormatSettings::current();
    EXPECT_DOUBLE_EQ(balanca.ExtrairPeso(QStringLiteral("1.2.345")), 1);

    auto comPonto = original;
    comPonto.decimalSeparator = QLatin1Char('.');
    comPonto.thousandSeparator = QLatin1Char(',');
    engine::FormatSettings::setCurrent(comPonto);
    EXPECT_DOUBLE_EQ(balanca.ExtrairPeso(QStringLiteral("1.2.345")), 12.345 / 1000);
    engine::FormatSettings::setCurrent(original);
}

// A new weighing never hands back an earlier box's weight for a string it cannot read.
TEST(TBalanca, UmaNovaPesagemEsqueceOPesoDasCaixasAnteriores) {
    TBalanca balanca = balancaPadrao();
    balanca.processarString(QStringLiteral("0012480"));
    ASSERT_DOUBLE_EQ(balanca.FPeso, 12.48);

    balanca.IniciarPesagem();
    balanca.processarString(QStringLiteral("00#?x80"));
    EXPECT_DOUBLE_EQ(balanca.FPeso, 0);
    EXPECT_FALSE(balanca.FPesoEstavel);
    // Within the weighing, the last weight read stands for a string it cannot read.
    balanca.processarString(QStringLiteral("0010000"));
    balanca.processarString(QStringLiteral("00#?x80"));
    EXPECT_DOUBLE_EQ(balanca.FPeso, 10);
}

TEST(TBalanca, FatorDecimais) {
    EXPECT_DOUBLE_EQ(balancaPadrao(0).FatorDecimais(), 1);
    EXPECT_DOUBLE_EQ(balancaPadrao(3).FatorDecimais(), 1000);
}

TEST(TBalanca, CaracterEstabilizacaoIgnoraQuebrasDeLinha) {
    TBalanca balanca;
    balanca.FPosicaoCaracterEstabilizacao = 2;
    EXPECT_EQ(balanca.CaracterEstabilizacao(QStringLiteral("\rPS012345")), QStringLiteral("S"));
    EXPECT_EQ(balanca.CaracterEstabilizacao(QStringLiteral("PS")), QStringLiteral("S"));
    EXPECT_EQ(balanca.CaracterEstabilizacao(QStringLiteral("P")), QString());
}

TEST(TBalanca, BalancaNaoConfiguradaDaSempreOPesoAnterior) {
    TBalanca balanca;
    for (const char* leitura : {"ST,GS,+0012.345kg", "0012345", ""}) {
        balanca.processarString(QLatin1String(leitura));
        EXPECT_DOUBLE_EQ(balanca.FPeso, 0);
        EXPECT_FALSE(balanca.FPesoEstavel);
        EXPECT_TRUE(balanca.FStringProcessada);
    }
}

TEST(TBalanca, TamanhoDeBufferErradoMantemPesoEEstabilidade) {
    TBalanca balanca = balancaPadrao();
    balanca.FTamanhoBuffer = 17;
    balanca.FUtilizaProtocoloPrt1 = true;
    const QString boa = QStringLiteral("0012345 kg ST GS ");  // 17 characters
    ASSERT_EQ(boa.size(), 17);
    balanca.processarString(boa);
    ASSERT_TRUE(balanca.FStringProcessada);
    ASSERT_DOUBLE_EQ(balanca.FPeso, 12.345);
    ASSERT_TRUE(balanca.FPesoEstavel);

    balanca.FUtilizaProtocoloPrt1 = false;
    balanca.processarString(QStringLiteral("0099999 kg ST GS  "));  // 18 characters
    EXPECT_FALSE(balanca.FStringProcessada);
    EXPECT_DOUBLE_EQ(balanca.FPeso, 12.345);
    EXPECT_TRUE(balanca.FPesoEstavel);
}

TEST(TBalanca, EstabilidadePeloCaractere) {
    TBalanca balanca = balancaPadrao();
    balanca.FPosicaoInicioPeso = 3;
    balanca.FPosicaoCaracterEstabilizacao = 1;
    balanca.FCaracterPesoEstavel = QStringLiteral("S");
    balanca.FUtilizaEstabilizacaoBalanca = 1;
    balanca.FQuantidadeVerificacoesPeso = 3;  // not used with the character

    balanca.processarString(QStringLiteral("M 0012345\r\n"));
    EXPECT_DOUBLE_EQ(balanca.FPeso, 12.345);
    EXPECT_FALSE(balanca.FPesoEstavel);
    balanca.processarString(QStringLiteral("S 0012345\r\n"));
    EXPECT_TRUE(balanca.FPesoEstavel);
    balanca.processarString(QStringLiteral("\rS 0012400\r\n"));
    EXPECT_DOUBLE_EQ(balanca.FPeso, 12.4);
    EXPECT_TRUE(balanca.FPesoEstavel);
}

TEST(TBalanca, EstabilidadePorRepeticaoNaQuartaLeituraIgual) {
    TBalanca balanca = balancaPadrao();
    balanca.FUtilizaEstabilizacaoBalanca = 0;
    balanca.FQuantidadeVerificacoesPeso = 3;

    const bool esperado[] = {false, false, false, true, true};
    for (bool estavel : esperado) {
        balanca.processarString(QStringLiteral("0012345"));
        EXPECT_EQ(balanca.FPesoEstavel, estavel) << balanca.QuantidadeVezesPesoVerificado;
    }
    // A different weight starts the count again; an unreadable string repeats the weight.
    balanca.processarString(QStringLiteral("0012346"));
    EXPECT_FALSE(balanca.FPesoEstavel);
    EXPECT_EQ(balanca.QuantidadeVezesPesoVerificado, 0);
    balanca.processarString(QStringLiteral("-0012346"));
    EXPECT_DOUBLE_EQ(balanca.FPeso, 12.346);
    EXPECT_EQ(balanca.QuantidadeVezesPesoVerificado, 1);
}

TEST(TBalanca, SemCaractereNemRepeticaoNuncaEstavelSalvoProtocolo) {
    TBalanca balanca = balancaPadrao();
    balanca.FUtilizaEstabilizacaoBalanca = 0;
    balanca.FQuantidadeVerificacoesPeso = 0;
    for (int i = 0; i < 3; ++i) {
        balanca.processarString(QStringLiteral("0012345"));
        EXPECT_FALSE(balanca.FPesoEstavel);
    }
    // Any other value than 0 or 1 never reads as stable by itself.
    balanca.FUtilizaEstabilizacaoBalanca = 2;
    balanca.processarString(QStringLiteral("0012345"));
    EXPECT_FALSE(balanca.FPesoEstavel);

    balanca.FUtilizaProtocoloPrt1 = true;
    balanca.processarString(QStringLiteral("0012999"));
    EXPECT_TRUE(balanca.FPesoEstavel);
    EXPECT_TRUE(balanca.FPesoEstavelAnterior);
}

// A TCP scale with frames of 9 characters after the start character STX.
TBalanca balancaTcp(qint16 tamanhoFrame = 9) {
    TBalanca balanca;
    balanca.FTamanhoBuffer = tamanhoFrame;
    balanca.FCaracterInicioString = 2;
    return balanca;
}

const QString kStx = QString(QChar(2));

TEST(TBalanca, FrameTcpDoExemplo) {
    TBalanca balanca = balancaTcp();
    QString saida = QStringLiteral("anterior");
    balanca.geraStringLeitura(QStringLiteral("xy") + kStx + QStringLiteral("0012345ST"), saida);
    EXPECT_EQ(saida, QStringLiteral("0012345ST"));
    EXPECT_TRUE(balanca.FStringSerial.isEmpty());
}

TEST(TBalanca, FrameTcpEmPedacos) {
    TBalanca balanca = balancaTcp();
    QString saida = QStringLiteral("anterior");

    // Fewer characters than a frame: the output stays as it was.
    balanca.geraStringLeitura(QStringLiteral("ab") + kStx + QStringLiteral("00"), saida);
    EXPECT_EQ(saida, QStringLiteral("anterior"));

    // Enough characters but a partial frame: the junk before the start goes, output empty.
    balanca.geraStringLeitura(QStringLiteral("12345"), saida);
    EXPECT_EQ(saida, QString());
    EXPECT_EQ(balanca.FStringSerial, kStx + QStringLiteral("0012345"));

    // The rest of the frame and the start of the next one.
    balanca.geraStringLeitura(QStringLiteral("ST") + kStx + QStringLiteral("00"), saida);
    EXPECT_EQ(saida, QStringLiteral("0012345ST"));
    EXPECT_EQ(balanca.FStringSerial, kStx + QStringLiteral("00"));
}

TEST(TBalanca, FrameTcpSemCaractereInicial) {
    TBalanca balanca = balancaTcp();
    QString saida = QStringLiteral("anterior");
    balanca.geraStringLeitura(QStringLiteral("0012345ST0012345ST"), saida);
    EXPECT_EQ(saida, QString());
    EXPECT_EQ(balanca.FStringSerial.size(), 18);  // kept, under the cap
}

TEST(TBalanca, FrameTcpPadraoDe25Caracteres) {
    TBalanca balanca = balancaTcp(0);
    QString saida;
    const QString frame = QStringLiteral("ST,GS,+0012.345kg,NT,0000");
    ASSERT_EQ(frame.size(), 25);
    balanca.geraStringLeitura(kStx + frame.left(24), saida);
    EXPECT_EQ(saida, QString());
    balanca.geraStringLeitura(frame.right(1), saida);
    EXPECT_EQ(saida, frame);
}

TEST(TBalanca, BufferTcpNuncaPassaDe200Caracteres) {
    TBalanca balanca = balancaTcp();
    QString saida;
    for (int i = 0; i < 50; ++i) {
        balanca.geraStringLeitura(QStringLiteral("sem inicio de frame "), saida);
        EXPECT_LE(balanca.FStringSerial.size(), 200);
    }
    EXPECT_EQ(balanca.FStringSerial.size(), 200);

    // What follows a cut frame is capped as well, keeping the newest characters.
    balanca.FStringSerial.clear();
    balanca.geraStringLeitura(
        kStx + QStringLiteral("0012345ST") + QString(250, QLatin1Char('x')) + QStringLiteral("fim"),
        saida);
    EXPECT_EQ(saida, QStringLiteral("0012345ST"));
    EXPECT_EQ(balanca.FStringSerial.size(), 200);
    EXPECT_TRUE(balanca.FStringSerial.endsWith(QStringLiteral("xfim")));
}

TEST(Texto, SomenteDigitos) {
    EXPECT_EQ(devices::SomenteDigitos(QStringLiteral(" -12,3a4.5\r")), QStringLiteral("12345"));
    EXPECT_EQ(devices::SomenteDigitos(QStringLiteral("abc")), QString());
}

TEST(Texto, TextoParaRealComQualquerSeparador) {
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("1.234.567"), -1), 1234567);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("0000123456"), -1), 123456);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("12,5"), -1), 12.5);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("12a"), -1), -1);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QString(), -1), -1);

    const auto original = engine::FormatSettings::current();
    auto americano = original;
    americano.decimalSeparator = QLatin1Char('.');
    americano.thousandSeparator = QLatin1Char(',');
    engine::FormatSettings::setCurrent(americano);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("0000123456"), -1), 123456);
    EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("1,234.5"), -1), 1234.5);
    engine::FormatSettings::setCurrent(original);
}

// The standard conversion reads the workstation's decimal separator only: a thousands
// separator or a '.' that is not the decimal one is no number, never another number.
TEST(Texto, ConverterNumeroSoLeOSeparadorDecimalDaEstacao) {
    const struct {
        const char* texto;
        std::optional<double> brasileiro;
        std::optional<double> comPonto;
    } casos[] = {
        {"12480", 12480, 12480},
        {"12345,6", 12345.6, std::nullopt},
        {"12345.6", std::nullopt, 12345.6},
        {"1.248", std::nullopt, 1.248},  // never read as 1248 under the Brazilian separators
        {"1,248", 1.248, std::nullopt},
        {"1.234,5", std::nullopt, std::nullopt},
        {"  12480 ", 12480, 12480},  // blanks around it are skipped
        {"\t12,5\r", 12.5, std::nullopt},
        {"12 480", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"-500", -500, -500},
        {"inf", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
    };
    for (const auto& caso : casos) {
        const QString texto = QString::fromLatin1(caso.texto);
        {
            const SeparadoresNumero brasileiros(QLatin1Char(','), QLatin1Char('.'));
            EXPECT_EQ(devices::ConverterNumero(texto), caso.brasileiro) << caso.texto;
        }
        const SeparadoresNumero comPonto(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(devices::ConverterNumero(texto), caso.comPonto) << caso.texto;
    }
}

// Texts the conversion of the platform reads as infinity or NaN, or that overflow a double,
// are no numbers: they give the default, whatever the decimal separator.
TEST(Texto, TextoParaRealNuncaDaInfinitoNemNaN) {
    const QString naoFinitos[] = {
        QStringLiteral("1e999"),    QStringLiteral("-1e999"), QStringLiteral("nan"),
        QStringLiteral("NaN"),      QStringLiteral("inf"),    QStringLiteral("-inf"),
        QStringLiteral("infinity"), QStringLiteral(" +INF "), QString(400, QLatin1Char('9')),
    };
    const auto original = engine::FormatSettings::current();
    for (const QChar decimal : {QLatin1Char(','), QLatin1Char('.')}) {
        auto formato = original;
        formato.decimalSeparator = decimal;
        formato.thousandSeparator =
            decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        engine::FormatSettings::setCurrent(formato);
        for (const QString& texto : naoFinitos) {
            EXPECT_EQ(devices::TextoParaReal(texto, -1), -1)
                << texto.toStdString() << " with decimal " << decimal.toLatin1();
        }
        // Large numbers that a double holds still convert.
        EXPECT_DOUBLE_EQ(devices::TextoParaReal(QStringLiteral("1e300"), -1), 1e300);
    }
    engine::FormatSettings::setCurrent(original);
}

}  // namespace
