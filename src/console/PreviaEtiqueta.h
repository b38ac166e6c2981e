#pragma once

#include <QImage>
#include <QString>

namespace console {

// The console's picture of the last label this station printed: the label drawn at the
// station's printer resolution, and a line that says what it is. imagem is null when no
// label was printed since the station started, or the label holds no ZPL format; descricao
// then says so.
struct PreviaEtiqueta {
    QImage imagem;
    QString descricao;
};

// Reads the station's resolution from the database (raises its error). Needs a
// QGuiApplication; main thread.
PreviaEtiqueta PreviaUltimaEtiqueta();

}  // namespace console
