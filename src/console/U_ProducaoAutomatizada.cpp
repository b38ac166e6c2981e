#include "U_ProducaoAutomatizada.h"

#include "ModeloConsole.h"
#include "engine/Variant.h"
#include "host/TratadorErros.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace console {

QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget* parent)
    : QWidget(parent),
      m_modelo(new ModeloConsole(this)),
      cxDateEdit1(new QDateEdit(this)),
      edtestacao(new QLineEdit(this)),
      edtprogresso(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TF_ProducaoAutomatizada"));
    setAttribute(Qt::WA_DeleteOnClose);

    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEdit1->setCalendarPopup(true);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    edtestacao->setEnabled(false);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setReadOnly(true);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data de Produção"), cxDateEdit1);
    campos->addRow(QStringLiteral("Estação de Trabalho"), edtestacao);
    auto* painelSuperior = new QHBoxLayout;
    painelSuperior->addLayout(campos);
    painelSuperior->addWidget(edtprogresso, 1);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(painelSuperior);
    principal->addStretch(1);

    connect(m_modelo, &ModeloConsole::alterado, this, &TF_ProducaoAutomatizada::atualizarTela);
    atualizarTela();
    F_ProducaoAutomatizada = this;
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada() = default;

void TF_ProducaoAutomatizada::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!evento->spontaneous()) {
        host::executarProtegido([this] { FormShow(); });
    }
}

void TF_ProducaoAutomatizada::FormShow() {
    m_modelo->aoMostrar();
}

void TF_ProducaoAutomatizada::atualizarTela() {
    setWindowTitle(m_modelo->titulo());
    edtestacao->setText(m_modelo->nomeEstacao());
    if (m_modelo->dataProducao() > 0) {
        cxDateEdit1->setDate(engine::fromDayCount(m_modelo->dataProducao()).date());
    }
    edtprogresso->setText(m_modelo->status());
    QPalette cores = edtprogresso->palette();
    cores.setColor(QPalette::Text, m_modelo->status() == ModeloConsole::kStatusParado
                                       ? QColor(Qt::red)
                                       : QColor(Qt::black));
    edtprogresso->setPalette(cores);
}

}  // namespace console
