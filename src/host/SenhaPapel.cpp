/*
 * Reads the application role password from the file that ajustes names, turning each way the read
 * can fail into its own engine::Error and checking the text's form before returning it.
 * Database1AfterConnect splices the returned value into SET ROLE, so the format check is what
 * keeps that statement a single role command.
 */
#include "SenhaPapel.h"

#include "Ajustes.h"
#include "ArquivoPrivado.h"
#include "engine/Errors.h"

#include <QRegularExpression>

namespace host {

QString lerSenhaPapel() {
    const QString caminho = ajustes::arquivoSenhaPapel();
    if (caminho.isEmpty()) {
        throw engine::Error(QStringLiteral(
            "A senha do papel da aplicação não está configurada (STATION_ROLE_PASSWORD_FILE)."));
    }
    const ArquivoPrivado arquivo = LerArquivoPrivado(caminho);
    // Every Falha value either passes or throws, so past the switch arquivo.conteudo holds the
    // file as read.
    switch (arquivo.falha) {
        case ArquivoPrivado::Falha::Nenhuma:
            break;
        case ArquivoPrivado::Falha::Ausente:
            throw engine::Error(QStringLiteral("O arquivo da senha do papel da aplicação ") +
                                caminho + QStringLiteral(" não existe."));
        case ArquivoPrivado::Falha::Exposto:
            throw engine::Error(
                QStringLiteral("O arquivo da senha do papel da aplicação ") + caminho +
                QStringLiteral(" deve pertencer ao usuário e ser legível só por ele."));
        case ArquivoPrivado::Falha::Ilegivel:
            throw engine::Error(
                QStringLiteral("Não foi possível ler o arquivo da senha do papel ") + caminho +
                QStringLiteral("."));
    }
    // Trimming drops a trailing line break; a blank or lower-case password then fails the pattern.
    const QString senha = QString::fromLatin1(arquivo.conteudo).trimmed();
    // The password is written into a statement: only the form the installation uses passes.
    static const QRegularExpression formato(QStringLiteral("^[A-Z0-9]+$"));
    if (!formato.match(senha).hasMatch()) {
        throw engine::Error(QStringLiteral("O arquivo da senha do papel da aplicação ") + caminho +
                            QStringLiteral(" não contém uma senha válida."));
    }
    return senha;
}

}  // namespace host
