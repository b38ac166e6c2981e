/*
 * Wraps engine::Query for tests, on a database reached by name. The default name is
 * host::kBancoDados, the name BancoTeste registers while it lives. Each helper builds a query on
 * that name and binds named parameters from a list of name/value pairs. It then either opens the
 * query to read rows or executes it. valor builds on abrirConsulta, and executar repeats the same
 * binding loop but ends in ExecSQL.
 */
#pragma once

#include "engine/Query.h"
#include "engine/Variant.h"
#include "host/BancoDados.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace erpdb::teste {

using Parametros = std::initializer_list<std::pair<const char*, engine::Variant>>;

// Opens a statement on a named database with its parameters and returns the query, open.
inline engine::Query abrirConsulta(const QString& comando, Parametros parametros = {},
                                   const QString& banco = host::kBancoDados) {
    engine::Query consulta(banco);
    consulta.setSql(comando);
    for (const auto& [nome, valor] : parametros) {
        // Names come as Latin-1 C strings without the colon, e.g. {"data", ...} binds :data in the
        // SQL.
        consulta.ParamByName(QString::fromLatin1(nome)).setValue(valor);
    }
    consulta.Open();
    return consulta;
}

// The first column of the first row (Null when there is no row).
inline engine::Variant valor(const QString& comando, Parametros parametros = {},
                             const QString& banco = host::kBancoDados) {
    const engine::Query consulta = abrirConsulta(comando, parametros, banco);
    // Only the first column of the first row is read; any further rows or columns are ignored.
    return consulta.Eof() ? engine::Variant::null() : consulta.Fields(0).value();
}

inline void executar(const QString& comando, Parametros parametros = {},
                     const QString& banco = host::kBancoDados) {
    engine::Query consulta(banco);
    consulta.setSql(comando);
    for (const auto& [nome, valor] : parametros) {
        consulta.ParamByName(QString::fromLatin1(nome)).setValue(valor);
    }
    consulta.ExecSQL();
}

// Turns a calendar date and time into the engine's day count, for DateTime parameters and
// comparisons. Hour and minute default to midnight.
inline double dia(int ano, int mes, int diaDoMes, int hora = 0, int minuto = 0) {
    return engine::toDayCount(QDateTime(QDate(ano, mes, diaDoMes), QTime(hora, minuto)));
}

}  // namespace erpdb::teste
