/*
 * Builds and drives the automated production console window. It has line and date pickers, station
 * and status fields, the start panel, the event grid with its colour legend, side buttons for
 * refresh, error table and label preview, and a monitor log. ModeloConsole holds all state. The
 * window sends user actions to it through host::executarProtegido, and on each alterado signal
 * copies the model back into the widgets in atualizarTela. The m_atualizando and m_trocandoMoldura
 * flags keep those programmatic changes from echoing back as user actions. Public methods let
 * other code pick a line, start or stop production, and write the error table PDF.
 */
#include "U_ProducaoAutomatizada.h"

#include "DelegadoCorLinha.h"
#include "ModeloConsole.h"
#include "ModeloGrade.h"
#include "PortaTeste.h"
#include "PreviaEtiqueta.h"
#include "RegistroPesagemEvento.h"
#include "dialogs/U_Preview.h"
#include "engine/Variant.h"
#include "host/Ajustes.h"
#include "host/Operador.h"
#include "host/TratadorErros.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace console {

// Points at the most recently built console; QPointer turns null once that window is destroyed.
QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;

namespace {

// The date edit's empty value: the day before any production date.

void colorir(QWidget* painel, const QColor& cor) {
    // setAutoFillBackground is what makes the widget paint its Window colour; setting the palette
    // alone would not show it.
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    painel->setPalette(p);
    painel->setAutoFillBackground(true);
}

QFrame* quadradoLegenda(const QString& nome, const QColor& cor) {
    auto* quadrado = new QFrame;
    quadrado->setObjectName(nome);
    quadrado->setFixedSize(16, 16);
    quadrado->setFrameShape(QFrame::Box);
    colorir(quadrado, cor);
    return quadrado;
}

// A read-only window with the weighing record's fields, or the text that there is none.
QDialog* janelaRegistroPesagem(const std::optional<RegistroPesagemLido>& lido, QWidget* pai) {
    // The window frees itself on close; the caller only shows it, so no pointer to it is kept.
    auto* janela = new QDialog(pai);
    janela->setObjectName(QStringLiteral("RegistroPesagem"));
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowTitle(textos::kRegistroPesagem());
    auto* layout = new QVBoxLayout(janela);
    if (!lido) {
        layout->addWidget(new QLabel(textoSemRegistro()));
    } else {
        auto* campos = new QFormLayout;
        const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const CampoRegistro& campo : camposDoRegistro(*lido)) {
            QWidget* valor = nullptr;
            // The long field gets a read-only fixed-width box capped at six lines' height, so
            // control-character names line up; other fields are single-line read-only edits.
            if (campo.longo) {
                auto* texto = new QPlainTextEdit(campo.valor);
                texto->setReadOnly(true);
                texto->setFont(fixa);
                texto->setMaximumHeight(texto->fontMetrics().lineSpacing() * 6);
                valor = texto;
            } else {
                auto* linha = new QLineEdit(campo.valor);
                linha->setReadOnly(true);
                valor = linha;
            }
            valor->setObjectName(campo.titulo);
            campos->addRow(campo.titulo, valor);
        }
        layout->addLayout(campos);
    }
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close emits rejected, which closes the dialog and, through WA_DeleteOnClose, deletes it.
    QObject::connect(botoes, &QDialogButtonBox::rejected, janela, &QDialog::reject);
    layout->addWidget(botoes);
    // 640 pixels wide, with the height the layout asks for.
    janela->resize(640, janela->sizeHint().height());
    return janela;
}

}  // namespace

// Each child widget is made here without a parent and is adopted when montarTela puts it into
// layouts. m_grade is built on *m_modelo, so the model must exist first.
TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget* parent)
    : QWidget(parent),
      DBLookupComboBox1(new QComboBox),
      cxDateEdit1(new QDateEdit),
      edtestacao(new QLineEdit),
      edtprogresso(new QLineEdit),
      pnInicio(new QFrame),
      btnInicio(new QPushButton(textos::kIniciar())),
      btnatualizar(new QPushButton),
      btnTabelaErros(new QPushButton),
      btnPreviaEtiqueta(new QPushButton),
      cxGrid1(new QTableView),
      acaoRegistroPesagem(new QAction(textos::kRegistroPesagem(), this)),
      cbMonitorar(new QCheckBox(textos::kMonitorar())),
      cbReiniciaThread(new QCheckBox(textos::kReiniciaAutomatico())),
      pnlLog(new QFrame),
      mmMonitorar(new QPlainTextEdit),
      Button1(new QPushButton(QStringLiteral("Ping"))),
      SpinEdit1(new QSpinBox),
      Button2(new QPushButton(QStringLiteral("Teste"))),
      m_modelo(new ModeloConsole(this)),
      m_grade(new ModeloGrade(*m_modelo, this)) {
    setObjectName(QStringLiteral("TF_ProducaoAutomatizada"));
    // Closing frees the window, so closeEvent and then the destructor both run.
    setAttribute(Qt::WA_DeleteOnClose);
    // montarTela sets models, names and layouts before the first atualizarTela fills them.
    montarTela();

    connect(m_modelo, &ModeloConsole::alterado, this, &TF_ProducaoAutomatizada::atualizarTela);
    connect(m_modelo, &ModeloConsole::linhaMonitorAdicionada, mmMonitorar,
            &QPlainTextEdit::appendPlainText);
    // activated fires only on the operator's choice, not on setCurrentIndex in atualizarTela, so a
    // refresh never re-selects a line.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int indice) {
        host::executarProtegido([&] { m_modelo->escolherLinha(indice); });
    });
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this](QDate dia) {
        // dateChanged also fires on setDate inside atualizarTela; the flag drops those, so only
        // the operator's edits reach the model.
        if (!m_atualizando) {
            definirData(dia);
        }
    });
    connect(btnInicio, &QPushButton::clicked, this,
            [this] { host::executarProtegido([this] { m_modelo->btnInicioClick(); }); });
    connect(btnatualizar, &QPushButton::clicked, this, &TF_ProducaoAutomatizada::btnatualizarClick);
    connect(btnTabelaErros, &QPushButton::clicked, this,
            &TF_ProducaoAutomatizada::btnTabelaErrosClick);
    connect(btnPreviaEtiqueta, &QPushButton::clicked, this,
            &TF_ProducaoAutomatizada::btnPreviaEtiquetaClick);
    connect(acaoRegistroPesagem, &QAction::triggered, this,
            &TF_ProducaoAutomatizada::mostrarRegistroPesagem);
    // Turning monitoring on starts an empty log, and the log pane is visible only while the box is
    // checked.
    connect(cbMonitorar, &QCheckBox::toggled, this, [this](bool marcado) {
        m_modelo->cbMonitorarClick(marcado);
        if (marcado) {
            mmMonitorar->clear();
        }
        pnlLog->setVisible(marcado);
    });
    connect(cbReiniciaThread, &QCheckBox::toggled, m_modelo, &ModeloConsole::definirReiniciaThread);
    // The port test blocks the window for up to 200 ms before the message appears.
    connect(Button2, &QPushButton::clicked, this, [] {
        host::Operador::atual().mensagem(
            QString(),
            PortIsOpen(kPortaTeste, host::ajustes::enderecoTestePorta()) ? textos::kPortaAberta()
                                                                         : textos::kPortaFechada(),
            host::Operador::Icone::Informacao);
    });
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // WindowShortcut makes F10 work from any widget of this window.
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this,
            [this] { host::executarProtegido([this] { m_modelo->teclaF10(); }); });

    // Fills the widgets from the model once, before the window is first shown.
    atualizarTela();
    // Published only after construction has finished.
    F_ProducaoAutomatizada = this;
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada() {
    // Freed without a close (LibExit): the running thread is still asked to end.
    m_modelo->FormClose();
}

void TF_ProducaoAutomatizada::montarTela() {
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(260);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEdit1->setCalendarPopup(true);
    // With the minimum at kDayZero, the special value text shows a blank field whenever the date
    // sits at that minimum, which is how a zero production date appears.
    cxDateEdit1->setMinimumDate(engine::kDayZero);
    cxDateEdit1->setSpecialValueText(QStringLiteral(" "));
    cxDateEdit1->setDate(engine::kDayZero);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    // Disabled because the station name is only shown, never typed.
    edtestacao->setEnabled(false);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setReadOnly(true);
    edtprogresso->setText(textos::kParado());

    pnInicio->setObjectName(QStringLiteral("pnInicio"));
    pnInicio->setMinimumSize(140, 70);
    btnInicio->setObjectName(QStringLiteral("btnInicio"));
    btnInicio->setFlat(true);
    QFont grande = btnInicio->font();
    grande.setPointSize(16);
    grande.setBold(true);
    btnInicio->setFont(grande);
    btnInicio->setStyleSheet(QStringLiteral("color: white;"));
    // Kept out of tab focus; the colour of the panel behind it carries the running state.
    btnInicio->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(pnInicio))->addWidget(btnInicio);

    btnatualizar->setObjectName(QStringLiteral("btnatualizar"));
    btnatualizar->setToolTip(textos::kAtualiza());
    btnatualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnTabelaErros->setObjectName(QStringLiteral("btnTabelaErros"));
    btnTabelaErros->setToolTip(textos::kTabelaErros());
    btnTabelaErros->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnPreviaEtiqueta->setObjectName(QStringLiteral("btnPreviaEtiqueta"));
    btnPreviaEtiqueta->setToolTip(textos::kPreviaEtiqueta());
    btnPreviaEtiqueta->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(textos::kLinha()), 0, 0);
    campos->addWidget(DBLookupComboBox1, 1, 0);
    campos->addWidget(new QLabel(textos::kData()), 0, 1);
    campos->addWidget(cxDateEdit1, 1, 1);
    campos->addWidget(new QLabel(textos::kEstacao()), 0, 2);
    campos->addWidget(edtestacao, 1, 2);
    campos->addWidget(edtprogresso, 2, 0, 1, 3);
    auto* topo = new QHBoxLayout;
    topo->addLayout(campos, 1);
    topo->addWidget(pnInicio);

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_grade);
    cxGrid1->setItemDelegate(new DelegadoCorLinha(ModeloGrade::kColunaMensagem, cxGrid1));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns fit the width: the two texts share what the others leave.
    cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    cxGrid1->horizontalHeader()->setSectionResizeMode(ModeloGrade::kColunaMensagem,
                                                      QHeaderView::Stretch);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    acaoRegistroPesagem->setObjectName(QStringLiteral("acaoRegistroPesagem"));
    // Ctrl+R and the grid's context menu both trigger the weighing-record action, because the
    // action is added to the grid and the grid shows its actions as its menu.
    acaoRegistroPesagem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    acaoRegistroPesagem->setShortcutContext(Qt::WindowShortcut);
    cxGrid1->addAction(acaoRegistroPesagem);
    cxGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* colunaDireita = new QVBoxLayout;
    colunaDireita->addWidget(btnatualizar);
    colunaDireita->addWidget(btnTabelaErros);
    colunaDireita->addWidget(btnPreviaEtiqueta);
    colunaDireita->addStretch(1);
    auto* meio = new QHBoxLayout;
    meio->addWidget(cxGrid1, 1);
    meio->addLayout(colunaDireita);

    auto* pnLegenda = new QFrame;
    pnLegenda->setObjectName(QStringLiteral("pnLegenda"));
    auto* legenda = new QHBoxLayout(pnLegenda);
    auto* titulo = new QLabel(textos::kLegendas());
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    legenda->addWidget(titulo);
    legenda->addWidget(quadradoLegenda(QStringLiteral("pnERROR_9999"), cores::kErrosGerais));
    legenda->addWidget(new QLabel(textos::kErrosGerais()));
    legenda->addWidget(quadradoLegenda(QStringLiteral("pnERROR_0005"), cores::kCaixaUtilizada));
    legenda->addWidget(new QLabel(textos::kCaixaUtilizada()));
    legenda->addSpacing(24);
    auto* atalho = new QLabel(textos::kAtalhoF10());
    atalho->setStyleSheet(QStringLiteral("font-weight: bold;"));
    legenda->addWidget(atalho);
    legenda->addWidget(new QLabel(textos::kPararAutomacao()));
    legenda->addStretch(1);
    cbMonitorar->setObjectName(QStringLiteral("cbMonitorar"));
    cbReiniciaThread->setObjectName(QStringLiteral("cbReiniciaThread"));
    // Hidden, but its toggles still reach the model.
    cbReiniciaThread->hide();
    Button1->setObjectName(QStringLiteral("Button1"));
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // The three test controls sit in the legend row but start hidden.
    for (QWidget* oculto : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(SpinEdit1),
                            static_cast<QWidget*>(Button2)}) {
        oculto->hide();
        legenda->addWidget(oculto);
    }
    legenda->addWidget(cbMonitorar);
    legenda->addWidget(cbReiniciaThread);

    pnlLog->setObjectName(QStringLiteral("pnlLog"));
    mmMonitorar->setObjectName(QStringLiteral("mmMonitorar"));
    mmMonitorar->setReadOnly(true);
    (new QVBoxLayout(pnlLog))->addWidget(mmMonitorar);
    // Shown only when monitoring is turned on.
    pnlLog->hide();

    auto* principal = new QVBoxLayout(this);
    principal->addLayout(topo);
    principal->addLayout(meio, 1);
    principal->addWidget(pnLegenda);
    principal->addWidget(pnlLog);
}

void TF_ProducaoAutomatizada::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Changing the close box shows the window again: that is not a new showing.
    if (!evento->spontaneous() && !m_trocandoMoldura) {
        // Only a show requested by the program runs FormShow; spontaneous shows from the window
        // system, such as restoring a minimized window, are skipped.
        host::executarProtegido([this] { m_modelo->FormShow(); });
    }
}

void TF_ProducaoAutomatizada::closeEvent(QCloseEvent* evento) {
    // Nothing here ignores the event, so the close goes ahead once FormClose returns.
    m_modelo->FormClose();
    QWidget::closeEvent(evento);
}

void TF_ProducaoAutomatizada::carregarLinhas() {
    // Rebuilding the list only when the names change avoids clearing the combo, and its current
    // index, on every refresh.
    if (m_linhasMostradas == m_modelo->linhas()) {
        return;
    }
    m_linhasMostradas = m_modelo->linhas();
    DBLookupComboBox1->clear();
    DBLookupComboBox1->addItems(m_linhasMostradas);
}

void TF_ProducaoAutomatizada::atualizarTela() {
    // Set for the whole refresh, so the date edit's dateChanged does not send the date back to the
    // model.
    m_atualizando = true;
    setWindowTitle(m_modelo->titulo());
    carregarLinhas();
    DBLookupComboBox1->setCurrentIndex(m_modelo->indiceLinha());
    DBLookupComboBox1->setEnabled(m_modelo->camposHabilitados());
    // A production date of 0 or less maps to kDayZero, which the edit shows blank.
    cxDateEdit1->setDate(m_modelo->dataProducao() > 0
                             ? engine::fromDayCount(m_modelo->dataProducao()).date()
                             : engine::kDayZero);
    cxDateEdit1->setEnabled(m_modelo->camposHabilitados());
    edtestacao->setText(m_modelo->nomeEstacao());

    edtprogresso->setText(m_modelo->status());
    QPalette cores = edtprogresso->palette();
    // Red while the status reads the stopped text, black otherwise.
    cores.setColor(QPalette::Text,
                   m_modelo->status() == textos::kParado() ? QColor(Qt::red) : QColor(Qt::black));
    edtprogresso->setPalette(cores);

    btnInicio->setText(m_modelo->legendaBotao());
    colorir(pnInicio, m_modelo->corPainel());
    pnInicio->setEnabled(m_modelo->painelHabilitado());

    // No close box while running.
    if (testAttribute(Qt::WA_WState_Created) &&
        bool(windowFlags() & Qt::WindowCloseButtonHint) != m_modelo->botaoFechar()) {
        // Changing window flags hides a visible window, so it is shown again with
        // m_trocandoMoldura set so that showEvent does not treat it as a new showing. Before the
        // native window exists, there is nothing to change.
        const bool visivel = isVisible();
        m_trocandoMoldura = true;
        setWindowFlag(Qt::WindowCloseButtonHint, m_modelo->botaoFechar());
        if (visivel) {
            show();
        }
        m_trocandoMoldura = false;
    }
    m_atualizando = false;
}

bool TF_ProducaoAutomatizada::escolherLinhaPorId(double idLinhaProducao) {
    // A negative index means no line has that id, and the choice is not attempted.
    const int indice = m_modelo->indiceDaLinha(idLinhaProducao);
    if (indice < 0) {
        return false;
    }
    // Returns what executarProtegido returns for the choice.
    return host::executarProtegido([&] { m_modelo->escolherLinha(indice); });
}

bool TF_ProducaoAutomatizada::definirProducao(bool rodar) {
    // The start button toggles, so it is pressed only when the current state differs. The return
    // is the state afterwards, which is false, for example, when a start failed.
    if (m_modelo->rodando() != rodar) {
        host::executarProtegido([this] { m_modelo->btnInicioClick(); });
    }
    return m_modelo->rodando();
}

bool TF_ProducaoAutomatizada::producaoRodando() const {
    return m_modelo->rodando();
}

void TF_ProducaoAutomatizada::definirData(QDate dia) {
    host::executarProtegido([&] {
        // Dates at or before kDayZero clear the date to 0; later ones become a whole day count,
        // with the floor dropping any fraction of a day.
        m_modelo->definirDataProducao(
            dia <= engine::kDayZero ? 0 : std::floor(engine::toDayCount(dia.startOfDay())));
    });
}

void TF_ProducaoAutomatizada::btnatualizarClick() {
    host::executarProtegido([this] { m_modelo->btnatualizarClick(); });
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick() {
    host::executarProtegido([this] {
        // Reopened on each click, so the preview shows the table's current rows.
        m_relatorioErros.abrirQ_ListError();
        // The preview is freed when this handler returns.
        auto preview = std::make_unique<dialogs::TF_Preview>(this);
        preview->Execute(m_relatorioErros.ppRListError());
    });
}

void TF_ProducaoAutomatizada::btnPreviaEtiquetaClick() {
    host::executarProtegido([this] {
        const PreviaEtiqueta previa = PreviaUltimaEtiqueta();
        auto* janela = new QDialog(this);
        janela->setObjectName(QStringLiteral("PreviaEtiqueta"));
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->setWindowTitle(textos::kPreviaEtiqueta());
        auto* layout = new QVBoxLayout(janela);
        auto* descricao = new QLabel(previa.descricao);
        descricao->setObjectName(QStringLiteral("descricao"));
        layout->addWidget(descricao);
        if (!previa.imagem.isNull()) {
            // Shown whole on the operator's screen: at most 700 pixels either way.
            auto* imagem = new QLabel;
            imagem->setObjectName(QStringLiteral("imagem"));
            // Scaled down only: a 1200 by 800 image becomes 700 by 466, while a 400 by 300 image
            // keeps its size.
            imagem->setPixmap(QPixmap::fromImage(
                previa.imagem.scaled(QSize(700, 700).boundedTo(previa.imagem.size()),
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            imagem->setFrameShape(QFrame::Box);
            layout->addWidget(imagem);
        }
        // Shown without waiting; the window deletes itself when closed.
        janela->show();
    });
}

void TF_ProducaoAutomatizada::mostrarRegistroPesagem() {
    // Uses the grid's current row; with no current cell, nothing opens.
    const QModelIndex atual = cxGrid1->selectionModel()->currentIndex();
    if (!atual.isValid()) {
        return;
    }
    host::executarProtegido([&] {
        // The row number goes to the model for its event id; when there is no record, the window
        // says so.
        janelaRegistroPesagem(RegistroPesagemDoEvento(m_modelo->idEventoDaLinha(atual.row())), this)
            ->show();
    });
}

bool TF_ProducaoAutomatizada::gerarTabelaErrosPdf(const QString& arquivo) {
    // Uses the window's own report, so the logo is read once for this window; returns
    // executarProtegido's result.
    return host::executarProtegido([&] {
        m_relatorioErros.abrirQ_ListError();
        dialogs::imprimirEmPdf(m_relatorioErros.ppRListError(), arquivo);
    });
}

}  // namespace console
