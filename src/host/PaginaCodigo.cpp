#include "PaginaCodigo.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace host {
namespace {

QByteArray nomePaginaCodigo() {
    const QByteArray nome = qgetenv("STATION_CODE_PAGE").trimmed();
    if (!nome.isEmpty() && QStringEncoder(nome.constData()).isValid()) {
        return nome;
    }
    return QByteArrayLiteral("windows-1252");
}

}  // namespace

QByteArray paraPaginaCodigo(const QString& texto) {
    QStringEncoder codificador(nomePaginaCodigo().constData());
    return codificador.encode(texto);
}

QString daPaginaCodigo(const QByteArray& bytes) {
    QStringDecoder decodificador(nomePaginaCodigo().constData());
    return decodificador.decode(bytes);
}

}  // namespace host
