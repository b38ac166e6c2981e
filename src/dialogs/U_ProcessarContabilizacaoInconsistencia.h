#pragma once

#include "C_Form5.h"
#include "Relatorio.h"
#include "engine/Query.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace dialogs {

// "Inconsistências Contábeis": the accounting inconsistencies the online accounting has
// recorded, in a read-only grid with a row count, printable as the A4 report "Relação
// Inconsistências Contabilização". Created by the error dialog for one accounting error and
// released afterwards. Q_Inconsistencia opens as the form is created; a database error
// raises from the constructor. Main thread.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    // Fills the grid and the footer from the open Q_Inconsistencia.
    void carregarGrade();
    // Shows the form modally (offscreen: nothing blocks, the rows are only listed).
    void exibir();
    void B_ImprimeClick();
    // The report with the current rows and header texts.
    RelatorioTabela montarRelatorio();

    engine::Query Q_Inconsistencia;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    QPushButton* B_Imprime;
    QTableView* cxGrid1;
    QLabel* lblTotal;

private:
    QStandardItemModel* m_linhas;
};

}  // namespace dialogs
