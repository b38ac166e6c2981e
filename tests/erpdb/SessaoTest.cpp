/*
 * Checks how the ERP database behaves per session and how the application role's password works.
 * The DuasSessoes fixture opens a second session on the same database and registers it as
 * "Sessao_B", so one test can run the same statement in both sessions and compare the results. The
 * PapelAplicacao tests store a password with definirSenhaPapel or write a stored value by hand,
 * then try SET ROLE and compare the error text. The last test checks the decimal separator before
 * and after the session's NLS settings are applied.
 */
#include "BancoTeste.h"
#include "Consulta.h"

#include "engine/Errors.h"
#include "host/BancoDados.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QUuid>

using namespace erpdb::teste;
using engine::Variant;

namespace {

// The fixture's session plus a second session on the same file, named "Sessao_B".
class DuasSessoes : public ::testing::Test {
protected:
    // The second session comes from the fixture's own database, so both sessions see the same
    // file. Any statement given the name "Sessao_B" runs on m_outra.
    void SetUp() override {
        m_outra = m_banco.abrirSessao();
        m_bancoB.setHandle(m_outra.get());
    }
    // The handle is cleared before the members are destroyed, so m_bancoB never points at a
    // connection that is gone.
    void TearDown() override { m_bancoB.setHandle(nullptr); }

    const QString b = QStringLiteral("Sessao_B");
    BancoTeste m_banco;
    std::unique_ptr<engine::Connection> m_outra;
    engine::Database m_bancoB{QStringLiteral("Sessao_B")};
};

// Only the default session's company is changed to 2. The second session still reports 1, so the
// company is held per session.
TEST_F(DuasSessoes, CadaSessaoTemSuaEmpresa) {
    const QString ler = QStringLiteral("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual");
    executar(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"),
             {{"empresa", Variant(2.0)}});
    EXPECT_EQ(valor(ler).toInteger(), 2);
    EXPECT_EQ(valor(ler, {}, b).toInteger(), 1);
}

TEST_F(DuasSessoes, ClausulaInEPrivadaDeCadaSessao) {
    // The statement binds :DADOS to the NUMERO column, and banco chooses the session the insert
    // runs in.
    const auto inserir = [](const QString& banco, int chave, double numero) {
        executar(QStringLiteral("INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , \nNUMERO ) \n"
                                "VALUES ( :CHAVE , :DADOS )"),
                 {{"CHAVE", Variant(chave)}, {"DADOS", Variant(numero)}}, banco);
    };
    const QString contar =
        QStringLiteral("select count(*) from orvex.clausula_in where chave = :chave");
    inserir(host::kBancoDados, 9, 1001);
    inserir(host::kBancoDados, 9, 1002);
    inserir(b, 9, 2001);

    // The default session counts its own 2 rows and B counts only its 1, so the rows of
    // CLAUSULA_IN are visible only to the session that inserted them.
    EXPECT_EQ(valor(contar, {{"chave", Variant(9)}}).toInteger(), 2);
    EXPECT_EQ(valor(contar, {{"chave", Variant(9)}}, b).toInteger(), 1);
    // Uses the session's rows inside a subquery against a table of another schema, run in the
    // default session.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.tabela_pcp where "
                                   "id_tabela_pcp in (select numero from orvex.clausula_in "
                                   "where chave = 9)"))
                  .toInteger(),
              0);

    // Deleting in the default session leaves B's row in place: 0 rows here and still 1 in B.
    executar(QStringLiteral("DELETE ORVEX.CLAUSULA_IN WHERE CHAVE = :Chave"),
             {{"Chave", Variant(9)}});
    EXPECT_EQ(valor(contar, {{"chave", Variant(9)}}).toInteger(), 0);
    EXPECT_EQ(valor(contar, {{"chave", Variant(9)}}, b).toInteger(), 1);
}

// The date and the text go into two separate rows. max() skips each row's NULL column, so each
// query returns the one value that was stored.
TEST_F(DuasSessoes, ClausulaInGuardaDataETexto) {
    const double data = dia(2026, 3, 15);
    executar(QStringLiteral("INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , DATA ) VALUES (3, :d)"),
             {{"d", Variant::dateTime(data)}});
    executar(QStringLiteral("INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES (3, 'X')"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select max(data) from orvex.clausula_in")).toDateTime(),
                     data);
    EXPECT_EQ(valor(QStringLiteral("select max(caracter) from orvex.clausula_in")).toText(),
              QStringLiteral("X"));
}

// A password made for the test run; the stand-in keeps none of its own.
QString senhaDoTeste() {
    // Id128 gives 32 hex digits. Upper-casing them and keeping the first 29 gives a 29-character
    // password of capitals and digits that is new on every run.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper().left(29);
}

void ativarPapel(const QString& papel, const QString& senha) {
    executar(QStringLiteral("SET ROLE ") + papel + QStringLiteral(" IDENTIFIED BY ") + senha);
}

// Returns the database error's message, or an empty string when the role was enabled without an
// error.
QString erroAoAtivar(const QString& papel, const QString& senha) {
    try {
        ativarPapel(papel, senha);
    } catch (const engine::DatabaseError& erro) {
        return erro.message();
    }
    return QString();
}

// Before any password has been stored, even a well-formed one is refused with the
// missing-or-invalid message.
TEST(PapelAplicacao, SemSenhaDefinidaNadaAtiva) {
    BancoTeste banco;
    EXPECT_EQ(erroAoAtivar(QStringLiteral("ORVEX_USER"), senhaDoTeste()),
              QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'"));
}

// The role name is matched without regard to case, but the password must match exactly. The
// lower-cased password and the password cut to 28 characters are both refused. A role other than
// ORVEX_USER is reported as not existing.
TEST(PapelAplicacao, SoASenhaDefinidaAtivaOPapel) {
    BancoTeste banco;
    const QString senha = senhaDoTeste();
    erpdb::definirSenhaPapel(banco.conexao(), senha);

    EXPECT_NO_THROW(ativarPapel(QStringLiteral("ORVEX_USER"), senha));
    EXPECT_NO_THROW(ativarPapel(QStringLiteral("orvex_user"), senha));
    EXPECT_EQ(erroAoAtivar(QStringLiteral("ORVEX_USER"), senha.toLower()),
              QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'"));
    EXPECT_EQ(erroAoAtivar(QStringLiteral("ORVEX_USER"), senha.left(28)),
              QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'"));
    EXPECT_EQ(erroAoAtivar(QStringLiteral("ORVEX_ADMIN"), senha),
              QStringLiteral("ORA-01919: role 'ORVEX_ADMIN' does not exist"));
    // Another session of the same database checks against the same setting.
    const auto outra = banco.abrirSessao();
    // The second session is registered under its own name so that SET ROLE runs outside the
    // session that stored the password.
    engine::Database bancoB(QStringLiteral("Sessao_B"));
    bancoB.setHandle(outra.get());
    EXPECT_NO_THROW(executar(QStringLiteral("SET ROLE ORVEX_USER IDENTIFIED BY ") + senha, {},
                             QStringLiteral("Sessao_B")));
    bancoB.setHandle(nullptr);
}

// The password is stored twice. Each stored value must be free of the password itself, and the
// table must still hold a single row afterwards.
TEST(PapelAplicacao, SenhaGuardadaSoComoHashComSal) {
    BancoTeste banco;
    const QString senha = senhaDoTeste();
    const QString ler = QStringLiteral("select valor from orvex.configuracao_servidor");
    erpdb::definirSenhaPapel(banco.conexao(), senha);
    const QString primeira = valor(ler).toText();
    erpdb::definirSenhaPapel(banco.conexao(), senha);
    const QString segunda = valor(ler).toText();

    EXPECT_FALSE(primeira.contains(senha, Qt::CaseInsensitive));
    // A slow salted derivation: PBKDF2 with many iterations, a 16-byte salt, a 32-byte key.
    const QStringList partes = primeira.split(QLatin1Char(':'));
    // The stored value is four colon-separated fields: scheme, iteration count, salt, key. The
    // salt and key are hex, so 16 bytes take 32 characters and 32 bytes take 64.
    ASSERT_EQ(partes.size(), 4);
    EXPECT_EQ(partes.at(0), QStringLiteral("pbkdf2-sha256"));
    EXPECT_GE(partes.at(1).toInt(), 100000);
    EXPECT_EQ(partes.at(2).size(), 32);
    EXPECT_EQ(partes.at(3).size(), 64);
    EXPECT_NE(primeira, segunda);  // a new salt each time
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex.configuracao_servidor")).toInteger(),
              1);
    // The value stored last still lets the original password enable the role.
    EXPECT_NO_THROW(ativarPapel(QStringLiteral("ORVEX_USER"), senha));
}

TEST(PapelAplicacao, SenhaGuardadaNaFormaAntigaAindaConfere) {
    BancoTeste banco;
    const QString senha = senhaDoTeste();
    // Builds the older stored form "sha256:" + salt hex + ":" + hex of SHA-256 over the salt bytes
    // followed by the UTF-8 password. The row is inserted directly under SENHA_PAPEL_ORVEX_USER.
    const QByteArray sal = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(sal);
    hash.addData(senha.toUtf8());
    executar(QStringLiteral("insert into orvex.configuracao_servidor (nome, valor) values "
                            "('SENHA_PAPEL_ORVEX_USER', :valor)"),
             {{"valor", Variant(QStringLiteral("sha256:") + QString::fromLatin1(sal.toHex()) +
                                QLatin1Char(':') + QString::fromLatin1(hash.result().toHex()))}});
    // The older form is still checked: the exact password passes and the lower-cased one is
    // refused.
    EXPECT_NO_THROW(ativarPapel(QStringLiteral("ORVEX_USER"), senha));
    EXPECT_EQ(erroAoAtivar(QStringLiteral("ORVEX_USER"), senha.toLower()),
              QStringLiteral("ORA-01979: missing or invalid password for role 'ORVEX_USER'"));
}

TEST(PapelAplicacao, SenhaVaziaRecusada) {
    BancoTeste banco;
    // An empty password is rejected with engine::Error when it is stored, not when the role is
    // enabled.
    EXPECT_THROW(erpdb::definirSenhaPapel(banco.conexao(), QString()), engine::Error);
}

}  // namespace

namespace {

// Numbers joined to text and converted without a format take the session's decimal
// separator once the session has its NLS settings, as in the ERP.
TEST(NumerosComoTexto, SeguemOSeparadorDecimalDaSessao) {
    BancoTeste banco;
    const QString comando = QStringLiteral("select 'Peso: ' || :peso, to_char(:peso) from dual");
    // Before SET_NLS_PARAMETERS the concatenation uses a point.
    EXPECT_EQ(abrirConsulta(comando, {{"peso", Variant(2.5)}}).Fields(0).asString(),
              QStringLiteral("Peso: 2.5"));
    executar(QStringLiteral("BEGIN ORVEX.SET_NLS_PARAMETERS; END;"));
    const engine::Query consulta = abrirConsulta(comando, {{"peso", Variant(2.5)}});
    // Once the session has its NLS settings, both the concatenation and to_char without a format
    // give "2,5".
    EXPECT_EQ(consulta.Fields(0).asString(), QStringLiteral("Peso: 2,5"));
    EXPECT_EQ(consulta.Fields(1).asString(), QStringLiteral("2,5"));
    // A whole number turns into text with no decimal part: 12.0 gives "Peso: 12".
    EXPECT_EQ(valor(comando, {{"peso", Variant(12.0)}}).toText(), QStringLiteral("Peso: 12"));
}

}  // namespace
