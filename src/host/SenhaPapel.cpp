#include "SenhaPapel.h"

#include "Ajustes.h"
#include "engine/Errors.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRegularExpression>

namespace host {

QString lerSenhaPapel() {
    const QString caminho = ajustes::arquivoSenhaPapel();
    if (caminho.isEmpty()) {
        throw engine::Error(QStringLiteral(
            "A senha do papel da aplicação não está configurada (STATION_ROLE_PASSWORD_FILE)."));
    }
    struct stat estado {};
    if (::stat(QFile::encodeName(caminho).constData(), &estado) != 0 || !S_ISREG(estado.st_mode)) {
        throw engine::Error(QStringLiteral("O arquivo da senha do papel da aplicação ") + caminho +
                            QStringLiteral(" não existe."));
    }
    if (estado.st_uid != ::geteuid() || (estado.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw engine::Error(QStringLiteral("O arquivo da senha do papel da aplicação ") + caminho +
                            QStringLiteral(" deve pertencer ao usuário e ser legível só por ele."));
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw engine::Error(QStringLiteral("Não foi possível ler o arquivo da senha do papel ") +
                            caminho + QStringLiteral("."));
    }
    const QString senha = QString::fromLatin1(arquivo.readAll()).trimmed();
    // The password is written into a statement: only the form the installation uses passes.
    static const QRegularExpression formato(QStringLiteral("^[A-Z0-9]+$"));
    if (!formato.match(senha).hasMatch()) {
        throw engine::Error(QStringLiteral("O arquivo da senha do papel da aplicação ") + caminho +
                            QStringLiteral(" não contém uma senha válida."));
    }
    return senha;
}

}  // namespace host
