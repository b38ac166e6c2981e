/*
 * Converts between text and the configured code page, building a fresh encoder or decoder on each
 * call so a changed setting applies to the next call.
 */
#include "PaginaCodigo.h"

#include "Ajustes.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace host {

QByteArray paraPaginaCodigo(const QString& texto) {
    QStringEncoder codificador(ajustes::paginaCodigo().constData());
    return codificador.encode(texto);
}

QString daPaginaCodigo(const QByteArray& bytes) {
    QStringDecoder decodificador(ajustes::paginaCodigo().constData());
    return decodificador.decode(bytes);
}

}  // namespace host
