#include "ErpDb.h"
#include "ExecutorSql.h"
#include "Internos.h"

#include "engine/Errors.h"
#include "engine/ServerObjects.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

// The application role's password is a setting of the database server. Only a slow salted
// derivation of it is stored, as "pbkdf2-sha256:<iterations>:<salt hex>:<key hex>", so that
// a copy of the file does not give the password away to a quick search; the password itself
// is never stored, logged or put into an error message. A form stored by earlier versions,
// "sha256:<salt hex>:<hash hex>", is still accepted.
namespace erpdb {

namespace {

QString chaveSenha(const QString& papel) {
    return QStringLiteral("SENHA_PAPEL_") + papel.toUpper();
}

constexpr int iteracoesPadrao = 100000;
constexpr int tamanhoChave = 32;

QByteArray derivarSenha(const QString& senha, const QByteArray& sal, int iteracoes) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, senha.toUtf8(), sal,
                                              iteracoes, tamanhoChave);
}

QByteArray hashAntigo(const QByteArray& sal, const QString& senha) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(sal);
    hash.addData(senha.toUtf8());
    return hash.result();
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool iguais(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diferenca |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    }
    return diferenca == 0;
}

bool senhaConfere(const QString& guardado, const QString& senha) {
    const QStringList partes = guardado.split(QLatin1Char(':'));
    const QByteArray esperado = QByteArray::fromHex(partes.last().toLatin1());
    if (partes.size() == 4 && partes.at(0) == QLatin1String("pbkdf2-sha256")) {
        bool ok = false;
        const int iteracoes = partes.at(1).toInt(&ok);
        const QByteArray sal = QByteArray::fromHex(partes.at(2).toLatin1());
        return ok && iteracoes > 0 && esperado.size() == tamanhoChave &&
               iguais(derivarSenha(senha, sal, iteracoes), esperado);
    }
    if (partes.size() == 3 && partes.at(0) == QLatin1String("sha256")) {
        const QByteArray sal = QByteArray::fromHex(partes.at(1).toLatin1());
        return iguais(hashAntigo(sal, senha), esperado);
    }
    return false;
}

}  // namespace

void definirSenhaPapel(engine::Connection& conexao, const QString& senha) {
    if (senha.isEmpty()) {
        throw engine::Error(QStringLiteral("A senha do papel não pode ser vazia."));
    }
    QByteArray sal(16, '\0');
    QRandomGenerator::system()->generate(sal.begin(), sal.end());
    const QString guardado =
        QStringLiteral("pbkdf2-sha256:%1:%2:%3")
            .arg(iteracoesPadrao)
            .arg(QString::fromLatin1(sal.toHex()),
                 QString::fromLatin1(derivarSenha(senha, sal, iteracoesPadrao).toHex()));
    const QString chave = chaveSenha(QString::fromUtf16(papelAplicacao));
    engine::Transaction transacao(conexao);
    sql::executar(conexao,
                  QStringLiteral("DELETE FROM orvex.configuracao_servidor WHERE nome = :1"),
                  {chave});
    sql::executar(conexao,
                  QStringLiteral("INSERT INTO orvex.configuracao_servidor (nome, valor) "
                                 "VALUES (:1, :2)"),
                  {chave, guardado});
    transacao.commit();
}

namespace interno {

void verificarPapel(engine::ServerSession& sessao, const QString& papel, const QString& senha) {
    const QString nome = papel.trimmed().toUpper();
    if (nome != QString::fromUtf16(papelAplicacao)) {
        throw engine::DatabaseError(QStringLiteral("ORA-01919: role '") + nome +
                                    QStringLiteral("' does not exist"));
    }
    const auto linhas = sessao.select(
        QStringLiteral("SELECT valor FROM orvex.configuracao_servidor WHERE nome = :1"),
        {chaveSenha(nome)});
    const bool confere = !linhas.empty() && !linhas.front().empty() &&
                         senhaConfere(linhas.front().front().toText(), senha);
    if (!confere) {
        throw engine::DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for "
                                                   "role '") +
                                    nome + QLatin1Char('\''));
    }
}

}  // namespace interno

}  // namespace erpdb
