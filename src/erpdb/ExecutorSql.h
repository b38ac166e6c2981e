#pragma once

#include "engine/Connection.h"
#include "engine/Variant.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// Small helpers of the stand-in for running its own statements straight on a connection
// (no named database needed), and for the SQL scripts it keeps as resources.
namespace erpdb::sql {

// Runs one Oracle-dialect statement whose parameters are :1, :2, ... bound in order.
engine::ResultSet executar(engine::Connection& conexao, const QString& comando,
                           const std::vector<engine::Variant>& valores = {});

// Runs one statement whose named parameters are taken from valores (by upper-case name);
// a parameter without a value raises engine::Error.
engine::ResultSet executarComNomes(engine::Connection& conexao, const QString& comando,
                                   const std::map<QString, engine::Variant>& valores);

// The statements of a script, split at semicolons outside literals, quoted names and
// comments; parts holding only comments and blanks are left out.
QStringList dividirScript(const QString& script);

// The text of a script kept among the stand-in's resources (":/erpdb/<nome>").
QString lerScript(const QString& nome);

// Runs every statement of a resource script, binding named parameters from valores.
void executarScript(engine::Connection& conexao, const QString& nome,
                    const std::map<QString, engine::Variant>& valores = {});

}  // namespace erpdb::sql
