/*
 * Turns a port name into a path by trying, in order, a literal path, an entry of the port-map
 * folder and the COMn/LPTn device pattern.
 */
#include "MapaPortas.h"

#include "Ajustes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace host {

QString resolverPorta(const QString& nomePorta) {
    const QString nome = nomePorta.trimmed();
    if (nome.contains(QLatin1Char('/'))) {
        return nome;
    }
    const QString pastaMapa = ajustes::pastaMapaPortas();
    if (!pastaMapa.isEmpty() && !nome.isEmpty()) {
        // The entry is looked up upper-cased, so "com3" finds COM3.
        const QFileInfo entrada(QDir(pastaMapa).filePath(nome.toUpper()));
        // exists() follows the link and is false for a dangling one, so isSymLink() is checked
        // too; a link returns its target.
        if (entrada.exists() || entrada.isSymLink()) {
            return entrada.isSymLink() ? entrada.symLinkTarget() : entrada.absoluteFilePath();
        }
    }
    static const QRegularExpression porta(QStringLiteral("^(COM|LPT)([0-9]+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto encontrada = porta.match(nome);
    if (encontrada.hasMatch()) {
        const int numero = encontrada.captured(2).toInt();
        // COM0 and LPT0 are returned unchanged; COM01 parses as 1 and gives /dev/ttyS0.
        if (numero >= 1) {
            const bool serial =
                encontrada.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
            return (serial ? QStringLiteral("/dev/ttyS") : QStringLiteral("/dev/lp")) +
                   QString::number(numero - 1);
        }
    }
    return nome;
}

}  // namespace host
