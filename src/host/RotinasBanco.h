#pragma once

#include "NomeSql.h"
#include "engine/Variant.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The small database routines every part of the station uses. Each call runs one statement
// on its own query over the database "Data_Base" (the adopted connection) and frees the query
// on every path; they keep no state and may be called from any thread. Unless a routine says
// otherwise, a database error reaches the caller with the database's own message.
namespace host {

// Legal name of the company in upper case; "<Todas>" for a code of 0 or less (no query);
// empty when the company does not exist.
QString NomeEmpresa(double codigoEmpresa);

// The current company's logo, owned by the caller; none when the company has no logo or
// anything on the way fails (errors are deliberately not reported: the logo is decoration).
std::optional<QImage> LogotipoEmpresa();

// The database user of the session.
QString UsuarioBanco();

// The first column of the first row of
//   SELECT coluna FROM tabela WHERE colunaChave = :1 [AND (condicao)]
// with the key bound as its standard text; Null when no row matches. Names and condition are
// the program's own constants (see NomeSql), never outside text.
engine::Variant BuscarValor(NomeSql tabela, NomeSql coluna, NomeSql colunaChave,
                            FragmentoSql condicao, const engine::Variant& valorChave);

// The session's current company, as an integer.
engine::Variant EmpresaAtual();

// The next value of a sequence (the name may carry a schema prefix and blanks around it).
// A sequence that does not exist, or a name that is not a plain sequence name, raises
// "Sequence <name> não existe!"; any other failure raises the database's own error.
double ProximoSequencial(const QString& nomeSequencia);

// Clears the scratch list ORVEX.CLAUSULA_IN under a key.
void LimparClausulaIn(int chave);

// Adds a value to the scratch list under a key: numbers go to NUMERO, dates to DATA, texts
// to CARACTER. Any other kind of value raises "Tipo de dado inválido!" without touching the
// database.
void InserirClausulaIn(int chave, const engine::Variant& valor);

// Stamps the last use of a label layout, on the database the caller names.
void RegistrarUsoLayout(const QString& nomeBanco, double idLayout);

// Decodes hexadecimal text (two digits per byte) holding UTF-16LE code units. An odd last
// digit is ignored; decoding stops at the first character that is not a hexadecimal digit.
QString HexParaTexto(const QByteArray& textoHexadecimal);

}  // namespace host
