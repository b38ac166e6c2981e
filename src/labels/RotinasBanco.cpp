/*
 * Small database and host routines for the label code: most build one Query, run one statement and
 * read the first row by field name or position, while NomeMaquina and HexParaTexto touch no
 * database. Query errors leave the caller unchanged, except in ProximoSequencial.
 */
#include "RotinasBanco.h"

#include "engine/Errors.h"
#include "engine/Query.h"

#include <unistd.h>
#include <QStringDecoder>
#include <cctype>

namespace labels::rotinas {

using engine::Query;
using engine::Variant;

// Table, column, key and condition are pasted into the SQL as written; only the key value is
// bound, as text, to :1.
Variant BuscarValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const Variant& valorChave) {
    Query q;
    q.addLine(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
              QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty()) {
        // The parentheses keep an OR inside condicao from widening the key match.
        q.addLine(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    }
    q.ParamByName(QStringLiteral("1")).setAsString(valorChave.toText());
    q.Open();
    // No row gives a null Variant; with several rows only the first row's first column is
    // returned.
    return q.Eof() ? Variant::null() : q.Fields(0).value();
}

int EmpresaAtual() {
    Query q;
    q.addLine(QStringLiteral("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual"));
    q.Open();
    return static_cast<int>(q.FieldByName(QStringLiteral("EMPRESA")).asInteger());
}

double ProximoSequencial(const QString& sequencia) {
    const QString nome = sequencia.trimmed();
    // Any std::exception from the query, whatever its cause, is reported as the sequence not
    // existing.
    try {
        Query q;
        q.setSql(QStringLiteral("SELECT ") + nome +
                 QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.Open();
        return q.FieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        throw engine::Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

void RegistrarUsoLayout(const QString& nomeBanco, double idLayout) {
    // Runs on the named database, where the other routines use the default one.
    Query q(nomeBanco);
    q.addLine(QStringLiteral(" begin "));
    q.addLine(
        QStringLiteral("   orvex_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "));
    q.addLine(QStringLiteral(" end; "));
    q.ParamByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    q.ExecSQL();
}

QString NomeMaquina() {
    const QString cliente = qEnvironmentVariable("ClientName");
    const QString aparado = cliente.trimmed();
    // A ClientName that is blank, "Console", shorter than 4 characters or holding '?' or U+00FF is
    // unusable; for example "PC1" falls back to the host name.
    const bool usaComputador = aparado.isEmpty() || aparado == QLatin1String("Console") ||
                               aparado == QLatin1String("MS Sans Serif") || aparado.size() < 4 ||
                               cliente.contains(QLatin1Char('?')) || cliente.contains(QChar(0xFF));
    if (!usaComputador) {
        return cliente.toUpper();
    }
    // The zeroed buffer and size minus one keep the name terminated even when gethostname cuts it.
    char nome[256] = {};
    ::gethostname(nome, sizeof(nome) - 1);
    return QString::fromLocal8Bit(nome).left(15).toUpper();
}

double DataHoraServidor() {
    Query q;
    q.addLine(QStringLiteral("SELECT SYSDATE"));
    // The quoted alias keeps its case, so FieldByName("Data") finds the column.
    q.addLine(QStringLiteral("\"Data\""));
    q.addLine(QStringLiteral("FROM DUAL"));
    q.Open();
    return q.FieldByName(QStringLiteral("Data")).asDateTime();
}

QString HexParaTexto(const QByteArray& hexadecimal) {
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hexadecimal.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(hexadecimal[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hexadecimal[i + 1]))) {
            break;
        }
        bytes.append(static_cast<char>(hexadecimal.mid(i, 2).toInt(nullptr, 16)));
    }
    // Pairs stop at the first non-hex one, and a lone last byte is dropped before UTF-16LE
    // decoding: "41004200" gives "AB", "410042" gives "A".
    bytes.truncate(bytes.size() - bytes.size() % 2);
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    return utf16.decode(bytes);
}

}  // namespace labels::rotinas
