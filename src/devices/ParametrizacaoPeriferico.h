#pragma once

#include "engine/Variant.h"

#include <QString>

namespace engine {
class Query;
}

namespace devices {

enum class TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo { cfNenhum, cfHardware, cfSoftware };

// Parity from its text in the station's parameters (any case): "NENHUM", "PAR", "ÍMPAR",
// "MARCA"; any other text, the empty one included, is space parity.
TParidadePeriferico ParidadeDoTexto(const QString& texto);
// Flow control from its text (any case): "NENHUM", "HARDWARE", "SOFTWARE"; any other text
// is no flow control.
TControleFluxo ControleFluxoDoTexto(const QString& texto);

// The scale and peripheral parameters of one station and scale item, as loaded by
// CarregarParametrizacaoPeriferico. A plain value, copied freely. A fresh record holds the
// values of a station without a parameter row.
struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;  // 'G' = generic routine
    QString PortaComunicacao;   // scale serial port name, e.g. COM1
    int TempoEspera = 0;        // ms to wait before parsing a reading
    QString CaracterEstab;      // character that marks a stable weight
    QString CaracterOsc;
    QString MascaraStringPeso;
    int UtilizaEstabilizacaoBalanca = 1;  // 1 = stability by character
    int UtilizaEstabilizacaoBalancao = 1;
    int TamanhoBuffer = 0;  // exact length of a valid scale string; 0 = any
    int TamanhoString = 0;  // length of the weight field
    int NumeroDecimais = 0;
    int CaracterInicio = 0;  // character code that starts a scale string; 0 = none
    int CaracterFim = 0;     // character code that ends it; 0 = none
    int PosicoesInicioPeso = 0;
    int PosicoesInicioEstab = 0;
    int QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    int BitsSegundos = 0;
    int BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
    int IntervaloPeso = 0;

    QString PortaComunicacaoLeitor;  // barcode reader port
    QString TipoLeitor;
    QString StringInicioLeitor;  // text that starts a reader packet
    QString StringFimLeitor;     // text that ends it
    int BitsSegundosLeitor = 0;
    int BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
    int EnviarFeedBackLeitorSerial = 0;
    int FormaEnvioPeso = 0;
    int PosicaoInicioIndicadorPesagem = 0;
    int TamanhoIndicadorPesagem = 0;

    int AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    int BitsSegundosLeitor2 = 0;
    int BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
    int EnviarFeedBackLeitorSerial2 = 0;

    QString PortaComunicacaoLeitorPH;  // pH meter port
    QString TipoLeitorPH;
    int BitsSegundosLeitorPH = 0;
    int BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
    int TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    int TamanhoMedicaoPH = 0;
    int PosicaoInicioMedicaoPH = 0;
    int NumeroDecimaisMedicaoPH = 0;

    bool UsaSpoolImpressaoEtiqueta = false;
    int TerminalSemPortaSerial = 0;  // non-zero: the station has no serial port
    int utilizaRFID = 0;

    // Classification equipment.
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    int EquipClasBitsSegundos = 0;
    int EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum;
    TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;
    qint16 PosicaoInicialToucinho = 0;
    qint16 TamanhoToucinho = 0;
    qint16 PosicaoInicialLombo = 0;
    qint16 TamanhoLombo = 0;
    qint16 PosicaoCarneMagra = 0;
    qint16 TamanhoCarneMagra = 0;

    qint16 ComandoLeituraPrix = 0;
    qint16 protocoloBalancaPrix = 0;  // 1 = every parsed weight counts as stable
    qint16 trocarProdBalancaZerada = 0;
    qint16 protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao;  // 'S' = serial port, 'I' = TCP/IP
    QString balancaIP;
    qint16 balancaIpPorta = 0;
    qint16 terminalDIF = 0;
    qint16 detectar_porta_serial = 0;  // 1 = search the scale on the COM ports
    engine::Variant id_parametro_balanca_item = engine::Variant(0);
    engine::Variant id_parametro_balanca = engine::Variant(0);
};

// Builds the statement that loads the parameters of a station (parameters NOME_ESTACAO,
// CODIGO_EMPRESA, ITEM_BALANCA; item 0 = the station's default item) into the query.
void MontarConsultaParametrizacao(engine::Query& consulta);

// Opens the station's parameters for its default scale item (the console's
// Q_ParametrosProducao, read for PORTA_IMPRESSORA_1). Database errors propagate.
void AbrirParametrosProducao(engine::Query& Q_ParametrosProducao, qint64 codigoEmpresa,
                             const QString& nomeEstacao);

// The parameters of a station for a company and scale item (0 = the station's default
// item). A station without a parameter row gives a record with Parametrizado false.
// Database errors propagate.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(qint64 codigoEmpresa,
                                                           const QString& nomeEstacao,
                                                           qint64 itemBalanca);

}  // namespace devices
