/*
 * Paints each grid cell with the background colour that corDaMensagem chooses from its row's
 * message column, then lets the standard delegate draw the text over it.
 */
#include "DelegadoCorLinha.h"

#include "ModeloConsole.h"

#include <QPainter>

namespace console {

DelegadoCorLinha::DelegadoCorLinha(int colunaMensagem, QObject* parent)
    : QStyledItemDelegate(parent), m_colunaMensagem(colunaMensagem) {}

void DelegadoCorLinha::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                             const QModelIndex& indice) const {
    // The message comes from the same row's message column, not this cell's, so every cell of a
    // row gets one colour.
    const QVariant mensagem = indice.siblingAtColumn(m_colunaMensagem).data(Qt::DisplayRole);
    const std::optional<QColor> cor = corDaMensagem(engine::Variant(mensagem.toString()));
    if (cor) {
        pintor->fillRect(opcao.rect, *cor);
    }
    QStyledItemDelegate::paint(pintor, opcao, indice);
}

}  // namespace console
