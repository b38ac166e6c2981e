#pragma once

#include <QStyledItemDelegate>

namespace console {

// Draws every cell of a grid row on the colour of the row's recorded message
// (cxGrid1DBTableView1CustomDrawCell), so that the whole row is coloured.
class DelegadoCorLinha : public QStyledItemDelegate {
public:
    // colunaMensagem: the column holding the recorded message.
    DelegadoCorLinha(int colunaMensagem, QObject* parent = nullptr);

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override;

private:
    int m_colunaMensagem;
};

}  // namespace console
