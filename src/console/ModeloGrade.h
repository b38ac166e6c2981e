#pragma once

#include <QAbstractTableModel>

namespace console {

class ModeloConsole;

// The grid's rows (MainTable) for a table view: the eleven columns with their captions and
// display formats, read-only. The row colour is the delegate's (DelegadoCorLinha).
class ModeloGrade : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColunaMensagem = 10;

    explicit ModeloGrade(const ModeloConsole& console, QObject* parent = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

private:
    const ModeloConsole& m_console;
};

}  // namespace console
