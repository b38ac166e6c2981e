/*
 * Serves the console's grid to a table view as a read-only table. It keeps no rows of its own:
 * counts and cells come straight from ModeloConsole::grade(), and captions and alignment come from
 * colunasGrade(). The console's signals reach the view either as a full reset or as rows inserted
 * at the top.
 */
#include "ModeloGrade.h"

#include "ModeloConsole.h"
#include "host/Formatos.h"

namespace console {
namespace {

// "Peso Bruto", "Tara" and "Peso Liquido": ",0.000;-,0.000".
bool colunaDePeso(int coluna) {
    return coluna >= 4 && coluna <= 6;
}

}  // namespace

ModeloGrade::ModeloGrade(const ModeloConsole& console, QObject* parent)
    : QAbstractTableModel(parent), m_console(console) {
    connect(&console, &ModeloConsole::gradeAlterada, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // New rows go on top: the newest first.
    connect(&console, &ModeloConsole::inserindoLinhas, this,
            [this](int quantidade) { beginInsertRows({}, 0, quantidade - 1); });
    // linhasInseridas must follow each inserindoLinhas, whose quantidade must be at least 1; for
    // 3, the view learns that rows 0 to 2 are new.
    connect(&console, &ModeloConsole::linhasInseridas, this, [this] { endInsertRows(); });
}

int ModeloGrade::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(m_console.grade().size());
}

int ModeloGrade::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(colunasGrade().size());
}

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) {
        return {};
    }
    const engine::Variant& valor = m_console.grade().at(indice.row()).at(indice.column());
    if (papel == Qt::DisplayRole) {
        if (valor.isNull()) {
            return QString();
        }
        // A null cell shows as empty in every column; weight columns show a three-decimal number
        // and the other columns show plain text.
        return colunaDePeso(indice.column()) ? host::formatarNumero(valor.toFloat(), 3)
                                             : valor.toText();
    }
    // headerData uses the same numero flag, so the caption and the cells of a column line up.
    if (papel == Qt::TextAlignmentRole && colunasGrade().at(indice.column()).numero) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) {
        return {};
    }
    if (papel == Qt::DisplayRole) {
        return colunasGrade().at(secao).titulo;
    }
    if (papel == Qt::TextAlignmentRole && colunasGrade().at(secao).numero) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

}  // namespace console
