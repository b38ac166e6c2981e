/*
 * Keeps one active language number and at most one installed QTranslator for it. A change removes
 * and frees the previous translator before loading the next, and the destructor removes the one
 * still installed.
 */
#include "DespachanteIdioma.h"

#include <QCoreApplication>
#include <QTranslator>

namespace host {

DespachanteIdioma::DespachanteIdioma() = default;

DespachanteIdioma::~DespachanteIdioma() {
    if (m_tradutor && QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(m_tradutor.get());
    }
}

const QStringList& DespachanteIdioma::idiomas() {
    static const QStringList nomes = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                      QStringLiteral("English")};
    return nomes;
}

void DespachanteIdioma::definirIdiomaAtivo(int idioma) {
    if (idioma == m_idiomaAtivo || idioma < 1 || idioma > idiomas().size()) {
        return;
    }
    m_idiomaAtivo = idioma;
    if (m_tradutor) {
        QCoreApplication::removeTranslator(m_tradutor.get());
        m_tradutor.reset();
    }
    // Indexed by idioma - 1 in the order of idiomas(), so 3 gives "en".
    static const char* const codigos[] = {"pt", "es", "en"};
    auto tradutor = std::make_unique<QTranslator>();
    // Without an application or a loadable resource no translator stays installed, while
    // m_idiomaAtivo already holds the new number.
    if (QCoreApplication::instance() &&
        tradutor->load(QStringLiteral(":/traducoes/producao_automatica_") +
                       QLatin1String(codigos[idioma - 1]))) {
        QCoreApplication::installTranslator(tradutor.get());
        m_tradutor = std::move(tradutor);
    }
}

}  // namespace host
