#pragma once

#include "engine/Variant.h"

#include <QString>
#include <utility>
#include <vector>

class QObject;

namespace engine {
class Query;
}

namespace labels {

// A slaughter lot of a box and the pieces of the box that come from it.
struct TLoteAbate {
    engine::Variant idLoteAbate;
    engine::Variant quantidadePeca;
};

// The label data of one box, filled by its producer and copied into a label job. Start
// from a default-constructed record (flags false, numbers 0, texts empty, variants
// unassigned, references null) and set what is needed. The references are borrowed
// objects of the console or the reading thread that the job never reads nor frees.
// Fields marked "carried" are data of work the label job does not perform.
struct TEtiqueta {
    QObject* BarraProgressao = nullptr;          // carried
    QObject* BarraStatus = nullptr;              // carried
    engine::Query* Q_Rastreabilidade = nullptr;  // carried
    engine::Query* Q_Resumo = nullptr;           // carried
    engine::Query* Q_BuscaPallet = nullptr;      // carried
    engine::Query* Q_SaldoProducao = nullptr;    // carried
    int iteracaoEtiquetas = 0;                   // set by the job: the copy being produced
    bool geraLoteEntrada = false;                // carried
    bool geraProducaoAutomatica = false;         // carried
    bool validaTesteira = false;                 // carried
    bool seta2ViaImpressa = false;               // carried
    engine::Variant idMotivoSegundaVia;          // carried
    bool validaPcPrdRastreabilidade = false;     // carried
    bool atualizaPrateleira = false;             // carried
    bool usaSpoolImpressora =
        false;                     // through the spooler; false = direct port, under the print lock
    bool imprimeTesteira = false;  // render and print the label
    bool utilizaRendimento = false;         // carried
    bool OrdemProducaoGenerica = false;     // carried
    bool retornoValidacaoTesteira = false;  // carried
    int qtdEtiquetas = 0;                   // copies; 0 or less means 1
    bool validaQtdMinima = false;           // carried
    int qtdPcMinima = 0;                    // carried
    bool validaQtdMaxima = false;           // carried
    int qtdPcMaxima = 0;                    // carried
    bool validaPesoMinimoMaximo = false;    // carried
    double pesoMinimo = 0;                  // carried
    double pesoMaximo = 0;                  // carried
    bool ImprimePallet = false;             // carried
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    engine::Variant idLoteEntradaGerado;  // carried
    QString origemProcessoLinha;          // carried
    QString operacaoProcessoTela;         // carried
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;  // carried
    // A device or file path, a port name of the port map ("LPT1"), "tcp://HOST:PORT", or
    // "TSPRN" / "PRN" for the default printer.
    QString portaImpressora;
    int qtdPC = 0;
    bool validaTara = false;  // carried
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;  // carried
    double pesoLiquido = 0;
    double pesoBruto = 0;
    double dataProducao = 0;  // day count, as every date-time
    double dataImpressa = 0;
    bool validarDataValidade = false;  // carried
    double dataValidade = 0;
    engine::Variant dataAbate;
    engine::Variant dataCongelamento;
    engine::Variant sexo;
    int producao = 0;  // carried
    int reimpressao = 0;
    int reprocessamento = 0;  // carried
    int reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;  // "ISENTO" (any case) = exempt from numbering
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    engine::Variant idLocalProducao;
    engine::Variant tipoEmbalagem;
    engine::Variant idOrdemVenda;
    engine::Variant idTabelaPcp;
    engine::Variant idItemTabelaPcp;
    engine::Variant idLoteAnteriorRep;  // carried
    QString cracha;
    engine::Variant idCarcacaPesagem;
    engine::Variant idLoteEntrada;
    int banda = 0;
    double idLinhaProducao = 0;
    engine::Variant codigoEmpresa;
    bool validaIdiomaProduto = false;  // carried
    engine::Variant idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;   // less than 1 = none
    bool imprimeCodigoFabricaCodBar = false;  // carried; the numbering reads its own setting
    QString codigoFabricaCodBar;              // refreshed by the job's box numbering
    QString sqlFixaImpressao;                 // replaces the layout's SQL when not blank
    engine::Variant codigoCliente;
    engine::Variant codigoProdutoSimilar;
    engine::Variant sequencialProdutoSimilar;
    engine::Variant idPallet;
    engine::Variant idGancheira;
    qint16 atualizaLoteAbate = 0;  // carried
    QString nomeTerminal;
    std::vector<std::pair<QString, TLoteAbate>> listaLoteAbate;  // carried
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    QObject* pnlConfirmaPesagem = nullptr;    // carried
    QObject* TimerConfirmaPesagem = nullptr;  // carried
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    engine::Query* Q_EtiquetaInterna = nullptr;  // carried
    QString rastreabilidade;
    engine::Query* Q_ParametrosAdicionais = nullptr;             // cleared by the job
    bool etiquetaInterna = false;                                // cleared by the job
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;  // cleared by the job
    QString dataBaseName;  // database name of the job's queries; blank = host::kBancoDados
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;  // carried
    QString codigoBarrasEtiquetaInterna;                          // carried
    engine::Variant idRecepcaoOrigem;
    engine::Variant idRastreioOrigem;
};

}  // namespace labels
