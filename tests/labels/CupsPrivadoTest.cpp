// The private CUPS daemon of the tests never outlives a test process that dies: a child
// test process starts one and is killed; the daemon must be gone.
#include "CupsPrivado.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>

namespace {

const char* const kArquivoPid = "CUPS_PRIVADO_ARQUIVO_PID";

// Gone, or a zombie nobody has reaped yet: either way no daemon runs.
bool processoTerminado(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray linha = estado.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim >= 0 && linha.mid(fim + 2, 1) == "Z";
}

// Run only as the child of the test below: starts a daemon, tells its pid, waits to die.
TEST(CupsPrivado, DISABLED_ProcessoQueMorreComODaemon) {
    const QString arquivo = qEnvironmentVariable(kArquivoPid);
    ASSERT_FALSE(arquivo.isEmpty());
    CupsPrivado cups(0);
    QFile saida(arquivo + QStringLiteral(".tmp"));
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write(QByteArray::number(cups.pid()));
    saida.close();
    ASSERT_TRUE(saida.rename(arquivo));
    for (;;) {
        QThread::sleep(60);  // killed by the parent test
    }
}

TEST(CupsPrivado, NaoSobreviveAUmTesteMorto) {
    const QString motivo = CupsPrivado::motivoParaPular();
    if (!motivo.isEmpty()) {
        GTEST_SKIP() << motivo.toStdString();
    }
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("cupsd.pid"));

    QProcess teste;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(kArquivoPid), arquivo);
    teste.setProcessEnvironment(ambiente);
    teste.setProcessChannelMode(QProcess::ForwardedChannels);
    teste.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CupsPrivado.DISABLED_ProcessoQueMorreComODaemon")});
    ASSERT_TRUE(teste.waitForStarted());

    QDeadlineTimer prazo(std::chrono::seconds(60));
    while (!QFile::exists(arquivo) && teste.state() == QProcess::Running && !prazo.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFile::exists(arquivo)) << "the child test did not start its daemon";
    QFile leitura(arquivo);
    ASSERT_TRUE(leitura.open(QIODevice::ReadOnly));
    const qint64 pidDaemon = leitura.readAll().toLongLong();
    ASSERT_GT(pidDaemon, 0);
    ASSERT_FALSE(processoTerminado(pidDaemon));

    teste.kill();  // SIGKILL: no destructor of the child runs
    ASSERT_TRUE(teste.waitForFinished(30000));

    QDeadlineTimer prazoFim(std::chrono::seconds(30));
    while (!processoTerminado(pidDaemon) && !prazoFim.hasExpired()) {
        QThread::msleep(20);
    }
    const bool terminado = processoTerminado(pidDaemon);
    if (!terminado) {
        ::kill(pid_t(pidDaemon), SIGKILL);  // do not leave it behind either way
    }
    EXPECT_TRUE(terminado) << "cupsd " << pidDaemon << " outlived the killed test process";
}

}  // namespace
