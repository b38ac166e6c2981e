#pragma once

#include <QString>

namespace labels {

// The folder of the print files: "ORVEX-" and the user's id under the temporary folder,
// private to the user (0700). Created when missing; an existing one is used only when it
// is a real folder (not a link) of this user, and is made private again. Raises
// ErroEtiqueta when the folder cannot be made or belongs to someone else, so that no
// other user can read, replace or redirect a label.
QString PastaImpressao();

}  // namespace labels
