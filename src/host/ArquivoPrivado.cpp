/*
 * Reads a secret file in one pass over a single descriptor. It opens the file, checks type, owner
 * and permission bits on that descriptor with fstat, and only then reads, so every check applies
 * to the bytes actually read. Each outcome is reported through falha instead of an exception, and
 * conteudo is kept only on success.
 */
#include "ArquivoPrivado.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace host {

ArquivoPrivado LerArquivoPrivado(const QString& caminho) {
    ArquivoPrivado arquivo;
    // Non-blocking: a FIFO put in the file's place must not hang the caller.
    const int fd =
        ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        arquivo.falha =
            errno == ENOENT ? ArquivoPrivado::Falha::Ausente : ArquivoPrivado::Falha::Ilegivel;
        return arquivo;
    }
    QFile leitura;
    // From here QFile owns fd and closes it on every return; only a failed open needs the explicit
    // close.
    if (!leitura.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        arquivo.falha = ArquivoPrivado::Falha::Ilegivel;
        return arquivo;
    }
    struct stat estado {};
    if (::fstat(fd, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        arquivo.falha = ArquivoPrivado::Falha::Ausente;
        return arquivo;
    }
    // Set before the owner check so a caller can tell a file open to others apart from one owned
    // by another user.
    arquivo.modo = estado.st_mode & 07777;
    if (estado.st_uid != ::geteuid() || (estado.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        arquivo.falha = ArquivoPrivado::Falha::Exposto;
        return arquivo;
    }
    arquivo.conteudo = leitura.readAll();
    if (leitura.error() != QFileDevice::NoError) {
        arquivo.falha = ArquivoPrivado::Falha::Ilegivel;
        arquivo.conteudo.clear();
    }
    return arquivo;
}

}  // namespace host
