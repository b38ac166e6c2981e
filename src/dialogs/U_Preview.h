#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

namespace dialogs {

class Relatorio;
class TNumEdit;

// The report preview "Visualização": the pages of a report with page buttons, the page
// number box, the zoom list, printing and a status line. The caller creates it, calls
// Execute and releases it afterwards. Main thread.
class TF_Preview : public QDialog {
    Q_OBJECT

public:
    static inline const QStringList kZooms = {QStringLiteral("Largura da Página"),
                                              QStringLiteral("Página Inteira"),
                                              QStringLiteral("Tamanho Normal"),
                                              QStringLiteral("10%"),
                                              QStringLiteral("25%"),
                                              QStringLiteral("50%"),
                                              QStringLiteral("75%"),
                                              QStringLiteral("100%"),
                                              QStringLiteral("150%")};

    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report (not owned; it must outlive the preview) and shows it modally.
    void Execute(Relatorio& relatorio);
    // Attaches the report without showing.
    void anexar(Relatorio& relatorio);

    // The pages have been generated for this showing.
    bool Executed() const { return m_executado; }
    int paginaAtual() const;
    int totalPaginas() const;
    // The viewer's zoom factor (1 = 100%).
    double zoom() const;

    QPrintPreviewWidget* ppViewer1;
    TNumEdit* NumEdit1;
    QComboBox* cbZoom;
    QLabel* L_Status;

    void primeiraPagina();
    void paginaAnterior();
    void proximaPagina();
    void ultimaPagina();
    void irParaPagina(int pagina);
    void escolherZoom(int indice);
    void imprimirRelatorio();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void gerarPaginas();
    void paginaMudou();
    void rolar(Qt::Orientation orientacao, int passos);

    QPrinter* m_impressora;
    Relatorio* m_relatorio = nullptr;
    bool m_executado = false;
};

}  // namespace dialogs
