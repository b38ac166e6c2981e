/*
 * Parses a sectioned INI translation file into two lists indexed alike: language names and
 * key-to-text maps. Lookups answer from the map that the active index selects.
 */
#include "Localizador.h"

#include "engine/Errors.h"

#include <QFile>

namespace host {

void Localizador::carregar(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw engine::Error(QStringLiteral("Não foi possível ler o arquivo de tradução ") +
                            caminho + QStringLiteral(": ") + arquivo.errorString());
    }
    QStringList idiomas;
    QList<QHash<QString, QString>> textos;
    const QString conteudo = QString::fromUtf8(arquivo.readAll());
    for (const QString& linhaLida : conteudo.split(QLatin1Char('\n'))) {
        const QString linha = linhaLida.trimmed();
        // Lines are trimmed first, so CRLF endings and indentation do not matter, and ';' marks a
        // comment line.
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            idiomas.append(linha.mid(1, linha.size() - 2));
            textos.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Key lines before the first section are dropped, as are lines with an empty key or no
        // '='.
        if (igual > 0 && !textos.isEmpty()) {
            // Only the key is trimmed again, and a repeated key in one section keeps its last
            // value.
            textos.last().insert(linha.left(igual).trimmed(), linha.mid(igual + 1));
        }
    }
    if (idiomas.isEmpty()) {
        throw engine::Error(QStringLiteral("O arquivo de tradução ") + caminho +
                            QStringLiteral(" não tem nenhum idioma."));
    }
    // State is replaced only after a successful parse, so a failing load keeps the previous file.
    // A new file stays inactive until ativar is called again.
    m_idiomas = idiomas;
    m_textos = textos;
    m_indiceAtivo = -1;
    m_ativo = false;
}

void Localizador::ativar(int indiceIdioma) {
    if (indiceIdioma < 0 || indiceIdioma >= m_idiomas.size()) {
        throw engine::Error(QStringLiteral("O arquivo de tradução não tem o idioma ") +
                            QString::number(indiceIdioma) + QStringLiteral("."));
    }
    m_indiceAtivo = indiceIdioma;
    m_ativo = true;
}

QString Localizador::texto(const QString& chave, const QString& textoPadrao) const {
    if (!m_ativo) {
        return textoPadrao;
    }
    return m_textos[m_indiceAtivo].value(chave, textoPadrao);
}

}  // namespace host
