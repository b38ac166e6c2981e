/*
 * Drives the `TF_ProducaoAutomatizada` window through its widgets, keys and mouse on the fixture's
 * demo plant, with fake reading threads counted by the fixture. The tests cover F10 start and
 * stop, the refresh button, the monitor log, and closing while a thread still reports. They also
 * cover the error table preview, a line and date set by the host, the label preview, and the
 * weighing record dialog. Each test either owns a shown window through `abrir` or lets one free
 * itself on close.
 */
#include "ConsoleFixture.h"
#include "GravarRegistroPesagem.h"

#include "console/RegistroPesagemEvento.h"
#include "console/U_ProducaoAutomatizada.h"
#include "dialogs/NumEdit.h"
#include "dialogs/U_Preview.h"
#include "labels/U_EtiquetaZPL.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using console::TF_ProducaoAutomatizada;
namespace textos = console::textos;

namespace {

class JanelaConsoleTest : public ConsoleFixture {
protected:
    // A shown console that is not freed on close (the test owns it).
    std::unique_ptr<TF_ProducaoAutomatizada> abrir() {
        auto janela = std::make_unique<TF_ProducaoAutomatizada>();
        // The `unique_ptr` owns the window, so deleting it on close would free it twice.
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->show();
        janela->activateWindow();
        // Pending show and activation events are delivered so key clicks reach an active window.
        processarEventos();
        return janela;
    }
    static void escolher(TF_ProducaoAutomatizada& janela, const QString& linha) {
        const int indice = janela.DBLookupComboBox1->findText(linha);
        ASSERT_GE(indice, 0);
        janela.DBLookupComboBox1->setCurrentIndex(indice);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's choice, so
        // it is emitted by hand to run the console's line handler.
        emit janela.DBLookupComboBox1->activated(indice);
    }
};

TEST_F(JanelaConsoleTest, F10DoesNothingWhileThePanelIsDisabled) {
    auto janela = abrir();
    EXPECT_FALSE(janela->pnInicio->isEnabled());
    // The start panel is grey while no line is chosen, green once one is, and red while running.
    EXPECT_EQ(janela->pnInicio->palette().color(QPalette::Window), QColor(160, 160, 164));
    // With the panel disabled, F10 must not reach the thread factory, so no thread is created.
    QTest::keyClick(janela.get(), Qt::Key_F10);
    EXPECT_EQ(criacoes, 0);
    EXPECT_EQ(janela->btnInicio->text(), textos::kIniciar());

    escolher(*janela, kLinhaSerial);
    EXPECT_TRUE(janela->pnInicio->isEnabled());
    EXPECT_EQ(janela->pnInicio->palette().color(QPalette::Window), QColor(0, 128, 0));
    QTest::keyClick(janela.get(), Qt::Key_F10);
    EXPECT_EQ(criacoes, 1);
    EXPECT_EQ(janela->btnInicio->text(), textos::kParar());
    EXPECT_EQ(janela->pnInicio->palette().color(QPalette::Window), QColor(204, 0, 0));
    EXPECT_FALSE(janela->DBLookupComboBox1->isEnabled());
    EXPECT_FALSE(janela->cxDateEdit1->isEnabled());
    // While running, the close button is removed so the operator cannot close mid-process.
    EXPECT_FALSE(janela->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(janela->edtprogresso->text(), textos::kAguardandoPesagem());

    // A second F10 on the running console stops it and restores the controls.
    QTest::keyClick(janela.get(), Qt::Key_F10);  // stops
    EXPECT_EQ(janela->btnInicio->text(), textos::kIniciar());
    EXPECT_EQ(janela->edtprogresso->text(), textos::kParado());
    EXPECT_EQ(janela->edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(janela->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(janela->DBLookupComboBox1->isEnabled());
}

TEST_F(JanelaConsoleTest, TheRefreshButtonLoadsTheGridAndMonitorShowsTheLog) {
    auto janela = abrir();
    escolher(*janela, kTodas);
    // Choosing a line does not load the grid; only the refresh button does.
    EXPECT_EQ(janela->cxGrid1->model()->rowCount(), 0);  // not loaded at show
    QTest::mouseClick(janela->btnatualizar, Qt::LeftButton);
    EXPECT_GT(janela->cxGrid1->model()->rowCount(), 0);

    EXPECT_FALSE(janela->pnlLog->isVisible());
    janela->cbMonitorar->setChecked(true);
    EXPECT_TRUE(janela->pnlLog->isVisible());
    // The message goes through the channel as a reading thread would send it, and reaches the log
    // only after events are processed. The log line is expected to end with it after a ": "
    // separator.
    janela->modelo().canal()->Monitoragem(QStringLiteral("Inicio Periferico "));
    processarEventos();
    EXPECT_TRUE(
        janela->mmMonitorar->toPlainText().endsWith(QStringLiteral(": Inicio Periferico ")));
}

// The window here frees itself on close, and the test keeps the channel and the fake thread past
// that point.
TEST_F(JanelaConsoleTest, ClosingWhileAThreadFinishesNeverReachesTheFreedWindow) {
    auto* janela = new TF_ProducaoAutomatizada;  // frees itself on close
    QPointer<TF_ProducaoAutomatizada> vigia(janela);
    janela->show();
    escolher(*janela, kLinhaAplipack);
    janela->modelo().btnInicioClick();
    // This is the thread made by the start click, the first and only one so far.
    ThreadFalsa* thread = threads.at(0);
    // The test holds the channel's `shared_ptr`, so the channel outlives the window.
    auto canal = janela->modelo().canal();

    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(vigia.isNull());
    // Closing asked the thread to terminate once and disconnected its on-finish hook.
    EXPECT_EQ(thread->terminacoesPedidas, 1);
    EXPECT_FALSE(thread->aoTerminarLigado());

    // The thread finishes its box: it logs, sets its status, asks for a refresh and ends.
    canal->Monitoragem(QStringLiteral("Valor: 1"));
    canal->definirStatus(QStringLiteral("Lendo Peso..."));
    canal->ExecutaBotaoAtualizar();
    // `encerrarThread` also nulls the fixture's entry, so its destructor does not end this thread
    // again.
    encerrarThread(0);
    processarEventos();
    SUCCEED();
}

TEST_F(JanelaConsoleTest, TheErrorTableButtonShowsTheReportInThePreview) {
    auto janela = abrir();
    int leiturasLogo = 0;
    // The logo reader is replaced to count reads and to return no logo.
    janela->relatorioErros().lerLogotipo = [&]() -> std::optional<QImage> {
        ++leiturasLogo;
        return std::nullopt;
    };
    for (int vez = 0; vez < 2; ++vez) {
        int paginas = 0;
        QString titulo;
        // The click opens a modal dialog that blocks until closed, so a 10 ms timer runs inside
        // its event loop, reads the preview and rejects it so the click returns.
        QTimer procura;
        QObject::connect(&procura, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<dialogs::TF_Preview*>(QApplication::activeModalWidget());
            if (!preview) {
                return;
            }
            procura.stop();
            preview->NumEdit1->setFocus();
            paginas = preview->totalPaginas();
            titulo = preview->windowTitle();
            preview->reject();
        });
        procura.start(10);
        QTest::mouseClick(janela->btnTabelaErros, Qt::LeftButton);
        EXPECT_EQ(titulo, QStringLiteral("Visualização"));
        EXPECT_GE(paginas, 1);
    }
    // Two clicks but one logo read, so the logo is read once and kept for the console's life.
    EXPECT_EQ(leiturasLogo, 1);  // once per console
    EXPECT_EQ(janela->relatorioErros().Q_ListError().RecordCount(), 30);
}

TEST_F(JanelaConsoleTest, TheHostChoosesTheLineAndTheDate) {
    auto janela = abrir();
    // Id 99 is not in the line list, so the call reports failure.
    EXPECT_FALSE(janela->escolherLinhaPorId(99));
    EXPECT_TRUE(janela->escolherLinhaPorId(1));
    EXPECT_EQ(janela->DBLookupComboBox1->currentText(), kLinhaAplipack);
    const QDate hoje = janela->cxDateEdit1->date();
    janela->definirData(hoje.addDays(-1));
    EXPECT_EQ(janela->cxDateEdit1->date(), hoje.addDays(-1));
    janela->btnatualizarClick();
    // The demo grid has rows only for today, so the previous day loads none.
    EXPECT_EQ(janela->cxGrid1->model()->rowCount(), 0);
    janela->definirData(hoje);
    janela->btnatualizarClick();
    EXPECT_GT(janela->cxGrid1->model()->rowCount(), 0);
}

// The preview button shows the last label a printer port took, drawn; before any, it says so.
TEST_F(JanelaConsoleTest, ThePreviewShowsTheLastLabelPrinted) {
    auto janela = abrir();
    const auto abrirPrevia = [&] {
        // The dialog is found by object name after events are processed.
        QTest::mouseClick(janela->btnPreviaEtiqueta, Qt::LeftButton);
        processarEventos();
        return janela->findChild<QDialog*>(QStringLiteral("PreviaEtiqueta"));
    };
    QDialog* previa = abrirPrevia();
    ASSERT_NE(previa, nullptr);
    EXPECT_TRUE(previa->isVisible());
    EXPECT_EQ(previa->findChild<QLabel*>(QStringLiteral("descricao"))->text(),
              QStringLiteral("Nenhuma etiqueta impressa desde que a estação abriu."));
    // Before any print the dialog shows only the text; there is no image label.
    EXPECT_EQ(previa->findChild<QLabel*>(QStringLiteral("imagem")), nullptr);
    // The dialog is deleted so the next lookup finds the new one and not this one.
    delete previa;

    QTemporaryDir pasta;
    // The port is a file in a temporary folder. The label is 400 by 200 dots with a filled 100×50
    // box at (10,10), spanning x 10–110 and y 10–60. So the pixel (50,30) must be black and
    // (200,100) white.
    labels::EnviarImpressora(QStringLiteral("^XA^PW400^LL200^FO10,10^GB100,50,50^FS^XZ"),
                             QDir(pasta.path()).filePath(QStringLiteral("porta")));
    previa = abrirPrevia();
    ASSERT_NE(previa, nullptr);
    const QLabel* imagem = previa->findChild<QLabel*>(QStringLiteral("imagem"));
    ASSERT_NE(imagem, nullptr);
    const QImage desenho = imagem->pixmap().toImage();
    EXPECT_EQ(desenho.size(), QSize(400, 200));
    EXPECT_EQ(qGray(desenho.pixel(50, 30)), 0);
    EXPECT_EQ(qGray(desenho.pixel(200, 100)), 255);
    EXPECT_TRUE(previa->findChild<QLabel*>(QStringLiteral("descricao"))
                    ->text()
                    .endsWith(QStringLiteral(", 203 dpi")));
    delete previa;
}

// The operator asks for the weighing record of the selected event (Ctrl+R or the grid's
// context menu) and reads it in a window of its own; the key that signs it is not there.
TEST_F(JanelaConsoleTest, TheGridShowsTheWeighingRecordOfTheSelectedEvent) {
    // At least two grid rows are needed: row 0 gets a record and row 1 stays without one.
    auto janela = abrir();
    escolher(*janela, kLinhaAplipack);
    QTest::mouseClick(janela->btnatualizar, Qt::LeftButton);
    ASSERT_GE(janela->cxGrid1->model()->rowCount(), 2);

    QTemporaryDir pasta;
    // The station key is read from, or kept in, a file inside the temporary folder.
    const QByteArray chave =
        host::pesagem::chaveDaEstacao(pasta.filePath(QStringLiteral("pesagem.key")));
    // The newest event's record; its device text began with STX and ended with CR.
    host::pesagem::Registro registro = registroPesagemExemplo();
    // The device text holds the control characters STX and CR; the dialog is expected to show them
    // as `<STX>` and `<CR>`.
    const host::pesagem::Leitura leitura =
        host::pesagem::codificarLeitura(QStringLiteral("\x02"
                                                       "0001001050 Peso = 12345g\r"));
    registro.leitura = leitura.texto;
    registro.formatoLeitura = leitura.formato;
    // The record names the event of grid row 0, so selecting that row finds it.
    registro.idProducaoAutomatica = engine::Variant(janela->modelo().idEventoDaLinha(0));
    const QString hash = gravarRegistroPesagem(registro, chave);

    // Selects the row, runs the request, processes events, then finds the dialog by object name.
    const auto abrirRegistro = [&](int linha, auto&& pedir) {
        janela->cxGrid1->selectRow(linha);
        pedir();
        processarEventos();
        return janela->findChild<QDialog*>(QStringLiteral("RegistroPesagem"));
    };
    QDialog* janelaRegistro =
        abrirRegistro(0, [&] { QTest::keyClick(janela.get(), Qt::Key_R, Qt::ControlModifier); });
    ASSERT_NE(janelaRegistro, nullptr);
    EXPECT_TRUE(janelaRegistro->isVisible());
    EXPECT_EQ(janelaRegistro->windowTitle(), QStringLiteral("Registro de pesagem"));
    // Fields are found by object name equal to their title. A missing one yields "(no field)", so
    // the comparison fails instead of dereferencing null.
    const auto campo = [&](const char* titulo) {
        auto* linha = janelaRegistro->findChild<QLineEdit*>(QString::fromUtf8(titulo));
        return linha ? linha->text() : QStringLiteral("(no field)");
    };
    auto* textoLeitura = janelaRegistro->findChild<QPlainTextEdit*>(QStringLiteral("Leitura"));
    ASSERT_NE(textoLeitura, nullptr);
    EXPECT_EQ(textoLeitura->toPlainText(), QStringLiteral("<STX>0001001050 Peso = 12345g<CR>"));
    EXPECT_TRUE(textoLeitura->isReadOnly());
    EXPECT_EQ(campo("Estação"), QStringLiteral("ESTACAO01"));
    // The net weight 1234.05 is shown with a dot for thousands, a comma for decimals and three
    // places.
    EXPECT_EQ(campo("Peso Liquido"), QStringLiteral("1.234,050"));
    EXPECT_EQ(campo("Número da caixa"), QStringLiteral("000123"));
    EXPECT_EQ(campo("Hash"), hash);
    QStringList mostrado;
    for (const QLineEdit* linha : janelaRegistro->findChildren<QLineEdit*>()) {
        // Every field must be read-only, and all their texts are gathered for the key check.
        EXPECT_TRUE(linha->isReadOnly()) << linha->objectName().toStdString();
        mostrado << linha->text();
    }
    mostrado << textoLeitura->toPlainText();
    // The key must appear in none of the shown texts, whether as hex, base64 or raw bytes.
    for (const QByteArray& forma : {chave.toHex(), chave.toBase64(), chave}) {
        EXPECT_FALSE(mostrado.join(QLatin1Char('\n')).contains(QString::fromLatin1(forma)))
            << "the key is shown";
    }
    delete janelaRegistro;

    // The same action from the grid's context menu, on an event without a record.
    QAction* acao = janela->acaoRegistroPesagem;
    // With `ActionsContextMenu`, the grid's right-click menu lists the widget's actions, this one
    // among them.
    EXPECT_EQ(janela->cxGrid1->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(janela->cxGrid1->actions().contains(acao));
    EXPECT_EQ(acao->text(), QStringLiteral("Registro de pesagem"));
    // No record was written for row 1's event, so the dialog must show the no-record text and no
    // fields.
    janelaRegistro = abrirRegistro(1, [&] { acao->trigger(); });
    ASSERT_NE(janelaRegistro, nullptr);
    QStringList rotulos;
    for (const QLabel* rotulo : janelaRegistro->findChildren<QLabel*>()) {
        rotulos << rotulo->text();
    }
    EXPECT_TRUE(rotulos.contains(console::textoSemRegistro()))
        << rotulos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(janelaRegistro->findChildren<QLineEdit*>().isEmpty());
    delete janelaRegistro;
}

}  // namespace
