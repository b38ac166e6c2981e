#pragma once

#include "CatalogoErros.h"
#include "RelatorioTabelaErros.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace console {

class ModeloConsole;
class ModeloGrade;

// The automated production console. A thin view of ModeloConsole: it shows the model's
// state and hands the operator's actions to it; an error that escapes an action goes to the
// error dialog. It frees itself when closed (modal or not) and clears the console's global
// reference as it goes. Main thread.
class TF_ProducaoAutomatizada : public QWidget {
    Q_OBJECT

public:
    explicit TF_ProducaoAutomatizada(QWidget* parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    ModeloConsole& modelo() { return *m_modelo; }
    RelatorioTabelaErros& relatorioErros() { return m_relatorioErros; }

    // For a host that drives the console (erp-host): choose the line with that
    // id_linha_producao (false when the combo box has none), set the production date, load
    // the grid, write the error table as PDF. Errors go to the error dialog; false then.
    Q_INVOKABLE bool escolherLinhaPorId(double idLinhaProducao);
    Q_INVOKABLE void definirData(QDate dia);
    Q_INVOKABLE void btnatualizarClick();
    Q_INVOKABLE bool gerarTabelaErrosPdf(const QString& arquivo);
    // Presses the start/stop button when production is not already in that state; returns
    // whether production runs afterwards.
    Q_INVOKABLE bool definirProducao(bool rodar);
    Q_INVOKABLE bool producaoRodando() const;

    void btnTabelaErrosClick();
    // Shows the last label this station printed in a window of its own.
    void btnPreviaEtiquetaClick();
    // Shows the weighing record of the grid's selected event in a window of its own (or that
    // it has none); nothing when no row is selected.
    void mostrarRegistroPesagem();

    QComboBox* DBLookupComboBox1;
    QDateEdit* cxDateEdit1;
    QLineEdit* edtestacao;
    QLineEdit* edtprogresso;
    QFrame* pnInicio;
    QPushButton* btnInicio;
    QPushButton* btnatualizar;
    QPushButton* btnTabelaErros;
    QPushButton* btnPreviaEtiqueta;
    QTableView* cxGrid1;
    // The grid's action "Registro de pesagem" (context menu, Ctrl+R).
    QAction* acaoRegistroPesagem;
    QCheckBox* cbMonitorar;
    QCheckBox* cbReiniciaThread;
    QFrame* pnlLog;
    QPlainTextEdit* mmMonitorar;
    QPushButton* Button1;
    QSpinBox* SpinEdit1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void montarTela();
    void atualizarTela();
    void carregarLinhas();

    ModeloConsole* m_modelo;
    ModeloGrade* m_grade;
    RelatorioTabelaErros m_relatorioErros;
    QStringList m_linhasMostradas;
    bool m_atualizando = false;
    bool m_trocandoMoldura = false;
};

// The console's global reference: the console form created last, cleared when it is freed.
extern QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;

}  // namespace console
