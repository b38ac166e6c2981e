#pragma once

#include "reading/CicloCaixa.h"

#include <QString>

// A box of the demo's export order 1005 (line 04, product 100105, company 1) after its
// checks, produced on `dia`: net weight `peso`, tare 0.450, 10 pieces.
inline reading::DadosCaixa caixaDaExportacao(double preEtiqueta, double peso, double dia) {
    reading::DadosCaixa nova;
    nova.FCodigoProduto = QStringLiteral("100105");
    nova.FSequencialProduto = QStringLiteral("106");
    reading::DefinirPreEtiqueta(
        nova, QString::number(static_cast<qint64>(preEtiqueta)).rightJustified(10, u'0'));
    reading::DefinirPecas(nova, QStringLiteral("10"));
    nova.numero_op = QStringLiteral("1005");
    nova.vLinhaProducao = 4;
    nova.codigoEmpresaPreEtiqueta = 1;
    nova.data_producao = engine::Variant::dateTime(dia);
    nova.Peso_Gravar = peso;
    nova.p_tara = 0.450;
    return nova;
}
