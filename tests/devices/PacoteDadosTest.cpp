#include "devices/PacoteDados.h"

#include <gtest/gtest.h>
#include <QStringList>
#include "support/QtPrinters.h"

namespace {

struct CasoPacote {
    const char* inicio;
    const char* fim;
    std::vector<const char*> pedacos;
    QStringList pacotes;
};

TEST(TPacoteDados, CortaPorInicioEFim) {
    const CasoPacote casos[] = {
        {"\x02",
         "\x03",
         {"lixo\x02", "00012", "34567\x03\x02", "ABC\x03"},
         {QStringLiteral("0001234567"), QStringLiteral("ABC")}},
        // Start and stop strings of several characters split between chunks.
        {"<<",
         ">>",
         {"x<", "<12", "3>", ">y<<45>>"},
         {QStringLiteral("123"), QStringLiteral("45")}},
        {"", "\r\n", {"AB\r", "\nCD\r\n", "E"}, {QStringLiteral("AB"), QStringLiteral("CD")}},
        // With only a start string a packet ends where the next one starts.
        {"#", "", {"x#12#34", "#"}, {QStringLiteral("12"), QStringLiteral("34")}},
        {"", "", {"ab", "c"}, {QStringLiteral("ab"), QStringLiteral("c")}},
        // Text between a stop and the next start is dropped.
        {"[", "]", {"[1]ruido[2]"}, {QStringLiteral("1"), QStringLiteral("2")}},
    };
    for (const auto& caso : casos) {
        devices::TPacoteDados pacote;
        pacote.setInicio(QLatin1String(caso.inicio));
        pacote.setFim(QLatin1String(caso.fim));
        QStringList recebidos;
        QObject::connect(&pacote, &devices::TPacoteDados::pacote,
                         [&](const QString& texto) { recebidos << texto; });
        for (const char* pedaco : caso.pedacos) {
            pacote.receber(QLatin1String(pedaco));
        }
        EXPECT_EQ(recebidos, caso.pacotes) << caso.inicio << " / " << caso.fim;
    }
}

TEST(TPacoteDados, PacoteSemFimNaoEncheAMemoria) {
    devices::TPacoteDados pacote;
    pacote.setInicio(QStringLiteral("\x02"));
    pacote.setFim(QStringLiteral("\x03"));
    QStringList recebidos;
    QObject::connect(&pacote, &devices::TPacoteDados::pacote,
                     [&](const QString& texto) { recebidos << texto; });
    pacote.receber(QStringLiteral("\x02") + QString(70 * 1024, QLatin1Char('9')));
    // The broken packet is dropped; the next one is read whole.
    pacote.receber(QStringLiteral("\x02OK\x03"));
    EXPECT_EQ(recebidos, QStringList{QStringLiteral("OK")});
}

}  // namespace
