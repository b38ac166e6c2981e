#pragma once

#include "CicloCaixa.h"
#include "engine/Query.h"
#include "host/BancoDados.h"

namespace reading {

// A value of the spread sampling rounded to a whole number, halves to even (500.5 is 500,
// 501.5 is 502).
double ArredondarPasso(double valor);

// The lot step of a box: the piece traceability check, then, for an order whose slaughter
// destination separates lots, the order control, the booking of the box's pre-label into
// the current lot of its product and day or a new one, and the sampling decision. Owns the
// step's queries; database failures raise (the thread's exception path).
class LoteSeparacao {
public:
    LoteSeparacao();

    // Runs only while caixa.vERRO is empty. Reads the box's order (numero_op), product,
    // production day, net weight (Peso_Gravar), tare, pieces and pre-label (FNumeroCaixa),
    // and the item of `Q_DetalhesProduto`. Sets vERRO to ERROR_0017, 0018, 0020, 0021 or the
    // composed 0022. Everything from reading the lot to updating the pre-label is one
    // transaction that takes the database's write lock first, so stations booking the same
    // product and day never lose weight or open two lots; the pre-label is updated also when
    // the box is taken as a sample or its sample was not taken (ERROR_0020, ERROR_0018).
    void AcumularLoteSeparacao(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto);

private:
    void verificarPecas(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto);
    void lerLoteAtual(DadosCaixa& caixa);
    void controlarOrdem(DadosCaixa& caixa);
    void decidirLote(DadosCaixa& caixa);
    void abrirLote(DadosCaixa& caixa);
    void atualizarPreEtiqueta(DadosCaixa& caixa);
    bool amostrar(DadosCaixa& caixa) const;

    engine::Query Q_ValidarEtiqueta{host::kBancoDados};
    engine::Query Q_DestinoOP{host::kBancoDados};
    engine::Query Q_LoteSeparacao{host::kBancoDados};
    engine::Query Q_PreEtiquetaQtdAmostra{host::kBancoDados};
    engine::Query Q_PreEtiqueta{host::kBancoDados};
    engine::Query Q_BuscaOPAtiva{host::kBancoDados};
    engine::Query Q_AtualizaLote{host::kBancoDados};
    engine::Query Q_FechaLote{host::kBancoDados};
    engine::Query Q_SequenciaLoteDia{host::kBancoDados};
    engine::Query Q_InsereLoteSeparacao{host::kBancoDados};
    engine::Query Q_AlteraPreEtiqueta{host::kBancoDados};
    // Samples already taken in the box's lot (0 in a lot the box opens).
    double m_qtdAmostras = 0;
};

}  // namespace reading
