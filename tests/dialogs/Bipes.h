#pragma once

#include "dialogs/SinalSonoro.h"

// Counts the warning sounds while it lives.
class Bipes {
public:
    Bipes() {
        dialogs::instalarBipe([this] { ++m_quantos; });
    }
    ~Bipes() { dialogs::instalarBipe({}); }
    int quantos() const { return m_quantos; }

private:
    int m_quantos = 0;
};
