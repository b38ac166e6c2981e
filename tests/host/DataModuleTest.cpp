/*
 * Checks TDataModule_Library, the module that holds the "Data_Base" database. It can adopt a
 * host's open connection, or open its own connection through a factory after checking the role
 * password. The fixture builds a fresh test database, registers its connection under "Host" for
 * direct reads, and creates the module. Adopting reads and then deletes the host's "*BDE*" session
 * rows, turning them into parameters and a language. Conectar reads the password file named by
 * STATION_ROLE_PASSWORD_FILE and applies DEFAULT COMPANY. DataModuleCreate loads an optional
 * translation file from a folder.
 */
#include "BancoTeste.h"
#include "engine/Errors.h"
#include "host/BancoDados.h"
#include "host/RotinasBanco.h"
#include "host/U_Datamodule_Library.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using engine::Variant;

namespace {

const QString kSenha = QStringLiteral("K7Q2M9X4B8R1T6W3Z5N0P2L7D4F9H");  // 29 capitals and digits

// The module holds "Data_Base" itself, so these tests open the stand-in without the
// registration of that name.
class DataModule : public ::testing::Test {
protected:
    // The order is database, then the "Host" wrapper over its connection, then the module, which
    // registers "Data_Base" itself.
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_base = std::make_unique<erpdb::teste::BaseTeste>();
        conexao = &m_base->conexao();
        hostDb = std::make_unique<engine::Database>(QStringLiteral("Host"));
        hostDb->setHandle(conexao);
        modulo = std::make_unique<host::TDataModule_Library>();
    }
    // The module and "Host" are released before m_base, which owns the connection they point to.
    void TearDown() override {
        modulo.reset();
        hostDb.reset();
        m_base.reset();
        // Clears the password setting so the next test starts without one.
        qunsetenv("STATION_ROLE_PASSWORD_FILE");
    }

    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }

    // A row the host leaves (or any other row of the session table), on the host's database.
    void linhaSessao(const QString& nome, const QString& valor, int posicao) {
        erpdb::gravarLinhaSessao(*conexao, nome, valor, posicao);
    }
    // Reads through the "Host" wrapper, so it sees what adopting left behind, sorted by name.
    QStringList nomesSessao() {
        engine::Query query(QStringLiteral("Host"));
        query.setSql(QStringLiteral("select name from orvex.orvex_session order by name"));
        query.Open();
        QStringList nomes;
        for (; !query.Eof(); query.Next()) {
            nomes << query.Fields(0).asString();
        }
        return nomes;
    }
    // Writes the password followed by a newline, then sets the file mode. modo lets a test make
    // the file readable by others, such as 0644.
    void escreverSenha(const QString& senha, mode_t modo) {
        const QString caminhoSenha = arquivo(QStringLiteral("senha_papel"));
        QFile senhaArquivo(caminhoSenha);
        ASSERT_TRUE(senhaArquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        senhaArquivo.write(senha.toLatin1() + '\n');
        senhaArquivo.close();
        ::chmod(QFile::encodeName(caminhoSenha).constData(), modo);
        qputenv("STATION_ROLE_PASSWORD_FILE", QFile::encodeName(caminhoSenha));
    }
    // Ignores the parameter list and opens a new session on the same database, so the module's own
    // connection is never the one in the conexao field.
    host::TDataModule_Library::FabricaConexao fabrica() {
        return [this](const QStringList&) { return m_base->abrirSessao(); };
    }

    engine::Connection* conexao = nullptr;  // the stand-in's, as the host's connection
    std::unique_ptr<engine::Database> hostDb;
    std::unique_ptr<host::TDataModule_Library> modulo;

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<erpdb::teste::BaseTeste> m_base;
};

// Before it adopts or connects, the module is registered under kBancoDados with DEFAULT COMPANY=1
// and language 1.
TEST_F(DataModule, StartsDetachedWithTheDesignTimeParameters) {
    EXPECT_FALSE(modulo->Database1().connected());
    EXPECT_EQ(engine::Database::find(host::kBancoDados), &modulo->Database1());
    EXPECT_EQ(modulo->Database1().param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(modulo->siLangDispatcher_Main().idiomaAtivo(), 1);
}

// The rows are ordered by position (LANGUAGE 1, USER NAME 2, and so on), and every "*BDE*" is
// removed from a name. "*BDE*SERVER*BDE* NAME" therefore becomes "SERVER NAME", and an empty value
// still gives "SCHEMA CACHE DIR=".
TEST_F(DataModule, AdoptingTheHostConnectionConsumesTheHostsRowsInOrder) {
    linhaSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("ORVEX_DEMO"), 2);
    linhaSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    linhaSessao(QStringLiteral("*BDE*SCHEMA CACHE DIR"), QString(), 3);
    linhaSessao(QStringLiteral("*BDE*SERVER*BDE* NAME"), QStringLiteral("erp"), 4);
    linhaSessao(QStringLiteral("OUTRA SESSAO"), QStringLiteral("x"), 0);
    linhaSessao(QStringLiteral("X*BDE*LANGUAGE"), QStringLiteral("3"), 0);

    modulo->AdotarConexaoHost(conexao);

    // Exactly the host's rows, none of the design-time parameters.
    EXPECT_EQ(
        modulo->Database1().params(),
        (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("USER NAME=ORVEX_DEMO"),
                     QStringLiteral("SCHEMA CACHE DIR="), QStringLiteral("SERVER NAME=erp")}));
    // The language comes from the LANGUAGE row's value, 2.
    EXPECT_EQ(modulo->siLangDispatcher_Main().idiomaAtivo(), 2);
    EXPECT_EQ(modulo->Database1().handle(), conexao);
    EXPECT_TRUE(conexao->isOpen());
    // Only rows whose names begin with the prefix are gone.
    EXPECT_EQ(nomesSessao(),
              (QStringList{QStringLiteral("OUTRA SESSAO"), QStringLiteral("X*BDE*LANGUAGE")}));
    // Queries on "Data_Base" now run in the host's session.
    EXPECT_EQ(host::UsuarioBanco(), QStringLiteral("ORVEX_TESTE"));
}

// The order of cases matters. Each adoption deletes the row, so the case with no row after "3"
// gets 1, which shows nothing lingers. An empty value or a word also gives 1.
TEST_F(DataModule, LanguageIsOneWhenMissingOrNotANumber) {
    struct Caso {
        std::optional<QString> idioma;
        int esperado;
    };
    const Caso casos[] = {{QStringLiteral("3"), 3}, {std::nullopt, 1},
                          {QStringLiteral("2"), 2}, {QStringLiteral("portugues"), 1},
                          {QStringLiteral("3"), 3}, {QString(), 1}};
    for (const Caso& caso : casos) {
        if (caso.idioma) {
            linhaSessao(QStringLiteral("*BDE*LANGUAGE"), *caso.idioma, 1);
        }
        modulo->AdotarConexaoHost(conexao);
        EXPECT_EQ(modulo->siLangDispatcher_Main().idiomaAtivo(), caso.esperado)
            << caso.idioma.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// With no rows the parameters are empty, not the design-time ones, and the module is still
// connected.
TEST_F(DataModule, NoHostRowsLeaveAnEmptyParameterList) {
    modulo->AdotarConexaoHost(conexao);
    EXPECT_TRUE(modulo->Database1().params().isEmpty());
    EXPECT_EQ(modulo->siLangDispatcher_Main().idiomaAtivo(), 1);
    EXPECT_TRUE(modulo->Database1().connected());
}

// The database without tables makes reading the rows fail. The parameters keep
// parametrosProjeto(), and a null connection is refused as well.
TEST_F(DataModule, ADatabaseErrorLeavesTheParametersAsTheyWere) {
    // A database without the ERP's tables: reading the rows fails.
    erpdb::teste::BaseTeste vazia(erpdb::teste::BaseTeste::Conteudo::Vazia);
    EXPECT_THROW(modulo->AdotarConexaoHost(&vazia.conexao()), engine::Error);
    EXPECT_EQ(modulo->Database1().params(), host::TDataModule_Library::parametrosProjeto());
    EXPECT_THROW(modulo->AdotarConexaoHost(nullptr), engine::Error);
    modulo.reset();
    EXPECT_TRUE(vazia.conexao().isOpen());  // the module never closes a host's connection
}

// Runs after adoption, because the company is set in the session the module holds.
TEST_F(DataModule, SetEmpresaMakesTheCompanyCurrent) {
    modulo->AdotarConexaoHost(conexao);
    modulo->SetEmpresa(2);
    EXPECT_EQ(host::EmpresaAtual().toInteger(), 2);
}

// The password is stored in the database and written to a 0600 file. The module connects on its
// own session and applies DEFAULT COMPANY=2.
TEST_F(DataModule, OwnConnectionEnablesTheRoleAndTheDefaultCompany) {
    erpdb::definirSenhaPapel(*conexao, kSenha);
    escreverSenha(kSenha, 0600);
    modulo->Database1().setParams(
        {QStringLiteral("USER NAME=ORVEX_TESTE"), QStringLiteral("DEFAULT COMPANY=2")});

    modulo->Conectar(fabrica());

    EXPECT_TRUE(modulo->Database1().connected());
    EXPECT_NE(modulo->Database1().handle(), conexao);
    EXPECT_EQ(host::EmpresaAtual().toInteger(), 2);
}

// The same module connects twice. A missing DEFAULT COMPANY and a non-numeric one both give
// company 1.
TEST_F(DataModule, DefaultCompanyIsOneWhenMissingOrNotANumber) {
    erpdb::definirSenhaPapel(*conexao, kSenha);
    escreverSenha(kSenha, 0600);
    for (const QStringList& parametros :
         {QStringList{}, QStringList{QStringLiteral("DEFAULT COMPANY=dois")}}) {
        modulo->Database1().setParams(parametros);
        modulo->Conectar(fabrica());
        EXPECT_EQ(host::EmpresaAtual().toInteger(), 1) << parametros.join(u',').toStdString();
    }
}

// Covers no setting, a file readable by others, a wrong password, and text not in the password's
// form. Each must fail to connect, leave the module disconnected, and keep both passwords out of
// the message. Any std::exception counts as the failure.
TEST_F(DataModule, RolePasswordMustBeAProtectedSetting) {
    erpdb::definirSenhaPapel(*conexao, kSenha);
    struct Caso {
        const char* descricao;
        std::function<void()> preparar;
    };
    const Caso casos[] = {
        {"no setting", [] { qunsetenv("STATION_ROLE_PASSWORD_FILE"); }},
        {"readable by others", [this] { escreverSenha(kSenha, 0644); }},
        {"wrong password", [this] { escreverSenha(QStringLiteral("ERRADA123"), 0600); }},
        {"not the password's form", [this] { escreverSenha(QStringLiteral("x; DROP"), 0600); }},
    };
    for (const Caso& caso : casos) {
        caso.preparar();
        try {
            modulo->Conectar(fabrica());
            ADD_FAILURE() << caso.descricao << ": connected";
        } catch (const std::exception& erro) {
            const QString mensagem = QString::fromUtf8(erro.what());
            EXPECT_FALSE(mensagem.contains(kSenha) ||
                         mensagem.contains(QStringLiteral("ERRADA123")))
                << caso.descricao << ": " << erro.what();
        }
        EXPECT_FALSE(modulo->Database1().connected()) << caso.descricao;
    }
}

// A folder without the file leaves the localizer inactive. With the file, texto returns the
// "Portuguese (Brazil)" value, and an unknown key gets the default passed in.
TEST_F(DataModule, TranslationFileBesideTheHostIsOptional) {
    modulo->DataModuleCreate(arquivo(QStringLiteral("sem_arquivo")));
    EXPECT_FALSE(modulo->cxLocalizer().ativo());

    QFile ini(arquivo(QStringLiteral("traducaodevexpress.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[English]\nsMenuSortAscending=Sort Ascending\n"
        "[Portuguese (Brazil)]\nsMenuSortAscending=Ordem crescente\n");
    ini.close();
    modulo->DataModuleCreate(QFileInfo(ini).absolutePath());
    EXPECT_TRUE(modulo->cxLocalizer().ativo());
    EXPECT_EQ(modulo->cxLocalizer().texto(QStringLiteral("sMenuSortAscending"), QString()),
              QStringLiteral("Ordem crescente"));
    EXPECT_EQ(modulo->cxLocalizer().texto(QStringLiteral("sOutro"), QStringLiteral("Outro")),
              QStringLiteral("Outro"));
}

// A directory where the file should be cannot be read. A file with only the English section is
// also refused, and the localizer stays inactive after either failure.
TEST_F(DataModule, UnreadableTranslationFileIsAnError) {
    QDir(arquivo(QString())).mkpath(QStringLiteral("host/traducaodevexpress.ini"));
    EXPECT_THROW(modulo->DataModuleCreate(arquivo(QStringLiteral("host"))), engine::Error);

    QDir(arquivo(QString())).mkpath(QStringLiteral("um_idioma"));
    QFile ini(arquivo(QStringLiteral("um_idioma/traducaodevexpress.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[English]\nsMenuSortAscending=Sort Ascending\n");
    ini.close();
    EXPECT_THROW(modulo->DataModuleCreate(arquivo(QStringLiteral("um_idioma"))), engine::Error);
    EXPECT_FALSE(modulo->cxLocalizer().ativo());
}

}  // namespace
