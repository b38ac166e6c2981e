#pragma once

#include <QByteArray>
#include <QString>

namespace engine {

// A text as every backend keeps it, in UTF-8. PostgreSQL's text cannot hold the NUL
// character (its driver would cut the text there, and SQLite's own functions stop at it), so
// each NUL is kept as the symbol for it, U+2400 (SYMBOL FOR NULL): nothing a peer sent is
// lost, and both backends keep the same text.
inline QByteArray storedText(const QString& text) {
    if (!text.contains(QChar(0))) {
        return text.toUtf8();
    }
    QString kept = text;
    kept.replace(QChar(0), QChar(0x2400));
    return kept.toUtf8();
}

}  // namespace engine
