#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The check of the stations' weighing records on the database "Data_Base": each station's
// records in sequence, each record's hash under the key, its link to the record before, the
// station's head, and the box rows each record names.
namespace verificacao {

struct Opcoes {
    QString estacao;              // empty: every station
    std::optional<double> desde;  // the first record on or after it is trusted (a day count)
    QByteArray chave;
};

struct Resultado {
    bool integro = true;
    // The first fault when there is one; else one line per station: its count and last hash.
    QStringList linhas;
};

Resultado verificarPesagens(const Opcoes& opcoes);

}  // namespace verificacao
