#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

// The SQL a translation is written for.
enum class Backend { Sqlite, Postgres };

// One statement translated from Oracle SQL. Parameters appear as ?1, ?2, ... (SQLite) or
// $1, $2, ... (PostgreSQL); parameterNames[i] is the (upper-case) name bound to the (i+1)-th.
struct TranslatedStatement {
    QString sql;
    QStringList parameterNames;
};

// The translation of one Oracle statement or anonymous block.
struct Translation {
    std::vector<TranslatedStatement> statements;  // an anonymous block gives several
    QStringList parameterNames;                   // every name, in order of first use
    QSet<QString> quotedNames;                    // quoted identifiers, case kept
    bool returnsRows = false;                     // a SELECT (or WITH) statement
    QStringList sequences;                        // whose NEXTVAL it takes (a write), as named
    QStringList serverCalls;                      // server functions called, upper case
};

// The named parameters (:name, :1) of a statement, upper case, in order of first use;
// those inside literals, comments and quoted names are not parameters.
QStringList parameterNamesOf(const QString& oracleSql);

// Translates the Oracle subset the system speaks into the backend's SQL. isServerFunction tells
// whether a qualified name (upper case) is a server function, so that "A.B.C" without
// parentheses is read as a call; isSchema tells whether a name (upper case) is one of the
// database's schemas, so that "SCHEMA.TABLE" names one object. Raises UnsupportedConstruct
// naming the construct for anything outside the subset.
Translation translateOracle(const QString& oracleSql,
                            const std::function<bool(const QString&)>& isServerFunction,
                            const std::function<bool(const QString&)>& isSchema,
                            Backend backend = Backend::Sqlite);

// "SET ROLE role IDENTIFIED BY password": the role (upper case) and the password, which a
// driver checks without ever putting it into a statement's text.
struct RoleRequest {
    QString role;
    QString password;
};
std::optional<RoleRequest> setRoleOf(const QString& sql);

// The SQLite name of a schema object: ORVEX_PCP.LOTE_ENTRADA -> orvex_pcp__lote_entrada.
QString sqliteNameOf(const QStringList& qualifiedParts);
// The PostgreSQL name of a server routine: a package member ORVEX.PKG_ORVEX.GET_EMPRESA is
// the function orvex.pkg_orvex__get_empresa of the schema; ORVEX.F is orvex.f.
QString postgresNameOf(const QStringList& qualifiedParts);

}  // namespace engine
