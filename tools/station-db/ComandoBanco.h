#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line of station-db: one command on one database, and its options.
struct ComandoBanco {
    enum class Tipo { Criar, Sql, Relogio };
    Tipo tipo = Tipo::Criar;
    QString local;  // PATH or URI
    // create
    bool demo = false;
    // sql
    QString instrucao;
    QStringList parametros;  // NAME=VALUE, as given
    QString usuario;
    // clock: one of the three
    std::optional<QString> deslocamentoMinutos;
    std::optional<QString> congelar;
    bool limpar = false;

    // Reads the arguments after the program's name; none when --help or --version was asked
    // and answered. Raises ferramentas::ErroUso with the reason.
    static std::optional<ComandoBanco> ler(const QStringList& argumentos);
};
