#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

namespace host {

// The station's language dispatcher: three languages, 1 "Portuguese", 2 "Spanish",
// 3 "English". Changing the active language installs the station's Qt translation for it
// (resource :/traducoes/producao_automatica_<pt|es|en>.qm, when present) in place of the
// previous one. Belongs to the main thread.
class DespachanteIdioma {
public:
    DespachanteIdioma();
    ~DespachanteIdioma();
    DespachanteIdioma(const DespachanteIdioma&) = delete;
    DespachanteIdioma& operator=(const DespachanteIdioma&) = delete;

    static const QStringList& idiomas();
    int idiomaAtivo() const { return m_idiomaAtivo; }
    // Nothing happens when the language is already active or is not one of the three.
    void definirIdiomaAtivo(int idioma);

private:
    int m_idiomaAtivo = 1;
    std::unique_ptr<QTranslator> m_tradutor;
};

}  // namespace host
