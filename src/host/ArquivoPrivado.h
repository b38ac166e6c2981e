#pragma once

#include <QByteArray>
#include <QString>

namespace host {

// A file that holds a secret (a password): a regular file of the current user that nobody
// else may read or write. It is checked on the file opened, so it cannot be swapped between
// the check and the read.
struct ArquivoPrivado {
    enum class Falha {
        Nenhuma,
        Ausente,  // missing, or not a regular file
        Exposto,  // another user's, or open to the group or others (see `modo`)
        Ilegivel,
    };
    Falha falha = Falha::Nenhuma;
    unsigned modo = 0;  // the file's permission bits
    QByteArray conteudo;
};

ArquivoPrivado LerArquivoPrivado(const QString& caminho);

}  // namespace host
