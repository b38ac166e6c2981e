#pragma once

#include "Caixa.h"

#include <QString>

#include <optional>
#include <vector>

// What the peers take from the database, read through the station's engine on the
// registered database "Data_Base". Database errors propagate (engine::Error).
namespace linesim {

struct LinhaProducao {
    qint64 id = 0;
    qint64 codigoEmpresa = 0;
    QString descricao;
    QString fornecedor;  // the conveyor's supplier; empty for a reader-and-scale line
    QString host;        // host_automatizacao
    int porta = 0;       // port_automatizacao
    int timeoutPesagemMs = 0;
    bool ativa = false;
};

std::optional<LinhaProducao> lerLinha(qint64 idLinha);

// The line's pending boxes, oldest pre-label first: pre-labels with no success row (a row
// that booked a stock entry) in producao_automatica. The weight is the product's gross
// weight (net weight plus the production tare when there is none; 10 kg when the product
// gives neither) plus up to 2 % of noise; the pieces lie within the range of the order item.
// limite 0 gives them all.
std::vector<Caixa> caixasPendentes(qint64 idLinha, int limite = 0);

// A box of the line that was already produced, for the "already produced" case.
std::optional<Caixa> caixaProduzida(qint64 idLinha);

// A pre-label of an inactive line, for the "inactive line" case.
std::optional<Caixa> caixaDeLinhaInativa();

}  // namespace linesim
