#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace host {

// The grid suite's own texts (menus, filter dialogs, buttons) in the plant's language, read
// from an INI file with one section per language. Inactive until a file is loaded and a
// language selected; an inactive localizer leaves every built-in text as it is.
class Localizador {
public:
    // Reads the file; raises engine::Error naming the file when it cannot be read or holds
    // no language section.
    void carregar(const QString& caminho);
    // Selects a language by its position in the file (from 0) and activates the
    // localizer; raises engine::Error when the file has no such language.
    void ativar(int indiceIdioma);

    bool ativo() const { return m_ativo; }
    QStringList idiomas() const { return m_idiomas; }
    // The active language's text for a key, or the built-in text.
    QString texto(const QString& chave, const QString& textoPadrao) const;

private:
    QStringList m_idiomas;
    QList<QHash<QString, QString>> m_textos;
    int m_indiceAtivo = -1;
    bool m_ativo = false;
};

}  // namespace host
