#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line of station-db: one command on one database, and its options.
struct ComandoBanco {
    enum class Tipo { Criar, Sql, Relogio, VerificarPesagens };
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
    // verify-weighings: all stations when empty; from the first record on or after the date
    // (dd/mm/yyyy [hh:mm[:ss]]) when given; the key file, the station's when empty
    QString estacao;
    std::optional<QString> desde;
    QString arquivoChave;

    // Reads the arguments after the program's name; none when --help or --version was asked
    // and answered. Raises ferramentas::ErroUso with the reason.
    static std::optional<ComandoBanco> ler(const QStringList& argumentos);
};
