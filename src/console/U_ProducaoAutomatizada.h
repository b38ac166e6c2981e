#pragma once

#include "CatalogoErros.h"

#include <QPointer>
#include <QWidget>

class QDateEdit;
class QLineEdit;

namespace console {

class ModeloConsole;

// The automated production console. It frees itself when closed (modal or not) and clears
// the console's global reference as it goes. Main thread.
class TF_ProducaoAutomatizada : public QWidget {
    Q_OBJECT

public:
    explicit TF_ProducaoAutomatizada(QWidget* parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    ModeloConsole& modelo() { return *m_modelo; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FormShow();
    void atualizarTela();

    ModeloConsole* m_modelo;
    QDateEdit* cxDateEdit1;
    QLineEdit* edtestacao;
    QLineEdit* edtprogresso;
};

// The console's global reference: the console form created last, cleared when it is freed.
extern QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;

}  // namespace console
