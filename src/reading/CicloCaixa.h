#pragma once

#include "engine/Query.h"
#include "engine/Variant.h"
#include "host/BancoDados.h"
#include "host/RotinasEstacao.h"

#include <QString>

namespace reading {

// The per-box state of the reading thread: what LimparDadosCaixa clears before each event
// (this part), and what lives from box to box (DadosCaixa's own fields).
struct DadosEvento {
    QString FRetorno;        // the event string
    QString vERRO;           // the box's coded error; empty = no error so far
    QString FCodigoProduto;  // positions 1-9 as a number written back as text
    QString FNumeroCaixa;    // positions 10-19, as read
    // FNumeroCaixa as a number, read once by the event check; Null when the field was not
    // read or is not a number.
    engine::Variant idPreEtiqueta = engine::Variant::null();
    QString FTemperatura;  // position 20
    QString FTipoLinha;    // position 21
    QString FPecas;        // positions 23-24, as read
    int pecas = 0;         // FPecas as a number, read once by the event check; 0 when empty
    QString FPeso;         // grams: position 26 on, first "g" removed
    // The gross weight read (kg, rounded as stored); Null when no weight could be read.
    engine::Variant pesoBruto = engine::Variant::null();
    // Whether the weight check took the box's tare off (Peso_Gravar is then the net weight).
    bool taraDescontada = false;
    QString FPesoUN;
    QString FSequencialProduto;
    engine::Variant data_producao = engine::Variant::null();  // a date; Null when not set
    engine::Variant data_Validade = engine::Variant::null();
    engine::Variant data_abate = engine::Variant::null();
    QString numero_op;
    double vIdLoteEntrada = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;
    bool layout_padrao = true;
    double idiomaPadrao = 0;  // language of the box's labels; cleared so an error label
                              // never takes the previous box's language
    // Where the lot step booked the box: its separation lot, its position in the lot, the
    // lot's automatic samples before it and the lot's average net weight.
    double idLote = 0;
    int sequencia = 0;
    double totalAmostraAuto = 0;
    double media = 0;
    // The error row the label hand-off already wrote for this box; 0 when none.
    double idErroGravado = 0;
    // The success row of the stored box, whose label stays pending until it is settled; 0
    // before the box is stored.
    double idSucesso = 0;
    // The lot of the box's order item (none without one) and the stock movement of the
    // box: a box never takes the previous box's lot, species or movement type.
    double parametro_lote = 0;
    QString operacao_lote;
    QString numero_lote;
    engine::Variant tipo_movimento = engine::Variant::null();  // company's production movement
    QString v_especieMovimento;  // species of the company's production movement type
};

// The whole state: the event's part and the fields that live from box to box.
struct DadosCaixa : DadosEvento {
    double Peso_Gravar = 0;  // kg
    QString Operacao;
    QString v_origem;
    QString Origem;
    double codigo_almoxarifado = 0;
    bool producao = false;
    bool reprocessa = false;
    bool reimpressao = false;
    engine::Variant utiliza_rendimento;
    int vLinhaProducao = 0;               // line of the pre-label (0 = not known)
    int vImprimiEtiquetaErro = 0;         // the pre-label line's imprime_etiqueta_erro
    double codigoEmpresaPreEtiqueta = 0;  // codigo_empresa of the pre-label's line, for the lot

    // The order and product of the box, loaded when its order is resolved.
    double generica = 0;     // 1 when the order has no programming date
    double peso_minimo = 0;  // kg, net weight limits, 3 decimals
    double peso_maximo = 0;
    double peca_minima = 0;
    double peca_maxima = 0;
    QString sexo;
    bool utilizaControlePC = false;  // the order's destination controls pieces

    // The tare of the box (kg) and its dates.
    double p_tara = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double peso_embalagem_agregado = 0;  // the plastic packaging's weight
    double taraAgregada = 0;             // the outer packaging with a plastic one; on the label
    int vUtilizaEmbalagemPlastica = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double pesopadraoMinimo = 0;
    double pesopadraoMaximo = 0;
    engine::Variant data_impressa = engine::Variant::null();  // printed date stored with the box
    double p_data = 0;                                        // the production date as a number

    // The label.
    double idioma = 0;  // label language chosen on the console; 0 = none
};

// Sets the box's pre-label field as read and as a number (see idPreEtiqueta).
void DefinirPreEtiqueta(DadosEvento& caixa, const QString& texto);

// Sets the box's piece field as read and as a number (see pecas). Returns false when the
// text is neither empty nor a whole number; the count is then 0.
bool DefinirPecas(DadosEvento& caixa, const QString& texto);

// Clears the per-box fields of `caixa` (its DadosEvento part). The console's two serial
// texts are cleared by the thread, which owns the channel.
void LimparDadosCaixa(DadosCaixa& caixa);

// Steps of one event that only check the event string and the database, on the calling
// thread's own queries ("Data_Base"): product code, pre-label (already produced, exists,
// its line active, sample without collection date), weight and pieces. Each runs only while
// vERRO is empty; a box's failure is a coded text in vERRO, never an exception. Database
// failures raise (the thread's exception path).
class CicloCaixa {
public:
    // fornecedorEsteira: the line's conveyor supplier ("Asuan" checks the piece field);
    // nomeTerminal: the station, whose weighing record takes the boxes refused for their
    // weight or pieces.
    CicloCaixa(QString fornecedorEsteira, QString nomeTerminal = host::NomeMaquina());

    // Fills the box's fields from caixa.FRetorno and checks them. A product code, pre-label
    // id, weight or piece count that is not a number fails the box with the code of its
    // missing case.
    void VerificarEvento(DadosCaixa& caixa) const;

    // The line row of the box's pre-label, as the last VerificarEvento left it open (no row
    // when the line is not usable); the later steps of the cycle read it.
    const engine::Query& Q_LinhaProducao() const { return m_linhaProducao; }

    // The error outcome's row in producao_automatica (next value of the event sequence):
    // the line id (Null when 0), the pre-label id as a number (Null when empty, not a number
    // or the pre-label does not exist), the stock entry when there is one, the production
    // date when set, the order, the event string and vERRO. Returns its
    // id_producao_automatica. A box refused for its weight or pieces gets its weighing record
    // in the same transaction. Raises on database failure.
    double GravarErroCaixa(const DadosCaixa& caixa) const;
    // The exception path's row: as GravarErroCaixa, with the line id also when 0, no order
    // number, and "ERROR_9999: Erro geral: " + the exception's text when vERRO is empty.
    // Returns false (after nothing was written; the reason goes to the log and to `falha`)
    // when the row could not be written.
    bool GravarErroExcecao(const DadosCaixa& caixa, const QString& textoExcecao,
                           QString* falha = nullptr) const noexcept;

private:
    void verificarProduto(DadosCaixa& caixa) const;
    void verificarPreEtiqueta(DadosCaixa& caixa) const;
    void lerPeso(DadosCaixa& caixa) const;
    void lerPecas(DadosCaixa& caixa) const;

    QString m_fornecedorEsteira;
    QString m_nomeTerminal;
    // Reopened for each box; kept open for the steps after the checks.
    mutable engine::Query m_linhaProducao{host::kBancoDados};
};

}  // namespace reading
