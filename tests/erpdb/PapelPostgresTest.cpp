// The application role's password check on the stand-in's PostgreSQL server.
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "support/PostgresTestDatabase.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace {

// A password made for the test, never seen in the server's log before.
QString senhaNova() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper().left(29);
}

// The error text of enabling the role, empty when it was enabled.
QString erroAoAtivar(engine::Connection& conexao, const QString& papel, const QString& senha) {
    try {
        conexao
            .prepare(QStringLiteral("SET ROLE ") + papel + QStringLiteral(" IDENTIFIED BY ") +
                     senha)
            ->execute({});
    } catch (const engine::Error& erro) {
        return erro.message();
    }
    return QString();
}

QByteArray logDoServidor() {
    QFile arquivo(PostgresTestDatabase::socketFolder() + QStringLiteral("/server.log"));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("the tests' server log cannot be read");
    return arquivo.readAll();
}

const QString semSenha =
    QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'");

class PapelPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_arquivo = erpdb::abrir(m_pasta.filePath(QStringLiteral("erp.db")),
                                 QString::fromUtf16(erpdb::usuarioTeste), true);
        erpdb::criarEsquema(*m_arquivo);
        m_servidor = std::make_unique<engine::PostgresConnection>(uri(), true);
        erpdb::criarEsquema(*m_servidor);
        // The password must stay out of the log even when the server logs everything.
        m_banco.logEverything();
    }

    QString uri() const { return m_banco.uri(QString::fromUtf16(erpdb::usuarioTeste)); }

    QTemporaryDir m_pasta;
    PostgresTestDatabase m_banco;
    std::unique_ptr<engine::SqliteConnection> m_arquivo;
    std::unique_ptr<engine::PostgresConnection> m_servidor;
};

// The server refuses and accepts what the file refuses and accepts, with the same words,
// and neither the server's log nor a message ever holds a password given.
TEST_F(PapelPostgres, ServidorConfereASenhaComoOArquivoSemEscreverNoLog) {
    const QString senha = senhaNova();
    const QString errada = senhaNova();
    engine::PostgresConnection registrada(uri());  // the database's log settings apply to it
    for (engine::Connection* conexao : {static_cast<engine::Connection*>(m_arquivo.get()),
                                        static_cast<engine::Connection*>(&registrada)}) {
        SCOPED_TRACE(conexao == &registrada ? "PostgreSQL" : "SQLite");
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("ORVEX_USER"), senha), semSenha);
        erpdb::definirSenhaPapel(*conexao, senha);
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("ORVEX_USER"), senha), QString());
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("orvex_user"), senha), QString());
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("ORVEX_USER"), senha.toLower()), semSenha);
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("ORVEX_USER"), errada), semSenha);
        EXPECT_EQ(erroAoAtivar(*conexao, QStringLiteral("ORVEX_ADMIN"), senha),
                  QStringLiteral("ORA-01919: role 'ORVEX_ADMIN' does not exist"));
    }
    // Another session checks against the same stored derivation, also inside a transaction.
    engine::Transaction transacao(*m_servidor);
    EXPECT_EQ(erroAoAtivar(*m_servidor, QStringLiteral("ORVEX_USER"), errada), semSenha);
    EXPECT_EQ(erroAoAtivar(*m_servidor, QStringLiteral("ORVEX_USER"), senha), QString());
    transacao.commit();

    const QByteArray log = logDoServidor();
    EXPECT_TRUE(log.contains("ora_set_role")) << "the statements were not logged at all";
    EXPECT_FALSE(log.contains(senha.toUtf8()));
    EXPECT_FALSE(log.contains(errada.toUtf8()));
    EXPECT_FALSE(log.contains(senha.toLower().toUtf8()));
}

// A user who may not keep parameters out of the log, on a server that logs them, sends no
// password; with the server's usual settings that user is checked by the stand-in's function
// without reading the stored derivation itself.
TEST_F(PapelPostgres, UsuarioSemPrivilegioNaoEnviaASenhaQueOServidorRegistraria) {
    const QString senha = senhaNova();
    erpdb::definirSenhaPapel(*m_servidor, senha);
    const QByteArray usuario = "estacao_" + QByteArray::number(QCoreApplication::applicationPid());
    PostgresTestDatabase::admin("CREATE ROLE " + usuario + " LOGIN");
    const QString uriUsuario =
        QStringLiteral("postgresql://%1@%2/%3")
            .arg(QString::fromUtf8(usuario),
                 QString::fromLatin1(QUrl::toPercentEncoding(PostgresTestDatabase::socketFolder())),
                 m_banco.name());
    {
        engine::PostgresConnection estacao(uriUsuario);
        EXPECT_EQ(erroAoAtivar(estacao, QStringLiteral("ORVEX_USER"), senha),
                  QStringLiteral("The role's password was not sent: the database server writes "
                                 "statement parameters into its log (log_parameter_max_length) "
                                 "and this user may not turn that off"));
    }
    PostgresTestDatabase::admin("ALTER DATABASE " + m_banco.name().toUtf8() + " RESET ALL");
    {
        engine::PostgresConnection estacao(uriUsuario);
        EXPECT_EQ(erroAoAtivar(estacao, QStringLiteral("ORVEX_USER"), senha), QString());
        EXPECT_EQ(erroAoAtivar(estacao, QStringLiteral("ORVEX_USER"), senha.toLower()), semSenha);
    }
    PostgresTestDatabase::admin("DROP ROLE " + usuario);
    EXPECT_FALSE(logDoServidor().contains(senha.toUtf8()));
}

}  // namespace
