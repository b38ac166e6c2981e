/*
 * Runs the plc-sim program as a child process and checks it through the real library. The first
 * test writes an events file, starts the program on a port of its own choosing, learns that port
 * from the program's first output line, takes each event as the station does and then expects exit
 * code 0 and one "consumed" line per event. The second test expects exit code 2 for each bad or
 * unknown option list.
 */
#include "EstacaoOpc.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace opc_teste;

namespace {

// The plc-sim program, as the demo runs it: events from a file, ended once they are taken.
TEST(PlcSim, ServesTheEventsOfItsFileAndEndsWhenTheyWereTaken) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("eventos.txt"));
    QFile eventos(arquivo);
    ASSERT_TRUE(eventos.open(QIODevice::WriteOnly));
    // The first line ends in \r\n and a blank line separates the two events; the expectations
    // below show both the \r and the blank line are dropped, leaving exactly two events.
    eventos.write("0001001010002000001R1012%12480g\r\n\n0001001010002000002R1012%12490g\n");
    eventos.close();

    QProcess programa;
    programa.start(QStringLiteral(OPC_PLC_SIM),
                   {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--events"),
                    arquivo, QStringLiteral("--max-seconds"), QStringLiteral("60")});
    ASSERT_TRUE(programa.waitForStarted(10000));
    // Waits until a whole line can be read; the loop also ends when ten seconds pass with no
    // output, and then the port check below fails.
    while (!programa.canReadLine() && programa.waitForReadyRead(10000)) {
    }
    const QByteArray anuncio = programa.readLine().trimmed();
    // The port is the text after the last colon, e.g. "...:40123" gives "40123"; with no colon
    // lastIndexOf gives -1, mid(0) takes the whole line and toInt yields 0 unless the line is a
    // number.
    const QByteArray porta = anuncio.mid(anuncio.lastIndexOf(':') + 1);
    ASSERT_GT(porta.toInt(), 0) << anuncio.toStdString();
    // Points the library at the child process, as iniciar does for the in-process simulator.
    qputenv("STATION_PLC_ADDRESS", "127.0.0.1:" + porta);

    {
        // The inner block destroys the station, and with it the connection, before the program is
        // waited on.
        EstacaoOpc estacao;
        ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
        EXPECT_EQ(estacao.tomarCaixa(), "0001001010002000001R1012%12480g");
        EXPECT_EQ(estacao.tomarCaixa(), "0001001010002000002R1012%12490g");
    }
    ASSERT_TRUE(programa.waitForFinished(30000));
    EXPECT_EQ(programa.exitCode(), 0);
    EXPECT_EQ(programa.readAllStandardOutput(),
              "consumed 0001001010002000001R1012%12480g\n"
              "consumed 0001001010002000002R1012%12490g\n");
}

// The lists hold a --port with no value, a port above 65535 and options the program does not take.
TEST(PlcSim, RefusesOptionsItDoesNotKnow) {
    for (const QStringList& argumentos :
         {QStringList{QStringLiteral("--port")},
          QStringList{QStringLiteral("--port"), QStringLiteral("70000")},
          QStringList{QStringLiteral("--non-integer-tag"), QStringLiteral("5")},
          QStringList{QStringLiteral("--color"), QStringLiteral("red")}}) {
        QProcess programa;
        programa.start(QStringLiteral(OPC_PLC_SIM), argumentos);
        ASSERT_TRUE(programa.waitForFinished(30000));
        EXPECT_EQ(programa.exitCode(), 2) << argumentos.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
