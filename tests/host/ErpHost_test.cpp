// erp-host end to end: the ERP host stand-in loads the real library on a stand-in database,
// without a display.
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The clock warning the host prints, compared word for word against its standard output; when it
// appears, the console was refused.
const QString kAvisoRelogio = QStringLiteral(
    ".:: Advertência ::.: Data/hora do servidor é muito diferente do computador local.");

// The outcome of one erp-host run; codigo keeps its -1 only when no run filled it.
struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
};

class ErpHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pasta.isValid()); }

    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }

    // Runs the erp-host binary whose path is compiled in as ERP_HOST and waits up to 120 s. A run
    // that overruns fails the test, but whatever exit code and output were gathered are still
    // returned, so the later expectations report too.
    Execucao executar(const QStringList& argumentos) {
        QProcess processo;
        processo.start(QStringLiteral(ERP_HOST), argumentos);
        EXPECT_TRUE(processo.waitForFinished(120000)) << "erp-host did not end";
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    // A demo database whose server clock runs the given minutes ahead of this machine's.
    QString bancoComRelogio(double minutos) {
        // The minutes go into the file name, so each loop case gets its own database: 181 gives
        // relogio_181.db and -181 gives relogio_-181.db.
        const QString caminho = arquivo(QStringLiteral("relogio_%1.db").arg(minutos));
        auto conexao = erpdb::abrir(caminho, QString::fromUtf16(erpdb::usuarioDemo), true);
        // The schema must exist before the demo plant's rows are written into it, and the clock
        // offset is set last, on the filled database.
        erpdb::criarEsquema(*conexao);
        erpdb::criarPlantaDemo(*conexao);
        engine::ServerClock::setOffsetMinutes(*conexao, minutos);
        return caminho;
    }

    // Counts the session rows whose name begins with *BDE*. It opens a fresh connection to the
    // file the host used, so any row left behind by the host's run shows up as a nonzero count.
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
};

TEST_F(ErpHost, CreatesTheDemoDatabaseAndWritesTheConsoleAsPng) {
    // The file does not exist yet, so the run itself must create the demo database.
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
    EXPECT_GT(captura.width(), 100);
    // The library consumed the rows the host left.
    EXPECT_EQ(linhasBde(banco), 0);
}

TEST_F(ErpHost, ClockCheckGuardsTheModalConsoleOnly) {
    struct Caso {
        double minutos;
        bool modal;
        bool abre;
    };
    // The modal limit lies between 179 and 181 minutes in either direction: 181 ahead and 181
    // behind are refused, 179 opens, and the non-modal console opens even at 600 minutes off.
    const Caso casos[] = {
        {181, true, false}, {-181, true, false}, {179, true, true}, {600, false, true}};
    for (const Caso& caso : casos) {
        const QString banco = bancoComRelogio(caso.minutos);
        const QString imagem = arquivo(QStringLiteral("console.png"));
        // Removed before each run, so whether the file exists below depends on this case alone and
        // not on an earlier one.
        QFile::remove(imagem);

        const Execucao execucao =
            executar({QStringLiteral("--db"), banco,
                      caso.modal ? QStringLiteral("--modal") : QStringLiteral("--non-modal"),
                      QStringLiteral("--screenshot"), imagem, QStringLiteral("--close-after"),
                      QStringLiteral("50")});

        const std::string descricao =
            std::to_string(caso.minutos) + (caso.modal ? " modal" : " non-modal");
        EXPECT_EQ(execucao.codigo, 0) << descricao << execucao.erros.toStdString();
        // The warning and an open console exclude each other: a refused case must print the
        // warning and must neither open the console nor write the screenshot.
        EXPECT_EQ(execucao.saida.contains(kAvisoRelogio), !caso.abre)
            << descricao << "\n"
            << execucao.saida.toStdString();
        EXPECT_EQ(execucao.saida.contains(QStringLiteral("console open")), caso.abre) << descricao;
        EXPECT_EQ(QFileInfo::exists(imagem), caso.abre) << descricao;
    }
}

TEST_F(ErpHost, RefusesUnknownOptions) {
    const Execucao execucao = executar({QStringLiteral("--linha-inexistente")});
    // Exit status 2 marks a bad command line, and the usage text goes to standard error.
    EXPECT_EQ(execucao.codigo, 2);
    EXPECT_TRUE(execucao.erros.contains(QStringLiteral("usage: erp-host")));
}

}  // namespace
