#pragma once

#include "engine/FormatSettings.h"

// The workstation's decimal and thousands separators for the life of the object; the
// earlier ones come back when it goes.
class SeparadoresNumero {
public:
    SeparadoresNumero(QChar decimal, QChar milhar)
        : m_anteriores(engine::FormatSettings::current()) {
        engine::FormatSettings formato = m_anteriores;
        formato.decimalSeparator = decimal;
        formato.thousandSeparator = milhar;
        engine::FormatSettings::setCurrent(formato);
    }
    ~SeparadoresNumero() { engine::FormatSettings::setCurrent(m_anteriores); }
    SeparadoresNumero(const SeparadoresNumero&) = delete;
    SeparadoresNumero& operator=(const SeparadoresNumero&) = delete;

private:
    engine::FormatSettings m_anteriores;
};
