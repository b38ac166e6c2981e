#pragma once

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "host/BancoDados.h"

#include <QString>

// The event string of a box: product code (9), pre-label (10), temperature, line kind,
// filler, pieces (2), a blank and the gross weight in grams.
inline QString evento(const char* produto, const char* preEtiqueta, const char* pecas,
                      const char* gramas) {
    return QString::fromLatin1(produto).rightJustified(9, QLatin1Char('0')) +
           QLatin1String(preEtiqueta) + QStringLiteral("010") + QLatin1String(pecas) +
           QLatin1Char(' ') + QLatin1String(gramas) + QLatin1Char('g');
}

// A box of the demo's export order 1005 (line 04, product 100105) as the line sends it:
// 10 pieces on pre-label `preEtiqueta`, `gramas` gross.
inline QString eventoExportacao(qint64 preEtiqueta, int gramas) {
    const QByteArray numero = QByteArray::number(preEtiqueta).rightJustified(10, '0');
    return evento("100105", numero.constData(), "10", QByteArray::number(gramas).constData());
}

// Pre-labels [primeira, primeira + quantidade) of the export order waiting to be weighed, in
// one transaction on the database `banco`, and its item counted by weight ('P') with a
// quantity no run reaches: the item stays open and no box is taken for the order's last.
inline void prepararCaixasExportacao(qint64 primeira, int quantidade,
                                     const QString& banco = host::kBancoDados) {
    engine::Database* base = engine::Database::find(banco);
    if (base == nullptr || base->handle() == nullptr) {
        throw engine::Error(QStringLiteral("Database %1 is not connected").arg(banco));
    }
    engine::Transaction transacao(*base->handle());
    engine::Query item(banco);
    item.setSql(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET unidade = 'P', quantidade_produzir = 1000000\n"
        " WHERE id_item_tabela_pcp = 10051"));
    item.ExecSQL();
    engine::Query insere(banco);
    insere.setSql(QStringLiteral(
        "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao,\n"
        "    sequencial_produto, id_tabela_pcp, amostra)\n"
        "VALUES (:id, NULL, 4, 106, 1005, 'N')"));
    for (qint64 id = primeira; id < primeira + quantidade; ++id) {
        insere.ParamByName(QStringLiteral("id")).setAsFloat(double(id));
        insere.ExecSQL();
    }
    transacao.commit();
}
