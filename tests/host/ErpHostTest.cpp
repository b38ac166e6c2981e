// erp-host end to end: the ERP host stand-in loads the real library on a stand-in database,
// without a display.
#include "erpdb/BancoTeste.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

const QString kAvisoRelogio = QStringLiteral(
    ".:: Advertência ::.: Data/hora do servidor é muito diferente do computador local.");

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
};

class ErpHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pasta.isValid()); }

    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }

    Execucao executar(const QStringList& argumentos) {
        QProcess processo;
        // Headless, as on a build machine, whatever display the test has.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(ERP_HOST), argumentos);
        EXPECT_TRUE(processo.waitForFinished(120000)) << "erp-host did not end";
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    // A demo database whose server clock runs the given minutes ahead of this machine's, on
    // the tests' backend; where erp-host finds it.
    QString bancoComRelogio(double minutos) {
        m_bancos.push_back(std::make_unique<erpdb::teste::BaseTeste>(
            erpdb::teste::BaseTeste::Conteudo::PlantaDemo));
        engine::ServerClock::setOffsetMinutes(m_bancos.back()->conexao(), minutos);
        return m_bancos.back()->local();
    }

    // The connection of the last database bancoComRelogio made.
    engine::Connection& ultimoBanco() { return m_bancos.back()->conexao(); }

    qint64 linhasBde(const QString& caminho) {
        auto conexao = erpdb::abrir(caminho, QString::fromUtf16(erpdb::usuarioDemo));
        engine::Database banco(QStringLiteral("Verificacao"));
        banco.setHandle(conexao.get());
        engine::Query query(QStringLiteral("Verificacao"));
        query.setSql(
            QStringLiteral("select count(*) from orvex.orvex_session where name like '*BDE*%'"));
        query.Open();
        return query.Fields(0).asInteger();
    }

private:
    QTemporaryDir m_pasta;
    std::vector<std::unique_ptr<erpdb::teste::BaseTeste>> m_bancos;
};

TEST_F(ErpHost, CreatesTheDemoDatabaseAndWritesTheConsoleAsPng) {
    const QString banco = arquivo(QStringLiteral("novo.db"));
    const QString imagem = arquivo(QStringLiteral("console.png"));

    const Execucao execucao = executar({QStringLiteral("--db"), banco, QStringLiteral("--modal"),
                                        QStringLiteral("--screenshot"), imagem,
                                        QStringLiteral("--close-after"), QStringLiteral("50")});

    ASSERT_EQ(execucao.codigo, 0) << execucao.erros.toStdString();
    EXPECT_TRUE(execucao.saida.contains(QStringLiteral("created the demo database")));
    EXPECT_TRUE(execucao.saida.contains(QStringLiteral("console open: Produção Automática")))
        << execucao.saida.toStdString();
    const QImage captura(imagem);
    ASSERT_FALSE(captura.isNull());
    // The maximised console on a common operator screen, not on a small default one.
    EXPECT_GE(captura.width(), 1366);
    EXPECT_GE(captura.height(), 768);
    // The library consumed the rows the host left.
    EXPECT_EQ(linhasBde(banco), 0);
}

TEST_F(ErpHost, ClockCheckGuardsTheModalConsoleOnly) {
    struct Caso {
        double minutos;
        bool modal;
        bool abre;
    };
    const Caso casos[] = {
        {181, true, false}, {-181, true, false}, {179, true, true}, {600, false, true}};
    for (const Caso& caso : casos) {
        const QString banco = bancoComRelogio(caso.minutos);
        const QString imagem = arquivo(QStringLiteral("console.png"));
        QFile::remove(imagem);

        const Execucao execucao =
            executar({QStringLiteral("--db"), banco,
                      caso.modal ? QStringLiteral("--modal") : QStringLiteral("--non-modal"),
                      QStringLiteral("--screenshot"), imagem, QStringLiteral("--close-after"),
                      QStringLiteral("50")});

        const std::string descricao =
            std::to_string(caso.minutos) + (caso.modal ? " modal" : " non-modal");
        EXPECT_EQ(execucao.codigo, 0) << descricao << execucao.erros.toStdString();
        EXPECT_EQ(execucao.saida.contains(kAvisoRelogio), !caso.abre)
            << descricao << "\n"
            << execucao.saida.toStdString();
        EXPECT_EQ(execucao.saida.contains(QStringLiteral("console open")), caso.abre) << descricao;
        EXPECT_EQ(QFileInfo::exists(imagem), caso.abre) << descricao;
    }
}

// A Torfresma line whose port another program holds does not start: erp-host says so and
// ends with a failure status, so a plant's script never takes the line for running.
TEST_F(ErpHost, AStartOnATorfresmaPortInUseFails) {
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::Any, 0));
    const QString banco = bancoComRelogio(0);
    {
        engine::Database base(QStringLiteral("Porta"));
        base.setHandle(&ultimoBanco());
        engine::Query porta(QStringLiteral("Porta"));
        porta.setSql(QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = ") +
                     QString::number(ocupante.serverPort()) +
                     QStringLiteral(" WHERE id_linha_producao = 2"));
        porta.ExecSQL();
    }
    const Execucao execucao =
        executar({QStringLiteral("--db"), banco, QStringLiteral("--line"), QStringLiteral("2"),
                  QStringLiteral("--start"), QStringLiteral("--run-ms"), QStringLiteral("500")});
    EXPECT_NE(execucao.codigo, 0);
    EXPECT_FALSE(execucao.saida.contains(QStringLiteral("production started")))
        << execucao.saida.toStdString();
    EXPECT_TRUE(execucao.erros.contains(QStringLiteral("production did not start on line 2")))
        << execucao.erros.toStdString();
}

// One line says which option is unknown; the usage is for --help.
TEST_F(ErpHost, RefusesUnknownOptions) {
    const Execucao execucao = executar({QStringLiteral("--linha-inexistente")});
    EXPECT_EQ(execucao.codigo, 2);
    EXPECT_TRUE(
        execucao.erros.startsWith(QStringLiteral("erp-host: unknown option --linha-inexistente")))
        << execucao.erros.toStdString();
    EXPECT_EQ(execucao.erros.count(QLatin1Char('\n')), 1) << execucao.erros.toStdString();
}

// What erp-host is asked and cannot do ends the run with the reason and a failure status:
// a bad option before anything starts (2), a screenshot it cannot write once the console
// shows (1, the console then closes).
TEST_F(ErpHost, EndsWithTheReasonWhenItCannotDoWhatItIsAsked) {
    const QString banco = arquivo(QStringLiteral("erp.db"));
    const QString imagemImpossivel = arquivo(QStringLiteral("nao/existe/console.png"));
    struct Caso {
        QStringList argumentos;
        int codigo;
        QString motivo;
    };
    const Caso casos[] = {
        {{QStringLiteral("--language"), QStringLiteral("abc")},
         2,
         QStringLiteral("--language wants 1 (Portuguese), 2 (Spanish) or 3 (English), not abc")},
        {{QStringLiteral("--language"), QStringLiteral("4")}, 2, QStringLiteral("not 4")},
        {{QStringLiteral("--screenshot"), imagemImpossivel},
         1,
         QStringLiteral("erp-host: cannot write the screenshot ") + imagemImpossivel +
             QStringLiteral(": ")},
    };
    for (const Caso& caso : casos) {
        // The console, were it to stay open, closes at once.
        const Execucao execucao = executar(
            caso.argumentos + QStringList{QStringLiteral("--db"), banco,
                                          QStringLiteral("--close-after"), QStringLiteral("0")});
        const std::string descricao = caso.argumentos.join(u' ').toStdString();
        EXPECT_EQ(execucao.codigo, caso.codigo) << descricao;
        EXPECT_TRUE(execucao.erros.contains(caso.motivo)) << descricao << "\n"
                                                          << execucao.erros.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(imagemImpossivel));

    // A language the host has is taken.
    EXPECT_EQ(executar({QStringLiteral("--db"), banco, QStringLiteral("--language"),
                        QStringLiteral("3"), QStringLiteral("--close-after"), QStringLiteral("0")})
                  .codigo,
              0);
}

}  // namespace
