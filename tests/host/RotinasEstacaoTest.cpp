/*
 * Tests the station routines of host: the server clock read through the connection, the three-hour
 * clock-difference check, the choice of the machine name from ClientName and the computer name,
 * and reading a settings column. The TEST_F cases run on the BancoHost fixture's connection, where
 * ServerClock freezes the clock or offsets it. The plain TEST cases call the pure helpers directly
 * with chosen inputs. The ClientName case changes the process environment around NomeMaquina and
 * restores it at the end.
 */
#include "host/RotinasEstacao.h"
#include "BancoTeste.h"
#include "engine/Errors.h"

#include <QDateTime>
#include <cmath>

using engine::Variant;

using namespace erpdb::teste;

namespace {

// One minute as a fraction of a day, the unit of toDayCount's values: 1/1440, about 0.000694.
constexpr double kMinuto = 1.0 / (24 * 60);

class RotinasEstacao : public BancoHost {};

TEST_F(RotinasEstacao, DataHoraServidorIsTheServersClockNotTheWorkstations) {
    // 23:59:58 checks that the seconds survive the round trip: a result rounded to the minute
    // would be 58 seconds off, far beyond the half-second tolerance.
    const double momento = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
    engine::ServerClock::freeze(conexao(), momento);
    EXPECT_NEAR(host::DataHoraServidor(), momento, 0.5 / 86400);  // seconds kept

    // The frozen moment is cleared first so the offset applies to the live clock; 600 minutes is
    // ten hours.
    engine::ServerClock::clear(conexao());
    engine::ServerClock::setOffsetMinutes(conexao(), 600);
    const double local = engine::toDayCount(QDateTime::currentDateTime());
    // Ten hours ahead, give or take the moment between the two readings.
    EXPECT_NEAR(host::DataHoraServidor() - local, 600 * kMinuto, kMinuto);
}

TEST(RelogiosMuitoDiferentes, MoreThanThreeHoursEitherWay) {
    // An arbitrary local day count at noon; each case shifts it by minutos converted with kMinuto.
    const double local = 46000.5;
    struct Caso {
        double minutos;
        bool diferentes;
    };
    // The cases pin the boundary on both sides: exactly 180 minutes either way is not different,
    // 181 is.
    const Caso casos[] = {{0, false},    {179, false}, {-179, false}, {180, false},
                          {-180, false}, {181, true},  {-181, true},  {600, true}};
    for (const Caso& caso : casos) {
        EXPECT_EQ(host::relogiosMuitoDiferentes(local + caso.minutos * kMinuto, local),
                  caso.diferentes)
            << caso.minutos;
    }
}

TEST(NomeMaquina, PrefersAUsableTerminalClientName) {
    // The fallback name, which comes back upper-cased whenever the client name is rejected.
    const QString computador = QStringLiteral("balanca-03");
    struct Caso {
        QString clientName;
        QString nome;
    };
    // A client name is kept, upper-cased and untrimmed, when it is long enough once trimmed (three
    // characters are too few, five are enough). Empty or blank names, Console with or without
    // spaces, the font-name filler, and names holding '?', U+00FF or the replacement character
    // fall back to the computer name.
    const Caso casos[] = {
        {QStringLiteral("estacao7"), QStringLiteral("ESTACAO7")},
        {QStringLiteral(" abcde "), QStringLiteral(" ABCDE ")},  // kept untrimmed
        {QStringLiteral("abc"), QStringLiteral("BALANCA-03")},   // too short
        {QStringLiteral("  abc  "), QStringLiteral("BALANCA-03")},
        {QString(), QStringLiteral("BALANCA-03")},
        {QStringLiteral("   "), QStringLiteral("BALANCA-03")},
        {QStringLiteral("Console"), QStringLiteral("BALANCA-03")},
        {QStringLiteral(" Console "), QStringLiteral("BALANCA-03")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("BALANCA-03")},
        {QStringLiteral("esta?cao"), QStringLiteral("BALANCA-03")},
        {QStringLiteral("estacao") + QChar(0xFF), QStringLiteral("BALANCA-03")},
        {QStringLiteral("estacao") + QChar::ReplacementCharacter, QStringLiteral("BALANCA-03")},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(host::escolherNomeMaquina(caso.clientName, computador), caso.nome)
            << caso.clientName.toStdString();
    }
}

TEST(NomeMaquina, ReadsClientNameAndTheComputerName) {
    // Saved so the end of the test can restore it; isNull tells an unset variable from an empty
    // one.
    const QByteArray anterior = qgetenv("ClientName");
    qputenv("ClientName", "Console");
    EXPECT_EQ(host::NomeMaquina(), host::nomeComputador().toUpper());
    // Fifteen characters is the bound the test holds the computer name to.
    EXPECT_LE(host::nomeComputador().size(), 15);
    EXPECT_FALSE(host::nomeComputador().isEmpty());
    qputenv("ClientName", "caixa-12");
    EXPECT_EQ(host::NomeMaquina(), QStringLiteral("CAIXA-12"));
    qputenv("ClientName", "caixa\xff");  // not UTF-8: the terminal-services filler
    EXPECT_EQ(host::NomeMaquina(), host::nomeComputador().toUpper());
    // Restoring keeps later tests in this process, which read ClientName, unaffected; the EXPECTs
    // above do not stop the test, so this always runs.
    if (anterior.isNull()) {
        qunsetenv("ClientName");
    } else {
        qputenv("ClientName", anterior);
    }
}

TEST_F(RotinasEstacao, LerConfiguracaoReadsTheSettingsRowOrNull) {
    // The settings table starts empty, so a missing row gives a null Variant rather than an error.
    EXPECT_TRUE(host::LerConfiguracao("utiliza_rendimento").isNull());
    executar(
        QStringLiteral("insert into orvex.config_orvex (id_config_orvex, utiliza_rendimento, "
                       "nome_sistema) values (1, 1, 'ORVEX ERP')"));
    EXPECT_EQ(host::LerConfiguracao("utiliza_rendimento").toInteger(), 1);
    // Column lookup ignores case: NOME_SISTEMA finds nome_sistema.
    EXPECT_EQ(host::LerConfiguracao("NOME_SISTEMA").toText(), QStringLiteral("ORVEX ERP"));
    // An unknown column, unlike a missing row, raises engine::Error.
    EXPECT_THROW(host::LerConfiguracao("coluna_inexistente"), engine::Error);
}

}  // namespace
