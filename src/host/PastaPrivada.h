#pragma once

#include <QString>

namespace host {

// A folder of the user's own under the temporary folder: `prefixo` followed by the user's
// id, private to the user (0700). Created when missing; an existing one is used only when it
// is a real folder (not a link) of this user, and is made private again, so that no other
// user can read, replace or redirect what the station keeps there.
struct PastaPrivada {
    QString caminho;  // without a trailing '/'
    QString falha;    // empty when the folder is fit to use; otherwise why it is not
};

PastaPrivada ProvidenciarPastaPrivada(const QString& prefixo);

// The folder `caminho` made private by the same rule, its missing parents created first (with
// the user's default permissions); why it is not fit to use, or an empty text.
QString PrepararPastaPrivada(const QString& caminho);

}  // namespace host
