/*
 * Sets up and runs a private CUPS daemon inside a temporary folder for the label tests. The
 * constructor creates the spool, cache, state, tmp and log folders, writes cupsd.conf and
 * cups-files.conf with every path inside that folder, and starts cupsd. It then polls the socket
 * with lpstat until the daemon answers. For a nonzero port it also adds a raw queue through
 * lpadmin and makes it the default. usar points the process's CUPS clients at the socket, and the
 * destructor stops the daemon.
 */
#include "CupsPrivado.h"

#include <cups/cups.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace {

const QStringList kPastasSistema = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                    QStringLiteral("/usr/local/sbin")};

QString programa(const QString& nome) {
    QString caminho = QStandardPaths::findExecutable(nome, kPastasSistema);
    // The sbin folders are searched before PATH, where they are often absent; empty from both
    // means not installed.
    return caminho.isEmpty() ? QStandardPaths::findExecutable(nome) : caminho;
}

void gravar(const QString& caminho, const QString& texto) {
    QFile arquivo(caminho);
    // Opening WriteOnly discards earlier content; a failed open or write raises and aborts the
    // constructor.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto.toUtf8()) < 0) {
        throw std::runtime_error("cannot write " + caminho.toStdString());
    }
}

}  // namespace

QString CupsPrivado::motivoParaPular() {
    if (programa(QStringLiteral("cupsd")).isEmpty()) {
        return QStringLiteral(
            "cupsd is not installed (Debian package cups): the spooler and "
            "default-printer tests need a private CUPS daemon");
    }
    return {};
}

CupsPrivado::CupsPrivado(quint16 portaImpressora) {
    const QString raiz = m_pasta.path();
    const group* lp = ::getgrnam("lp");
    // Without an lp group the folders get the test user's own group instead.
    const gid_t grupo = lp != nullptr ? lp->gr_gid : ::getgid();
    ::chmod(QFile::encodeName(raiz).constData(), 0755);  // the daemon's user walks it
    const struct {
        const char* nome;
        mode_t modo;
    } pastas[] = {{"spool", 0710}, {"cache", 0770}, {"state", 0755}, {"tmp", 01770}, {"log", 0755}};
    for (const auto& p : pastas) {
        const QByteArray caminho =
            QFile::encodeName(raiz + QLatin1Char('/') + QLatin1String(p.nome));
        QDir().mkpath(QFile::decodeName(caminho));
        // Each folder is created, then given the test user, grupo and its mode; either call
        // failing aborts construction with the folder's path.
        if (::chown(caminho.constData(), ::getuid(), grupo) != 0 ||
            ::chmod(caminho.constData(), p.modo) != 0) {
            throw std::runtime_error("cannot prepare " + caminho.toStdString());
        }
    }
    // The daemon listens only on a socket inside raiz, with browsing, authentication and the web
    // interface off.
    gravar(raiz + QStringLiteral("/cupsd.conf"),
           QStringLiteral("Listen %1/cups.sock\n"
                          "LogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                          "</Policy>\n")
               .arg(raiz));
    // Every file the daemon writes goes under raiz; FileDevice No turns off file: device URIs.
    gravar(raiz + QStringLiteral("/cups-files.conf"),
           QStringLiteral("User lp\nGroup lp\nSystemGroup root\nServerRoot %1\n"
                          "RequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                          "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                          "PageLog %1/log/page_log\nFileDevice No\n")
               .arg(raiz));

    m_cupsd = std::make_unique<QProcess>();
    // The daemon's stderr goes straight to the test's stderr.
    m_cupsd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The daemon dies with the test process, even when that is killed and this destructor
    // never runs.
    const pid_t pai = getpid();
    // Runs in the child before exec: PR_SET_PDEATHSIG sends SIGKILL when the parent dies. The
    // getppid check catches a parent that died before the call; then the child exits with 127
    // instead of running cupsd.
    m_cupsd->setChildProcessModifier([pai] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != pai) {
            _exit(127);
        }
    });
    // -f keeps cupsd in the foreground so QProcess tracks the daemon itself; -c and -s name the
    // two configuration files.
    m_cupsd->start(
        programa(QStringLiteral("cupsd")),
        {QStringLiteral("-f"), QStringLiteral("-c"), raiz + QStringLiteral("/cupsd.conf"),
         QStringLiteral("-s"), raiz + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd->waitForStarted()) {
        throw std::runtime_error("cupsd did not start: " + m_cupsd->errorString().toStdString());
    }
    // The daemon is ready once its socket answers.
    bool pronto = false;
    // Up to 200 tries 50 ms apart, about ten seconds plus lpstat's own time; a daemon that exits
    // meanwhile aborts at once with its log.
    for (int tentativa = 0; tentativa < 200 && !pronto; ++tentativa) {
        if (m_cupsd->state() != QProcess::Running) {
            throw std::runtime_error("cupsd stopped: " + log().toStdString());
        }
        if (QFile::exists(servidor())) {
            QProcess lpstat;
            lpstat.start(programa(QStringLiteral("lpstat")),
                         {QStringLiteral("-h"), servidor(), QStringLiteral("-r")});
            // The socket file can exist before the scheduler accepts requests, so readiness is
            // lpstat -r exiting with 0.
            pronto = lpstat.waitForFinished(10000) && lpstat.exitCode() == 0;
        }
        if (!pronto) {
            QThread::msleep(50);
        }
    }
    if (!pronto) {
        throw std::runtime_error("cupsd does not answer: " + log().toStdString());
    }
    // Port 0 leaves the daemon with no queue.
    if (portaImpressora != 0) {
        executarLpadmin({QStringLiteral("-p"), QStringLiteral("etiquetas"), QStringLiteral("-E"),
                         QStringLiteral("-v"),
                         QStringLiteral("socket://127.0.0.1:%1").arg(portaImpressora),
                         QStringLiteral("-m"), QStringLiteral("raw")});
        // -d makes etiquetas the default destination.
        executarLpadmin({QStringLiteral("-d"), QStringLiteral("etiquetas")});
    }
}

qint64 CupsPrivado::pid() const {
    return m_cupsd->processId();
}

CupsPrivado::~CupsPrivado() {
    // SIGTERM first, with ten seconds to exit; only then is it killed.
    m_cupsd->terminate();
    if (!m_cupsd->waitForFinished(10000)) {
        m_cupsd->kill();
        m_cupsd->waitForFinished();
    }
}

QString CupsPrivado::servidor() const {
    return m_pasta.path() + QStringLiteral("/cups.sock");
}

void CupsPrivado::usar() const {
    // PRINTER and LPDEST are cleared so that the daemon's default queue decides the destination.
    qputenv("CUPS_SERVER", QFile::encodeName(servidor()));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    cupsSetServer(nullptr);  // this thread's client reads the setting again
}

void CupsPrivado::executarLpadmin(const QStringList& argumentos) const {
    QProcess lpadmin;
    lpadmin.start(programa(QStringLiteral("lpadmin")),
                  QStringList{QStringLiteral("-h"), servidor()} + argumentos);
    if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0) {
        // The daemon's error log is appended to lpadmin's stderr in the message.
        throw std::runtime_error("lpadmin failed: " + lpadmin.readAllStandardError().toStdString() +
                                 log().toStdString());
    }
}

QString CupsPrivado::log() const {
    QFile arquivo(m_pasta.path() + QStringLiteral("/log/error_log"));
    // Empty while the log does not exist yet.
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}
