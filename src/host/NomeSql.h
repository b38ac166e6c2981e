#pragma once

#include <QLatin1String>
#include <QString>
#include <cstddef>

namespace host {

namespace detalhe {
// Reached only while a constant expression is being checked, so a bad constant stops
// the build instead of reaching a statement.
void nomeSqlInvalido();
void fragmentoSqlInvalido();

constexpr bool letra(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool digito(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool parteDeNome(char c) {
    return letra(c) || digito(c) || c == '_' || c == '$';
}

// A name (SCHEMA.TABLE or COLUMN) starting at `inicio`; returns the index after it, or
// -1 when there is no well-formed name there.
constexpr int fimDeNome(const char* texto, int inicio, int fim) {
    int i = inicio;
    while (true) {
        if (i >= fim || !(letra(texto[i]) || texto[i] == '_')) {
            return -1;
        }
        while (i < fim && parteDeNome(texto[i])) {
            ++i;
        }
        if (i < fim && texto[i] == '.') {
            ++i;
            continue;
        }
        return i;
    }
}

// A plain or qualified name, or one such name inside a single function call such as
// UPPER(ESTACAO).
constexpr bool nomeValido(const char* texto, int tamanho) {
    const int fimNome = fimDeNome(texto, 0, tamanho);
    if (fimNome == tamanho) {
        return true;
    }
    if (fimNome < 0 || texto[fimNome] != '(' || texto[tamanho - 1] != ')') {
        return false;
    }
    return fimDeNome(texto, fimNome + 1, tamanho - 1) == tamanho - 1;
}

// A fixed condition fragment: printable text without statement separators or comments.
constexpr bool fragmentoValido(const char* texto, int tamanho) {
    for (int i = 0; i < tamanho; ++i) {
        const char c = texto[i];
        if (c == ';' || c < ' ' || c > '~' ||
            (c == '-' && i + 1 < tamanho && texto[i + 1] == '-') ||
            (c == '/' && i + 1 < tamanho && texto[i + 1] == '*')) {
            return false;
        }
    }
    return true;
}
}  // namespace detalhe

// A table, column or key-column name written into a statement. It can only be built from
// a string literal of the program (checked while compiling), so no text from outside the
// program can become part of a statement through it.
class NomeSql {
public:
    template <std::size_t N>
    consteval NomeSql(const char (&texto)[N]) : m_texto(texto), m_tamanho(int(N) - 1) {
        if (N < 2 || !detalhe::nomeValido(texto, int(N) - 1)) {
            detalhe::nomeSqlInvalido();
        }
    }
    QString texto() const { return QLatin1String(m_texto, m_tamanho); }

private:
    const char* m_texto;
    int m_tamanho;
};

// A fixed condition fragment of the program, such as "ATIVO = 1"; built only from a
// string literal (checked while compiling). The empty fragment means no condition.
class FragmentoSql {
public:
    consteval FragmentoSql() : m_texto(""), m_tamanho(0) {}
    template <std::size_t N>
    consteval FragmentoSql(const char (&texto)[N]) : m_texto(texto), m_tamanho(int(N) - 1) {
        if (!detalhe::fragmentoValido(texto, int(N) - 1)) {
            detalhe::fragmentoSqlInvalido();
        }
    }
    QString texto() const { return QLatin1String(m_texto, m_tamanho); }
    bool vazio() const { return m_tamanho == 0; }

private:
    const char* m_texto;
    int m_tamanho;
};

}  // namespace host
