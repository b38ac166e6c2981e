/*
 * Keeps one global dialog through three calls: CriarDialogoErro builds it when the process has a
 * QApplication, InstalarDialogoErro registers a handler that hands each error to its Translate and
 * turns a failure there, or a missing dialog, into an operator message, and LiberarDialogoErro
 * deletes it. Translate either takes the accounting path or asks the database for the text to
 * show, keeps the raw message as technical information and shows the result through exibir, which
 * opens the dialog modally or, with no screen, hands the text to the operator seam.
 */
#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "host/TratadorErros.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace dialogs {

TF_Erro* F_Erro = nullptr;

namespace {

// Matched anywhere in the message, case-sensitively.
constexpr QLatin1StringView kMarcaContabil{"CTB_ONLINE"};

// Parts are joined with nothing between them, so the leading spaces of each part are what separate
// the statements; "BEGIN" and "  X;" give "BEGIN  X;".
void executarBloco(const QStringList& partes) {
    engine::Query bloco(host::kBancoDados);
    bloco.addLine(partes.join(QString()));
    bloco.ExecSQL();
}

bool semTela() {
    // The offscreen platform plugin draws to no visible screen.
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent),
      Memo1(new QPlainTextEdit),
      SpeedButton1(new QPushButton(QStringLiteral("&OK"))),
      PopupMenu1(new QMenu(this)) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);

    auto* Image2 = new QLabel;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignCenter);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFixedSize(305, 90);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setDefault(true);

    auto* copiar = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    auto* fechar = PopupMenu1->addAction(QStringLiteral("Fechar"));
    // The action is also added to the dialog, so Return closes it while the menu is not open.
    fechar->setShortcut(Qt::Key_Return);
    addAction(fechar);
    connect(copiar, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    connect(fechar, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);
    // Replaces the edit's own context menu with PopupMenu1, opened where it was clicked.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(Memo1->mapToGlobal(ponto)); });

    auto* linha = new QHBoxLayout;
    linha->addWidget(Image2, 0, Qt::AlignTop);
    linha->addWidget(Memo1);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(40, 30, 40, 16);
    principal->addLayout(linha);
    principal->addWidget(SpeedButton1, 0, Qt::AlignRight);
}

void TF_Erro::paintEvent(QPaintEvent* evento) {
    QDialog::paintEvent(evento);
    // The dialog's artwork: a white card with a red band and a thin frame.
    QPainter pintor(this);
    // A 14 px band along the top; the frame is shrunk by one pixel so its right and bottom edges
    // fall inside the widget.
    pintor.fillRect(QRect(0, 0, width(), 14), QColor(190, 30, 45));
    pintor.setPen(QColor(160, 160, 164));
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TF_Erro::Translate(const QString& mensagem) {
    // This path returns before sMensagemTecnica is set, so the copied technical information keeps
    // the previous message.
    if (mensagem.contains(kMarcaContabil)) {
        caminhoContabil();
        return;
    }
    sMensagemTecnica = mensagem;
    engine::Query consulta(host::kBancoDados);
    consulta.addLine(QStringLiteral("select orvex.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    consulta.ParamByName(QStringLiteral("1")).setAsString(mensagem);
    // A failure here propagates before Memo1 changes, so the text of an earlier error is left in
    // it.
    consulta.Open();
    Memo1->setPlainText(consulta.FieldByName(QStringLiteral("mensagem")).asString());
    exibir();
}

// The inconsistencies are recorded, then listed only when the query returns rows; the clearing
// block runs both after success and, before the rethrow, after a failure.
void TF_Erro::caminhoContabil() {
    executarBloco({QStringLiteral("BEGIN"),
                   QStringLiteral("  ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                   QStringLiteral("END;")});
    const auto limpar = [] {
        executarBloco(
            {QStringLiteral("BEGIN"),
             QStringLiteral("  ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
             QStringLiteral("  DELETE ORVEX_FIS.INCONSISTENCIA_CONTABILIZACAO;"),
             QStringLiteral("END;")});
    };
    try {
        auto formulario = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        formulario->Q_Inconsistencia.Close();
        formulario->Q_Inconsistencia.Open();
        if (!formulario->Q_Inconsistencia.isEmpty()) {
            formulario->carregarGrade();
            formulario->exibir();
        }
    } catch (...) {
        limpar();
        throw;
    }
    limpar();
}

void TF_Erro::exibir() {
    if (semTela()) {
        host::Operador::atual().mensagem(windowTitle(), Memo1->toPlainText(),
                                         host::Operador::Icone::Erro);
        return;
    }
    // Centred on the screen's available area; exec blocks until accept.
    move(screen()->availableGeometry().center() - rect().center());
    exec();
}

void TF_Erro::SpeedButton1Click() {
    accept();
}

QString TF_Erro::informacoesTecnicas() const {
    // The shown text, a blank line and the raw message, each under its own heading.
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                       QString(), QStringLiteral("****** Mensagem Técnica ******"),
                       sMensagemTecnica}
        .join(QLatin1Char('\n'));
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QGuiApplication::clipboard()->setText(informacoesTecnicas());
}

void CriarDialogoErro() {
    // Windows need a windowed application; without one errors go to the operator.
    if (!F_Erro && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        F_Erro = new TF_Erro;
    }
}

void InstalarDialogoErro() {
    CriarDialogoErro();
    host::instalarTratadorErros([](const QString& mensagem) {
        // Only std::exception and its subclasses are caught here.
        try {
            if (!F_Erro) {
                throw std::runtime_error("o diálogo de erro não existe");
            }
            F_Erro->Translate(mensagem);
        } catch (const std::exception& falha) {
            // The handler's own failure (the lookup lost its connection, say) must not
            // escape into the event loop: the operator sees both messages plainly.
            host::Operador::atual().mensagem(
                QStringLiteral("Mensagem"),
                mensagem + QStringLiteral("\n\n") + QString::fromUtf8(falha.what()),
                host::Operador::Icone::Erro);
        }
    });
}

void LiberarDialogoErro() {
    // Deleting null does nothing, and the reset lets CriarDialogoErro build a new dialog.
    delete F_Erro;
    F_Erro = nullptr;
}

}  // namespace dialogs
