#include "PastaImpressao.h"

#include "U_EtiquetaZPL.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace labels {
namespace {

[[noreturn]] void recusar(const QString& pasta, const QString& motivo) {
    throw ErroEtiqueta(QStringLiteral("Pasta de impressão ") + pasta + QStringLiteral(": ") +
                       motivo);
}

}  // namespace

QString PastaImpressao() {
    const uid_t usuario = ::geteuid();
    const QString pasta = QDir::tempPath() + QStringLiteral("/ORVEX-") + QString::number(usuario);
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST) {
        recusar(pasta, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    if (::lstat(caminho.constData(), &info) != 0) {
        recusar(pasta, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISDIR(info.st_mode)) {
        recusar(pasta, QStringLiteral("não é uma pasta"));
    }
    if (info.st_uid != usuario) {
        recusar(pasta, QStringLiteral("pertence a outro usuário"));
    }
    // Ours, in a folder where others cannot rename it: tightening it is safe.
    if ((info.st_mode & 07777) != 0700 && ::chmod(caminho.constData(), 0700) != 0) {
        recusar(pasta, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return pasta;
}

}  // namespace labels
