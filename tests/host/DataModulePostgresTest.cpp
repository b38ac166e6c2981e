// The data module's own connection on the stand-in's PostgreSQL server, next to the same
// connection on a stand-in file.
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "host/RotinasBanco.h"
#include "host/U_Datamodule_Library.h"
#include "support/PostgresTestDatabase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kSenha = QStringLiteral("Q4W8E2R6T1Y5U9I3O7P0A4S8D2F6G");
const QString kErrada = QStringLiteral("Z9X3C7V1B5N8M2L6K4J0H3G7F1D5S");

class DataModulePostgres : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_arquivo = erpdb::abrir(caminho(), QString::fromUtf16(erpdb::usuarioTeste), true);
        erpdb::criarEsquema(*m_arquivo);
        m_servidor = std::make_unique<engine::PostgresConnection>(uri(), true);
        erpdb::criarEsquema(*m_servidor);
        // The password must stay out of the log even when the server logs everything.
        m_banco.logEverything();
        m_modulo = std::make_unique<host::TDataModule_Library>();
        m_modulo->Database1().setParams({QStringLiteral("DEFAULT COMPANY=2")});
    }
    void TearDown() override { qunsetenv("STATION_ROLE_PASSWORD_FILE"); }

    QString caminho() const { return m_pasta.filePath(QStringLiteral("erp.db")); }
    QString uri() const { return m_banco.uri(QString::fromUtf16(erpdb::usuarioTeste)); }

    // The installation's protected setting of the role's password.
    void usarSenha(const QString& senha) {
        const QString caminhoSenha = m_pasta.filePath(QStringLiteral("senha_papel"));
        QFile arquivo(caminhoSenha);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(senha.toLatin1() + '\n');
        arquivo.close();
        ::chmod(QFile::encodeName(caminhoSenha).constData(), 0600);
        qputenv("STATION_ROLE_PASSWORD_FILE", QFile::encodeName(caminhoSenha));
    }

    // The factories of the module's own connection: the file, then the server.
    std::vector<std::pair<const char*, host::TDataModule_Library::FabricaConexao>> fabricas() {
        return {{"SQLite",
                 [this](const QStringList&) {
                     return std::unique_ptr<engine::Connection>(
                         erpdb::abrir(caminho(), QString::fromUtf16(erpdb::usuarioTeste)));
                 }},
                {"PostgreSQL", [this](const QStringList&) {
                     return std::unique_ptr<engine::Connection>(
                         std::make_unique<engine::PostgresConnection>(uri()));
                 }}};
    }

    QTemporaryDir m_pasta;
    PostgresTestDatabase m_banco;
    std::unique_ptr<engine::SqliteConnection> m_arquivo;
    std::unique_ptr<engine::PostgresConnection> m_servidor;
    std::unique_ptr<host::TDataModule_Library> m_modulo;
};

// A wrong password is refused on the server with the file's words and leaves the module
// unconnected; the right one connects with the ERP's session (company, number settings).
// Neither password reaches the server's log or a message.
TEST_F(DataModulePostgres, SenhaErradaRecusadaComoNoArquivoSemNadaEmClaro) {
    erpdb::definirSenhaPapel(*m_arquivo, kSenha);
    erpdb::definirSenhaPapel(*m_servidor, kSenha);
    QStringList recusas;
    for (const auto& [backend, fabrica] : fabricas()) {
        SCOPED_TRACE(backend);
        usarSenha(kErrada);
        try {
            m_modulo->Conectar(fabrica);
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const engine::Error& erro) {
            recusas << erro.message();
        }
        EXPECT_FALSE(m_modulo->Database1().connected());

        usarSenha(kSenha);
        m_modulo->Conectar(fabrica);
        EXPECT_TRUE(m_modulo->Database1().connected());
        EXPECT_EQ(host::EmpresaAtual().toInteger(), 2);
        engine::Query texto(host::kBancoDados);
        texto.setSql(QStringLiteral("select 2.5 || ' ' || 3 t from dual"));
        texto.Open();
        EXPECT_EQ(texto.Fields(0).asString(), QStringLiteral("2,5 3"));
    }
    ASSERT_EQ(recusas.size(), 2);
    EXPECT_EQ(recusas.at(1), recusas.at(0));
    EXPECT_EQ(recusas.at(0),
              QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'"));

    QFile log(PostgresTestDatabase::socketFolder() + QStringLiteral("/server.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray registrado = log.readAll();
    EXPECT_TRUE(registrado.contains("ora_set_role")) << "the statements were not logged at all";
    EXPECT_FALSE(registrado.contains(kSenha.toLatin1()));
    EXPECT_FALSE(registrado.contains(kErrada.toLatin1()));
}

}  // namespace
