#pragma once

#include "CicloCaixa.h"
#include "OrdemProducao.h"
#include "labels/TEtiqueta.h"

#include <QString>
#include <functional>
#include <vector>

namespace reading {

// The success outcome's message in the automation log.
inline QString kGeradoLoteEntrada() {
    return QStringLiteral("Gerado Lote Entrada");
}

// What the storing step and the label hand-off take from the console, copied on the
// console's thread when the reading thread is created.
struct ContextoGravacao {
    // The line's kind closes an order item once its quantity is reached
    // (Esteira::fechaItemPorQuantidade).
    bool fechaItemPorQuantidade = true;
    QString nomeTerminal;     // the station name shown on the console
    QString portaImpressora;  // PORTA_IMPRESSORA_1 of the station's scale parameters
    // The console's selected process (ID_PROCESSO, AGRUPAR, POSSUI_PROCESSO_IRMAO); 0 and
    // empty when none is selected.
    double idProcesso = 0;
    QString agruparProcesso;
    double possuiProcessoIrmao = 0;
};

// What became of a box handed to Gravar.
struct ResultadoGravacao {
    // The stock row, the quantity close and the success row were committed: the conveyor
    // gets its success reply.
    bool armazenada = false;
    // The label's main layout printed. When false after a stored box, vERRO holds
    // ERROR_9992 and its error row is written: the box must not read as done.
    bool etiquetaImpressa = false;
};

// The end of a good box on the reading thread: its stock entry and success row, stored
// together, then its label, printed by a label job the thread waits for. Runs on the
// thread's own queries; nothing here waits for the console's thread while the database's
// write lock is held.
class Persistencia {
public:
    // `ciclo` and `ordem` are the thread's event checks and order search of the same box;
    // both must outlive this object. `pararPedido` tells a stop request of the thread: it
    // cuts the wait for a label job short (the job itself runs on).
    Persistencia(const CicloCaixa& ciclo, OrdemProducao& ordem, ContextoGravacao contexto,
                 std::function<bool()> pararPedido = {});

    // The box's booking, then the hand-off of the label (copy count 1). `reservar` (the lot
    // step), the stock row, the item's close and the success row commit together in one
    // transaction or not at all, before the label job starts; when `reservar` fails the box
    // (vERRO), what it wrote is committed and the box is not stored. A database error
    // raises after the transaction rolled back, with vIdLoteEntrada back at 0 (the thread's
    // exception path writes its row); a failed hand-off raises only when its error row
    // cannot be written.
    using Reserva = std::function<void(DadosCaixa& caixa)>;
    ResultadoGravacao Gravar(DadosCaixa& caixa, const Reserva& reservar = {});

    // The storing step in one transaction (joining the caller's when there is one): the
    // stock row with a new box number (in the store of the box's order item when the cycle
    // found none), the item's quantity close (when the line's kind closes items so), the
    // success row and the box's pending label. Returns the box number (empty when numbering failed;
    // the row is stored all the same).
    QString ArmazenarCaixa(DadosCaixa& caixa);

    // Builds the label record of the box and waits for its label job. Returns true when
    // the main layout printed, or when the box has no product code (no label is due); the
    // box's pending label is then settled. On any failure sets vERRO to ERROR_9992 and
    // writes one error row with a fresh event id, settling the pending label with it;
    // raises only when that row cannot be written. A stop request does not end the wait at
    // once: the job is given its printer's time-out and pause to finish, so a label that
    // prints is not reported as failed.
    bool GravarProducao(DadosCaixa& caixa, int qtdEtiquetas, const QString& numeroCaixa);

    // At the station's start: each stored box of this station whose label was never
    // settled (the station ended between storing the box and printing its label) gets its
    // ERROR_9992 row, so that the operator sees it and reprints the label. Returns the
    // boxes recorded, oldest first. Raises on database failure.
    std::vector<DadosCaixa> RegistrarEtiquetasPendentes();

    // The label record of the box, every field the hand-off fills.
    labels::TEtiqueta MontarEtiqueta(const DadosCaixa& caixa, int qtdEtiquetas,
                                     const QString& numeroCaixa);

private:
    void inserirLoteEntrada(const DadosCaixa& caixa, const QString& numeroCaixa);
    // Returns the success row's id.
    double inserirSucesso(const DadosCaixa& caixa);
    void inserirEtiquetaPendente(double idSucesso);
    void removerEtiquetaPendente(double idSucesso);
    // Empty when the label's main layout printed, else why the box is not labelled.
    QString esperarTrabalho(const labels::TEtiqueta& etiqueta);
    void falhaEtiqueta(DadosCaixa& caixa, const QString& motivo);

    const CicloCaixa& m_ciclo;
    OrdemProducao& m_ordem;
    ContextoGravacao m_contexto;
    std::function<bool()> m_pararPedido;
};

// The box's stock and label species and movement type by its lot's operation: "RP" gives
// the reprocessing species "REP" and the company's reprocessing type, "RC" the
// reclassification species "RCL" and its type; a company type that is Null (or empty)
// falls back to the production type, and any other operation keeps the production
// species and type.
struct MovimentoEtiqueta {
    QString especie;
    double tipo = 0;
};
MovimentoEtiqueta MovimentoPorOperacaoLote(const QString& operacaoLote,
                                           const QString& especieProducao,
                                           const engine::Variant& tipoProducao,
                                           const engine::Query& Q_Parametros);

// The label's tare (kg): the stored tare less the reel, hook and plastic-packaging tares,
// plus the aggregated tare; each term and each running value at 3 decimals.
double TaraEtiqueta(const DadosCaixa& caixa);

}  // namespace reading
