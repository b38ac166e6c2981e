/*
 * Runs the error dialog against a SQLite database built from the demo plant, with the two
 * accounting procedures wrapped in counters and a recording operator that keeps the dialogs'
 * messages instead of showing them. The fixture must wrap the procedures before the connection is
 * made, since the connection takes the server objects, then create the schema and the plant, bind
 * the connection to the named database and install the operator; the destructor undoes the last
 * two. The tests cover translating server errors, copying the technical text, the accounting path
 * through the inconsistency tables, the inconsistency report and how failures propagate.
 */
#include "dialogs/U_Erro.h"
#include "dialogs/U_ProcessarContabilizacaoInconsistencia.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/ServerObjects.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "host/TratadorErros.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include "support/OperadorGravador.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>

namespace {

// The demo plant with the stand-in's server objects, the two accounting procedures counted.
class ErroTest : public ::testing::Test {
protected:
    ErroTest() {
        // The server objects are a copy of erpdb's set, so replacing the two calls changes only
        // this fixture's connection.
        auto objetos = std::make_shared<engine::ServerObjects>(*erpdb::objetosServidor());
        for (const auto& [nome, contador] :
             {std::pair{
                  QStringLiteral("ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
                  &gravacoes},
              std::pair{QStringLiteral("ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
                        &limpezas}}) {
            // The old function is taken by value before its call is replaced, so the wrapper
            // counts and then calls the old call, not itself.
            engine::ServerFunction original = objetos->functions.at(nome);
            objetos->functions[nome].call = [original, c = contador](
                                                engine::ServerSession& s,
                                                const std::vector<engine::Variant>& a) {
                ++*c;
                return original.call(s, a);
            };
        }
        m_conexao = std::make_unique<engine::SqliteConnection>(
            m_pasta.filePath(QStringLiteral("erp.db")), QString::fromUtf16(erpdb::usuarioTeste),
            objetos, true);
        erpdb::criarEsquema(*m_conexao);
        erpdb::criarPlantaDemo(*m_conexao);
        // Queries built from host::kBancoDados, here and inside the dialogs, reach this connection
        // while the handle is set.
        m_banco.setHandle(m_conexao.get());
        operador = &OperadorGravador::instalar();
    }
    ~ErroTest() override {
        host::Operador::instalar(nullptr);
        m_banco.setHandle(nullptr);
    }

    // Runs a statement with no result set through the same named database the dialogs use.
    static void executar(const QString& sql) {
        engine::Query q(host::kBancoDados);
        q.setSql(sql);
        q.ExecSQL();
    }
    // Counts the recorded inconsistencies, so a test can see whether the clearing procedure
    // emptied the table.
    static int inconsistenciasGravadas() {
        engine::Query q(host::kBancoDados);
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM orvex_fis.inconsistencia_contabilizacao"));
        q.Open();
        return int(q.FieldByName(QStringLiteral("N")).asInteger());
    }

    int gravacoes = 0;
    int limpezas = 0;
    OperadorGravador* operador = nullptr;
    // Declared before the connection, so the folder outlives the database file kept in it, because
    // members are destroyed in reverse order.
    QTemporaryDir m_pasta;
    std::unique_ptr<engine::SqliteConnection> m_conexao;
    engine::Database m_banco{host::kBancoDados};
};

// A duplicate-key error becomes a friendly text while the raw text stays the technical message;
// copying joins the two headed blocks with a blank line, and a non-accounting error runs neither
// procedure.
TEST_F(ErroTest, ShowsTheServersTextAndCopiesTheTwoHeadedBlocks) {
    const QString bruta = QStringLiteral(
        "ORA-00001: unique constraint (ORVEX_PCP.PK_LOTE_ENTRADA) violated\n"
        "ORA-06512: at line 1");
    dialogs::TF_Erro dialogo;
    dialogo.Translate(bruta);
    EXPECT_EQ(dialogo.Memo1->toPlainText(),
              QStringLiteral("Registro já existe (chave duplicada)."));
    EXPECT_EQ(dialogo.sMensagemTecnica, bruta);
    ASSERT_EQ(operador->mensagens().size(), 1u);  // offscreen: shown through the operator
    EXPECT_EQ(operador->mensagens()[0].texto,
              QStringLiteral("Registro já existe (chave duplicada)."));

    dialogo.Copiarinformaestcnicas1Click();
    const QString esperado = QStringLiteral(
                                 "****** Mensagem Exibida ******\n"
                                 "Registro já existe (chave duplicada).\n"
                                 "\n"
                                 "****** Mensagem Técnica ******\n") +
                             bruta;
    EXPECT_EQ(dialogo.informacoesTecnicas(), esperado);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), esperado);
    EXPECT_EQ(gravacoes, 0);
}

TEST_F(ErroTest, EnterClosesTheDialog) {
    dialogs::TF_Erro dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(dialogo.size(), QSize(479, 208));
    dialogo.show();
    dialogo.activateWindow();
    QTest::keyClick(&dialogo, Qt::Key_Return);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
}

// An accounting error with no pending rows still runs both procedures once each, but it shows
// nothing and leaves no technical message.
TEST_F(ErroTest, AnAccountingErrorWithoutRowsShowsNothingAndRunsBothBlocksOnce) {
    dialogs::TF_Erro dialogo;
    dialogo.Translate(QStringLiteral("ORA-20001: CTB_ONLINE: conta contábil não encontrada"));
    EXPECT_EQ(gravacoes, 1);
    EXPECT_EQ(limpezas, 1);
    EXPECT_TRUE(operador->mensagens().empty());
    EXPECT_TRUE(dialogo.sMensagemTecnica.isEmpty());
}

TEST_F(ErroTest, AnAccountingErrorListsTheInconsistenciesThenClearsThem) {
    executar(QStringLiteral(
        "INSERT INTO orvex_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, "
        "documento, descricao_erro) VALUES (1, SYSDATE, 'LE-1', 'PRD', '1001', 'Conta 1.1 "
        "inexistente')"));
    executar(QStringLiteral(
        "INSERT INTO orvex_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, "
        "documento, descricao_erro) VALUES (1, SYSDATE, 'LE-2', 'PRD', '1002', 'Centro de "
        "custo')"));
    dialogs::TF_Erro dialogo;
    // The bare marker alone takes the accounting path; the two pending rows appear as Total:2 in
    // the listed form, and afterwards the recorded table is empty.
    dialogo.Translate(QStringLiteral("CTB_ONLINE"));
    EXPECT_EQ(gravacoes, 1);
    EXPECT_EQ(limpezas, 1);
    ASSERT_EQ(operador->mensagens().size(), 1u);  // the form, listed offscreen
    EXPECT_EQ(operador->mensagens()[0].titulo, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_TRUE(operador->mensagens()[0].texto.startsWith(QStringLiteral("Total:2")));
    EXPECT_EQ(inconsistenciasGravadas(), 0);
}

// One recorded row gives Total:1 and one report line; the PDF is printed first and its text is
// checked only where pdftotext is installed, otherwise the test skips.
TEST_F(ErroTest, TheInconsistencyReportOnA4WithItsHeader) {
    executar(QStringLiteral(
        "INSERT INTO orvex_fis.inconsistencia_contabilizacao (id_inconsistencia, codigo_empresa, "
        "data, chave, especie, documento, descricao_erro) VALUES (1, 1, SYSDATE, 'LE-9', 'PRD', "
        "'1009', 'Conta contábil 3.1.01 sem centro de custo')"));
    dialogs::TF_ProcessarContabilizacaoInconsistencia formulario;
    formulario.carregarGrade();
    EXPECT_EQ(formulario.lblTotal->text(), QStringLiteral("Total:1"));
    dialogs::RelatorioTabela relatorio = formulario.montarRelatorio();
    EXPECT_EQ(relatorio.linhas.size(), 1u);
    const QString pdf = m_pasta.filePath(QStringLiteral("inconsistencias.pdf"));
    dialogs::imprimirEmPdf(relatorio, pdf);
    const QString ferramenta = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (ferramenta.isEmpty()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    QProcess texto;
    texto.start(ferramenta, {pdf, QStringLiteral("-")});
    // The -1 waits without a time limit until pdftotext ends.
    texto.waitForFinished(-1);
    const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"),
          QStringLiteral("Empresa: ") + formulario.sEmpresaContabil,
          QStringLiteral("Período: ") + formulario.sPeriodoContabil,
          QStringLiteral("Conta contábil 3.1.01 sem centro de custo"), QStringLiteral("Pag.: 1")}) {
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString();
    }
    // The period is written as two ends joined by " a ".
    EXPECT_TRUE(formulario.sPeriodoContabil.contains(QStringLiteral(" a ")));
}

// With the handle cleared, Translate throws instead of handling the failure itself; once the error
// dialog is installed, executarProtegido catches a thrown exception and shows its text through the
// operator, and both are removed at the end.
TEST_F(ErroTest, AFailingLookupPropagatesAndTheInstalledHandlerContainsIt) {
    dialogs::TF_Erro dialogo;
    m_banco.setHandle(nullptr);  // the connection is lost
    EXPECT_ANY_THROW(dialogo.Translate(QStringLiteral("falha qualquer")));
    EXPECT_TRUE(operador->mensagens().empty());

    dialogs::InstalarDialogoErro();
    host::executarProtegido([] { throw std::runtime_error("falha qualquer"); });
    ASSERT_EQ(operador->mensagens().size(), 1u);
    EXPECT_TRUE(operador->mensagens()[0].texto.startsWith(QStringLiteral("falha qualquer")));
    host::instalarTratadorErros(nullptr);
    dialogs::LiberarDialogoErro();
}

}  // namespace
