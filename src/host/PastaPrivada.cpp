/*
 * Creates or checks a folder owned by the effective user with mode 0700, returning a reason text
 * instead of throwing. Both public entry points share prepararPasta.
 */
#include "PastaPrivada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

QString erroSistema() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why the folder is not fit to use, or an empty text.
QString prepararPasta(const QByteArray& caminho, uid_t usuario) {
    // An existing path of any kind is accepted here and checked below.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST) {
        return erroSistema();
    }
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test.
    if (::lstat(caminho.constData(), &info) != 0) {
        return erroSistema();
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("não é uma pasta");
    }
    if (info.st_uid != usuario) {
        return QStringLiteral("pertence a outro usuário");
    }
    // Ours, in a folder where others cannot rename it: tightening it is safe.
    if ((info.st_mode & 07777) != 0700 && ::chmod(caminho.constData(), 0700) != 0) {
        return erroSistema();
    }
    return {};
}

}  // namespace

QString PrepararPastaPrivada(const QString& caminho) {
    const QString pai = QFileInfo(caminho).absolutePath();
    if (!QDir().mkpath(pai)) {
        return QStringLiteral("não foi possível criar ") + pai;
    }
    // Only the last component is made private; parents keep whatever mode mkpath gave them.
    return prepararPasta(QFile::encodeName(caminho), ::geteuid());
}

PastaPrivada ProvidenciarPastaPrivada(const QString& prefixo) {
    const uid_t usuario = ::geteuid();
    PastaPrivada pasta;
    // For tempPath /tmp, prefix "estacao-" and uid 1000 this is /tmp/estacao-1000.
    pasta.caminho = QDir::tempPath() + QLatin1Char('/') + prefixo + QString::number(usuario);
    pasta.falha = prepararPasta(QFile::encodeName(pasta.caminho), usuario);
    return pasta;
}

}  // namespace host
