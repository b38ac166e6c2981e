/*
 * Previews a Relatorio on a high-resolution QPrinter inside a maximized dialog, with page buttons,
 * a page number box, a zoom list and printing. Execute attaches the report, which sets up the
 * printer's page, and then runs the dialog. Each showing clears the generated flag, and the first
 * focus-in on NumEdit1 regenerates the pages, which the viewer paints by calling back into the
 * report. NumEdit1 holds the keyboard focus, and its event filter turns navigation keys into
 * scrolling or page changes. Every page change goes through irParaPagina and paginaMudou, which
 * refresh the box and the status line.
 */
#include "U_Preview.h"

#include "NumEdit.h"
#include "Relatorio.h"
#include "host/TratadorErros.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dialogs {
namespace {

// The number of scroll-bar single steps one PageUp or PageDown scrolls while the view is not yet
// at its top or bottom.
constexpr int kPassosPagina = 10;

// Toolbar buttons never take focus or act as default, so Enter and the navigation keys keep
// reaching NumEdit1's event filter.
QPushButton* botao(const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent),
      ppViewer1(nullptr),
      NumEdit1(new TNumEdit),
      cbZoom(new QComboBox),
      L_Status(new QLabel),
      m_impressora(new QPrinter(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowState(Qt::WindowMaximized);
    // Built after m_impressora because it paints onto that printer. Its background is set to the
    // dialog's dark colour.
    ppViewer1 = new QPrintPreviewWidget(m_impressora, this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    QPalette cores = ppViewer1->palette();
    cores.setColor(QPalette::Window, palette().color(QPalette::Dark));
    ppViewer1->setPalette(cores);

    auto* sair = botao(QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    auto* imprime = botao(QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    auto* primeira = botao(QStringLiteral("|<"), QStringLiteral("Primeira página"));
    auto* anterior = botao(QStringLiteral("<"), QStringLiteral("Página anterior"));
    auto* proxima = botao(QStringLiteral(">"), QStringLiteral("Próxima página"));
    auto* ultima = botao(QStringLiteral(">|"), QStringLiteral("Última página"));
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setValue(1);
    NumEdit1->setMaximumWidth(60);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // The order of kZooms matters: escolherZoom treats indexes 0 to 2 as named modes and parses
    // every later entry as a percentage.
    cbZoom->addItems(kZooms);
    cbZoom->setFocusPolicy(Qt::ClickFocus);

    auto* paginacao = new QGroupBox(QStringLiteral("Paginação"));
    auto* linhaPaginacao = new QHBoxLayout(paginacao);
    for (QWidget* w : {static_cast<QWidget*>(primeira), static_cast<QWidget*>(anterior),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(proxima),
                       static_cast<QWidget*>(ultima)}) {
        linhaPaginacao->addWidget(w);
    }
    auto* grupoZoom = new QGroupBox(QStringLiteral("Zoom"));
    (new QHBoxLayout(grupoZoom))->addWidget(cbZoom);

    auto* barra = new QHBoxLayout;
    barra->addWidget(sair);
    barra->addWidget(imprime);
    barra->addWidget(paginacao);
    barra->addWidget(grupoZoom);
    barra->addStretch(1);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(barra);
    principal->addWidget(ppViewer1, 1);
    principal->addWidget(L_Status);

    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(imprime, &QPushButton::clicked, this, &TF_Preview::imprimirRelatorio);
    connect(primeira, &QPushButton::clicked, this, &TF_Preview::primeiraPagina);
    connect(anterior, &QPushButton::clicked, this, &TF_Preview::paginaAnterior);
    connect(proxima, &QPushButton::clicked, this, &TF_Preview::proximaPagina);
    connect(ultima, &QPushButton::clicked, this, &TF_Preview::ultimaPagina);
    connect(cbZoom, &QComboBox::activated, this, &TF_Preview::escolherZoom);
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, &TF_Preview::paginaMudou);
    // The viewer asks for the pages here. With no report attached, nothing is painted.
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* impressora) {
        if (m_relatorio) {
            host::executarProtegido([&] { m_relatorio->imprimir(*impressora); });
        }
    });
    NumEdit1->installEventFilter(this);

    // Context menu with its shortcuts.
    const auto acao = [this](const QString& texto, const QKeySequence& atalho, auto&& alvo) {
        auto* a = new QAction(texto, this);
        a->setShortcut(atalho);
        connect(a, &QAction::triggered, this, alvo);
        addAction(a);
    };
    acao(QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
         [this] { imprimirRelatorio(); });
    acao(QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] { NumEdit1->setFocus(); });
    acao(QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         [this] { cbZoom->setFocus(); });
    acao(QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

TF_Preview::~TF_Preview() {
    delete ppViewer1;  // it paints on the printer: the printer goes last
    ppViewer1 = nullptr;
    // The printer has no QObject parent, so it is released by hand after the viewer.
    delete m_impressora;
}

void TF_Preview::anexar(Relatorio& relatorio) {
    m_relatorio = &relatorio;
    // The page setup reaches the printer before any page is generated, so the pages come out in
    // the report's layout.
    relatorio.configurarPagina(*m_impressora);
}

void TF_Preview::Execute(Relatorio& relatorio) {
    anexar(relatorio);
    exec();
}

void TF_Preview::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Clearing the flag and then focusing NumEdit1 makes its FocusIn, seen by eventFilter,
    // regenerate the pages for every showing. Index 0 matches the fitToWidth below.
    m_executado = false;
    cbZoom->setCurrentIndex(0);
    ppViewer1->fitToWidth();
    NumEdit1->setFocus(Qt::ActiveWindowFocusReason);
}

bool TF_Preview::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != NumEdit1) {
        return QDialog::eventFilter(objeto, evento);
    }
    // The first focus-in of a showing generates the pages, and leaving the box jumps to the page
    // typed in it.
    if (evento->type() == QEvent::FocusIn && !m_executado) {
        gerarPaginas();
    } else if (evento->type() == QEvent::FocusOut) {
        irParaPagina(int(NumEdit1->Value()));
    } else if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
        QScrollBar* vertical = nullptr;
        // The scroll bars belong to the QGraphicsView inside the viewer. When none is found,
        // PageUp and PageDown fall back to whole-page moves.
        if (auto* vista = ppViewer1->findChild<QGraphicsView*>()) {
            vertical = vista->verticalScrollBar();
        }
        switch (tecla->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                irParaPagina(int(NumEdit1->Value()));
                return true;
            // At the top of a page, PageUp moves to the previous page and shows its bottom, so
            // reading backwards goes on without a jump. For example, at the top of page 3 it lands
            // on the end of page 2.
            case Qt::Key_PageUp:
                if (vertical && vertical->value() > vertical->minimum()) {
                    rolar(Qt::Vertical, -kPassosPagina);
                } else if (paginaAtual() > 1) {
                    paginaAnterior();
                    if (vertical) {
                        vertical->setValue(vertical->maximum());
                    }
                }
                return true;
            // PageDown scrolls 10 steps until the scroll bar reaches its maximum, then moves to
            // the next page unless this is the last one.
            case Qt::Key_PageDown:
                if (vertical && vertical->value() < vertical->maximum()) {
                    rolar(Qt::Vertical, kPassosPagina);
                } else if (paginaAtual() < totalPaginas()) {
                    proximaPagina();
                }
                return true;
            // With Ctrl, Home and End change page. Without it, they only scroll to the top or
            // bottom of the view.
            case Qt::Key_Home:
                if (ctrl) {
                    primeiraPagina();
                } else if (vertical) {
                    vertical->setValue(vertical->minimum());
                }
                return true;
            case Qt::Key_End:
                if (ctrl) {
                    ultimaPagina();
                } else if (vertical) {
                    vertical->setValue(vertical->maximum());
                }
                return true;
            case Qt::Key_Up:
                rolar(Qt::Vertical, -1);
                return true;
            case Qt::Key_Down:
                rolar(Qt::Vertical, 1);
                return true;
            case Qt::Key_Left:
                rolar(Qt::Horizontal, -1);
                return true;
            case Qt::Key_Right:
                rolar(Qt::Horizontal, 1);
                return true;
            // Every handled key returns true, so NumEdit1 never sees it. Other keys, such as
            // digits, reach the box.
            default:
                break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// The flag is set first, so later focus-ins in the same showing do not regenerate the pages.
void TF_Preview::gerarPaginas() {
    m_executado = true;
    ppViewer1->updatePreview();
    paginaMudou();
}

void TF_Preview::rolar(Qt::Orientation orientacao, int passos) {
    if (auto* vista = ppViewer1->findChild<QGraphicsView*>()) {
        QScrollBar* barra =
            orientacao == Qt::Vertical ? vista->verticalScrollBar() : vista->horizontalScrollBar();
        // Moves by whole single steps. QScrollBar clamps the value to its range, so scrolling past
        // an end stops there.
        barra->setValue(barra->value() + passos * barra->singleStep());
    }
}

int TF_Preview::paginaAtual() const {
    return ppViewer1->currentPage();
}

int TF_Preview::totalPaginas() const {
    return ppViewer1->pageCount();
}

double TF_Preview::zoom() const {
    return ppViewer1->zoomFactor();
}

void TF_Preview::primeiraPagina() {
    irParaPagina(1);
}

void TF_Preview::paginaAnterior() {
    irParaPagina(paginaAtual() - 1);
}

void TF_Preview::proximaPagina() {
    irParaPagina(paginaAtual() + 1);
}

void TF_Preview::ultimaPagina() {
    irParaPagina(totalPaginas());
}

void TF_Preview::irParaPagina(int pagina) {
    // A page outside the report stays where the viewer's own navigation leaves it.
    ppViewer1->setCurrentPage(pagina);
    paginaMudou();
}

// Reads the page back from the viewer, so the box and the status line show where it actually is,
// for example "Página 3 de 12".
void TF_Preview::paginaMudou() {
    NumEdit1->setValue(paginaAtual());
    L_Status->setText(QStringLiteral("Página %1 de %2").arg(paginaAtual()).arg(totalPaginas()));
}

void TF_Preview::escolherZoom(int indice) {
    switch (indice) {
        case 0:
            ppViewer1->fitToWidth();
            break;
        case 1:
            ppViewer1->fitInView();
            break;
        case 2:
            ppViewer1->setZoomMode(QPrintPreviewWidget::CustomZoom);
            ppViewer1->setZoomFactor(1.0);
            break;
        // Percent entries lose their trailing % and are divided by 100. For example, "25%" becomes
        // 25 and then a factor of 0.25.
        default: {
            QString texto = kZooms.value(indice);
            texto.chop(1);
            ppViewer1->setZoomMode(QPrintPreviewWidget::CustomZoom);
            ppViewer1->setZoomFactor(texto.toDouble() / 100.0);
            break;
        }
    }
    // Focus returns to NumEdit1 so the navigation keys work again after a zoom is picked.
    NumEdit1->setFocus();
}

void TF_Preview::imprimirRelatorio() {
    // Does nothing until a report is attached by anexar or Execute.
    if (m_relatorio) {
        host::executarProtegido([&] { imprimirNaImpressora(*m_relatorio); });
    }
}

}  // namespace dialogs
