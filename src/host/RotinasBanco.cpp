/*
 * Small one-statement database helpers plus a hex decoder. Every routine except RegistrarUsoLayout
 * builds an engine::Query on kBancoDados, adds its SQL, binds parameters by name, then calls Open
 * to read the first row or ExecSQL to run a command. The query is a local, so it goes away on
 * every return or throw, and the routines share no state. The only text spliced into SQL unbound
 * is the NomeSql and FragmentoSql values, a sequence name that has passed nomeDeSequenciaValido,
 * and fixed column names. HexParaTexto works without the database, turning digit pairs into bytes
 * and byte pairs into UTF-16 characters.
 */
#include "RotinasBanco.h"

#include "BancoDados.h"
#include "engine/Errors.h"
#include "engine/Query.h"

#include <QRegularExpression>

namespace host {
namespace {

// A sequence name, optionally with its schema: the only text ProximoSequencial lets into
// its statement.
bool nomeDeSequenciaValido(const QString& nome) {
    // Static, so the pattern is compiled once. Example: "ORVEX.SEQ_PEDIDO" matches with its
    // schema, while "A.B.C", "1SEQ" and "SEQ X" fail, so no chain of dots, leading digit or blank
    // reaches the statement.
    static const QRegularExpression padrao(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return padrao.match(nome).hasMatch();
}

// Value of one hexadecimal digit in either case, or -1 for anything else, which HexParaTexto takes
// as the end of the data. Example: 'b' and 'B' both give 11.
int valorHexadecimal(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

QString NomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0) {
        return QStringLiteral("<Todas>");
    }
    // The code is bound as a float parameter, never spliced into the text.
    engine::Query query(kBancoDados);
    query.addLine(QStringLiteral(
        "select RAZAO_SOCIAL NOME from ORVEX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.ParamByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.Open();
    // A code with no row gives an empty string, which is distinct from "<Todas>" for codes of 0 or
    // less.
    if (query.Eof()) {
        return QString();
    }
    return query.FieldByName(QStringLiteral("NOME")).asString().toUpper();
}

std::optional<QImage> LogotipoEmpresa() {
    try {
        engine::Query query(kBancoDados);
        query.addLine(QStringLiteral("SELECT LOGOTIPO FROM ORVEX_FIS.EMPRESA"));
        // GET_EMPRESA is evaluated by the server, so the logo follows whichever company was last
        // made current for the session.
        query.addLine(QStringLiteral(" WHERE CODIGO_EMPRESA = ORVEX.PKG_ORVEX.GET_EMPRESA"));
        query.Open();
        if (query.Eof()) {
            return std::nullopt;
        }
        const engine::Field logotipo = query.FieldByName(QStringLiteral("LOGOTIPO"));
        if (logotipo.isNull()) {
            return std::nullopt;
        }
        // fromData works out the format from the bytes; bytes that no image reader knows give a
        // null image, which is reported as no logo.
        QImage imagem = QImage::fromData(logotipo.asBytes());
        if (imagem.isNull()) {
            return std::nullopt;
        }
        return imagem;
    } catch (const std::exception&) {
        // The logo is decoration: a report prints without it.
        return std::nullopt;
    }
}

QString UsuarioBanco() {
    engine::Query query(kBancoDados);
    query.addLine(QStringLiteral("select user"));
    // The quoted alias keeps the column name exactly "USER", the name that FieldByName asks for
    // below.
    query.addLine(QStringLiteral("\"USER\""));
    query.addLine(QStringLiteral("from dual"));
    query.Open();
    return query.FieldByName(QStringLiteral("USER")).asString();
}

engine::Variant BuscarValor(NomeSql tabela, NomeSql coluna, NomeSql colunaChave,
                            FragmentoSql condicao, const engine::Variant& valorChave) {
    engine::Query query(kBancoDados);
    // Only the key is bound; the names are spliced in as text.
    query.addLine(QStringLiteral("SELECT ") + coluna.texto() + QStringLiteral(" FROM ") +
                  tabela.texto() + QStringLiteral(" WHERE ") + colunaChave.texto() +
                  QStringLiteral(" = :1"));
    // An empty condition adds nothing, so the statement is just the key match.
    if (!condicao.vazio()) {
        query.addLine(QStringLiteral("AND (") + condicao.texto() + QStringLiteral(")"));
    }
    // The key is always bound as text, whatever its type, and the server converts it; for example,
    // an integer key 42 is bound as "42".
    query.ParamByName(QStringLiteral("1")).setAsString(valorChave.toText());
    query.Open();
    if (query.Eof()) {
        return engine::Variant::null();
    }
    // Only the first row is read; with several matches the rest are ignored.
    return query.Fields(0).value();
}

engine::Variant EmpresaAtual() {
    engine::Query query(kBancoDados);
    query.addLine(QStringLiteral("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual"));
    query.Open();
    return engine::Variant(query.FieldByName(QStringLiteral("EMPRESA")).asInteger());
}

double ProximoSequencial(const QString& nomeSequencia) {
    const QString nome = nomeSequencia.trimmed();
    // Built before the check, so a rejected name and a missing sequence raise the same message,
    // both with the trimmed name.
    const engine::Error naoExiste(QStringLiteral("Sequence ") + nome +
                                  QStringLiteral(" não existe!"));
    // A rejected name never reaches the server; for example, "SEQ; DELETE X" fails the pattern.
    if (!nomeDeSequenciaValido(nome)) {
        throw naoExiste;
    }
    // Only a missing sequence says so; any other failure (a full disk, a lost server) keeps
    // its own message, so that the operator is told what happened.
    try {
        engine::Query query(kBancoDados);
        query.setSql(QStringLiteral("SELECT ") + nome +
                     QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        query.Open();
        // NEXTVAL advances the sequence on each call, even if the caller later discards the value.
        return query.FieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const engine::SequenceMissing&) {
        throw naoExiste;
    }
}

void LimparClausulaIn(int chave) {
    engine::Query query(kBancoDados);
    // Removes every row under the key, so calling it before a series of InserirClausulaIn calls
    // starts the list empty.
    query.addLine(QStringLiteral("DELETE ORVEX.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.ParamByName(QStringLiteral("Chave")).setAsInteger(chave);
    query.ExecSQL();
}

void InserirClausulaIn(int chave, const engine::Variant& valor) {
    QString coluna;
    // Each chosen text also closes the column list opened by "( CHAVE , ", so the three lines read
    // INSERT INTO ... ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
    switch (valor.type()) {
        // Integers and floats share the NUMERO column.
        case engine::Variant::Type::Integer:
        case engine::Variant::Type::Float:
            coluna = QStringLiteral("NUMERO ) ");
            break;
        case engine::Variant::Type::DateTime:
            coluna = QStringLiteral("DATA )");
            break;
        case engine::Variant::Type::Text:
            coluna = QStringLiteral("CARACTER ) ");
            break;
        // The type is checked before the query is built, so nothing reaches the database.
        default:
            throw engine::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    engine::Query query(kBancoDados);
    query.addLine(QStringLiteral("INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , "));
    query.addLine(coluna);
    query.addLine(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    query.ParamByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Numbers and dates are bound as themselves: written as text they would depend on the
    // workstation's separators and date format, and the list would no longer match.
    query.ParamByName(QStringLiteral("DADOS")).setValue(valor);
    query.ExecSQL();
}

void RegistrarUsoLayout(const QString& nomeBanco, double idLayout) {
    // Unlike the other routines, this one opens its query on the database the caller names rather
    // than on kBancoDados.
    engine::Query query(nomeBanco);
    query.addLine(QStringLiteral(" begin "));
    query.addLine(
        QStringLiteral("   orvex_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "));
    query.addLine(QStringLiteral(" end; "));
    query.ParamByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    query.ExecSQL();
}

// Two passes: digit pairs become bytes, then byte pairs become UTF-16 code units, low byte first.
// Example: "41004200" gives the bytes 41 00 42 00, then the characters 0x0041 and 0x0042, which
// read "AB".
QString HexParaTexto(const QByteArray& textoHexadecimal) {
    QByteArray bytes;
    // Integer division drops an odd final digit, so 5 digits make 2 bytes.
    const qsizetype totalBytes = textoHexadecimal.size() / 2;
    bytes.reserve(totalBytes);
    for (qsizetype i = 0; i < totalBytes; ++i) {
        const int alto = valorHexadecimal(textoHexadecimal[2 * i]);
        const int baixo = valorHexadecimal(textoHexadecimal[2 * i + 1]);
        // Decoding stops at the first bad pair, and the bytes already collected are kept.
        if (alto < 0 || baixo < 0) {
            break;
        }
        bytes.append(char(alto * 16 + baixo));
    }
    // An odd byte count loses its last byte, so 3 bytes give one character.
    QString texto(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const auto baixo = uchar(bytes[2 * i]);
        const auto alto = uchar(bytes[2 * i + 1]);
        texto[i] = QChar(char16_t(baixo | (alto << 8)));
    }
    return texto;
}

}  // namespace host
