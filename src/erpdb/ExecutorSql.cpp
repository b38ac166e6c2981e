#include "ExecutorSql.h"

#include "engine/Errors.h"

#include <QFile>

namespace erpdb::sql {

engine::ResultSet executar(engine::Connection& conexao, const QString& comando,
                           const std::vector<engine::Variant>& valores) {
    std::map<QString, engine::Variant> nomeados;
    for (size_t i = 0; i < valores.size(); ++i) {
        // Position i becomes name i+1, so :1 takes valores[0]; values that no parameter names are
        // left unused.
        nomeados[QString::number(i + 1)] = valores[i];
    }
    return executarComNomes(conexao, comando, nomeados);
}

engine::ResultSet executarComNomes(engine::Connection& conexao, const QString& comando,
                                   const std::map<QString, engine::Variant>& valores) {
    auto instrucao = conexao.prepare(comando);
    std::vector<std::pair<QString, engine::Variant>> parametros;
    for (const QString& nome : instrucao->parameterNames()) {
        // Upper-casing the declared name lets :name find the key "NAME", while binding keeps the
        // statement's own spelling.
        const auto valor = valores.find(nome.toUpper());
        if (valor == valores.end()) {
            throw engine::Error(QStringLiteral("Parâmetro sem valor: ") + nome);
        }
        parametros.emplace_back(nome, valor->second);
    }
    return instrucao->execute(parametros);
}

namespace {

// Whether a piece of script holds anything besides blanks and "--" comments.
bool temComando(const QString& parte) {
    const QStringList linhas = parte.split(QLatin1Char('\n'));
    for (const QString& linha : linhas) {
        const QString limpa = linha.trimmed();
        if (!limpa.isEmpty() && !limpa.startsWith(QLatin1String("--"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList dividirScript(const QString& script) {
    QStringList comandos;
    QString atual;
    // Stays null outside any quote; while it is set, semicolons and "--" are plain text.
    QChar aspa;               // the quote character of the literal or name we are in
    bool comentario = false;  // inside a "--" comment, up to the end of the line
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (comentario) {
            comentario = c != QLatin1Char('\n');
        } else if (!aspa.isNull()) {
            if (c == aspa) {
                // For 'it''s', the first quote of the pair closes the literal and the second
                // reopens it, so the state after the pair is unchanged.
                aspa = QChar();  // a doubled quote closes and reopens: same result
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspa = c;
        } else if (c == QLatin1Char('-') && i + 1 < script.size() &&
                   script.at(i + 1) == QLatin1Char('-')) {
            // Comment text is still appended to the statement and only the splitting skips it. For
            // example, "a;-- x;\nb" gives "a" and "-- x;\nb".
            comentario = true;
        } else if (c == QLatin1Char(';')) {
            if (temComando(atual)) {
                // A part of only blanks and comments is dropped, so ";;" yields nothing.
                comandos << atual.trimmed();
            }
            atual.clear();
            continue;
        }
        atual += c;
    }
    if (temComando(atual)) {
        comandos << atual.trimmed();
    }
    return comandos;
}

QString lerScript(const QString& nome) {
    QFile arquivo(QStringLiteral(":/erpdb/") + nome);
    // A name absent from the :/erpdb/ resources raises Error.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw engine::Error(QStringLiteral("Script do banco ERP não encontrado: ") + nome);
    }
    return QString::fromUtf8(arquivo.readAll());
}

void executarScript(engine::Connection& conexao, const QString& nome,
                    const std::map<QString, engine::Variant>& valores) {
    for (const QString& comando : dividirScript(lerScript(nome))) {
        try {
            // The first error ends the script, and the error message gets the script name and the
            // first 200 characters of the failing statement.
            executarComNomes(conexao, comando, valores);
        } catch (const engine::Error& erro) {
            // Name the statement: a script error is a fault of the stand-in to be fixed.
            throw engine::Error(erro.message() + QStringLiteral("\n[") + nome +
                                QStringLiteral("] ") + comando.left(200));
        }
    }
}

}  // namespace erpdb::sql
