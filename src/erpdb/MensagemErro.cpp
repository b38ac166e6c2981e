#include "Internos.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace erpdb::interno {

namespace {

// Messages of the database that mean little to an operator, and what to tell instead.
struct TraducaoErro {
    const char16_t* trecho;  // text that identifies the error (Oracle code or SQLite wording)
    const char16_t* texto;
};

constexpr std::array traducoes{
    TraducaoErro{u"ORA-00001", u"Registro já existe (chave duplicada)."},
    TraducaoErro{u"UNIQUE constraint failed", u"Registro já existe (chave duplicada)."},
    TraducaoErro{u"ORA-01400", u"Campo obrigatório não informado."},
    TraducaoErro{u"NOT NULL constraint failed", u"Campo obrigatório não informado."},
    TraducaoErro{u"ORA-02291", u"Registro relacionado não encontrado."},
    TraducaoErro{u"ORA-02292", u"Registro possui dependentes e não pode ser excluído."},
    TraducaoErro{u"ORA-03113", u"Conexão com o banco de dados perdida."},
    TraducaoErro{u"ORA-03114", u"Conexão com o banco de dados perdida."},
    TraducaoErro{u"database is locked", u"Banco de dados ocupado. Tente novamente."},
};

// "ORA-06512: at ..." lines only say where a server routine raised the error.
bool linhaDePilha(const QString& linha) {
    return linha.startsWith(QLatin1String("ORA-06512"));
}

}  // namespace

// The first line of the message that is not a stack line, without its "ORA-nnnnn: "
// prefixes; well-known errors get an operator's wording instead. An empty message gives a
// generic text, so the dialog never shows nothing.
QString mensagemUsuario(const QString& mensagemCompleta) {
    QString linha;
    const QStringList linhas = mensagemCompleta.split(QLatin1Char('\n'));
    for (const QString& candidata : linhas) {
        const QString limpa = candidata.trimmed();
        if (!limpa.isEmpty() && !linhaDePilha(limpa)) {
            linha = limpa;
            break;
        }
    }
    for (const TraducaoErro& traducao : traducoes) {
        if (linha.contains(QString::fromUtf16(traducao.trecho))) {
            return QString::fromUtf16(traducao.texto);
        }
    }
    static const QRegularExpression prefixo(QStringLiteral("^(ORA-\\d{5}:\\s*)+"));
    linha.remove(prefixo);
    if (linha.isEmpty()) {
        return QStringLiteral("Erro não identificado no banco de dados.");
    }
    return linha;
}

}  // namespace erpdb::interno
