#pragma once

#include "erpdb/Consulta.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

// Runs the ';'-separated statements of `comandos`.
inline void executarTodos(const QString& comandos) {
    for (const QString& comando : comandos.split(QLatin1Char(';'))) {
        if (!comando.trimmed().isEmpty()) {
            erpdb::teste::executar(comando);
        }
    }
}
inline void executarTodos(const char* comandos) {
    executarTodos(QString::fromUtf8(comandos));
}

// An item of product 100101 on an order, 1 to 40 pieces.
inline QString itemCandidato(int ordem, int item, int prioridadeItem) {
    return QStringLiteral(
               "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,\n"
               "    sequencial_produto, situacao, prioridade_producao, quantidade_produzir,\n"
               "    qtd_minima_pecas, qtd_maxima_pecas)\n"
               "VALUES (%1, %2, 101, 'A', %3, 100, 1, 40);\n")
        .arg(item)
        .arg(ordem)
        .arg(prioridadeItem);
}

// An order of a line (04 unless said) programmed for today with an item of product 100101.
inline QString ordemCandidata(int ordem, int prioridade, int item, int prioridadeItem,
                              int linha = 4) {
    return QStringLiteral(
               "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa,\n"
               "    id_linha_producao, descricao, situacao, data_programacao, prioridade,\n"
               "    operacao)\n"
               "VALUES (%1, 1, %3, 'CANDIDATA %1', 'A', TRUNC(SYSDATE), %2, 'P');\n")
               .arg(ordem)
               .arg(prioridade)
               .arg(linha) +
           itemCandidato(ordem, item, prioridadeItem);
}

// The demo's order 1004 on shift A (06:00-14:00).
inline QString ordem1004ForaDoTurno() {
    return QStringLiteral(
        "UPDATE orvex_pcp.tabela_pcp SET id_turno = 1 WHERE id_tabela_pcp = 1004;\n");
}

// Shapes of the candidate orders of product 100101 on line 04 (the demo's order 1004,
// priority 1, with item 10041, item priority 1) at 14:30, when shift A is over: orders tied
// on priority, an order outside its shift, two items of the product on one order. Each
// names the order and the item a box of the product must be booked on.
struct CasoCandidatas {
    const char* nome;
    QString preparo;  // statements run before the search, ';'-separated
    int permiteSelecionarOp;
    double ordem;
    double item;
};

inline void PrintTo(const CasoCandidatas& caso, std::ostream* saida) {
    *saida << caso.nome;
}

inline std::vector<CasoCandidatas> casosCandidatas() {
    return {
        // Order priority, then order id: another order's item is never the first item.
        {"tie: the lower order id, whatever the other's item priority",
         ordemCandidata(1007, 1, 10071, 0), 0, 1004, 10041},
        {"tie: the lower order id with a worse item priority", ordemCandidata(1000, 1, 10001, 5), 0,
         1000, 10001},
        {"first order outside its shift",
         ordem1004ForaDoTurno() + ordemCandidata(1007, 3, 10071, 1), 0, 1007, 10071},
        {"first order outside its shift, the operator's choice",
         ordem1004ForaDoTurno() + ordemCandidata(1007, 3, 10071, 1), 1, 1007, 10071},
        // Two items of the product on one order: the better item priority, then the lower
        // item id.
        {"two items, the operator's choice: the better item priority",
         itemCandidato(1004, 10044, 0), 1, 1004, 10044},
        {"two items of one priority, the operator's choice: the lower item id",
         itemCandidato(1004, 10040, 1), 1, 1004, 10040},
        {"two items, the first item only", itemCandidato(1004, 10044, 0), 0, 1004, 10044},
    };
}

// Prepares the shape of `caso` and the line's permite_selecionar_op.
inline void prepararCandidatas(const CasoCandidatas& caso) {
    executarTodos(caso.preparo);
    erpdb::teste::executar(
        QStringLiteral("UPDATE orvex_pcp.linha_producao SET permite_selecionar_op = :p"),
        {{"p", caso.permiteSelecionarOp}});
}
