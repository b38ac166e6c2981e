/*
 * Tests how a station's peripheral settings are loaded from the database and how the parity and
 * flow-control words of a record map to their enums. The fixture tests read rows for company 1 and
 * station EST01, whose items 100 and 101 differ in their PADRAO column and in their own values.
 * Each call to CarregarParametrizacaoPeriferico takes a company, a station and an item id, where 0
 * asks for the default item. The result merges the item's values over the station's. The last test
 * builds its own demo database instead of using the fixture.
 */
#include "BancoFixture.h"
#include "devices/ParametrizacaoPeriferico.h"

#include "host/BancoDados.h"
#include "support/QtPrinters.h"

using devices::CarregarParametrizacaoPeriferico;
using devices::TControleFluxo;
using devices::TParidadePeriferico;

namespace {

// Checks the word-to-enum tables in both directions of the edge cases: letter case, accents and
// words that are not in the table.
TEST(TParametrizacaoPeriferico, MapeamentoDeParidadeEControleDeFluxo) {
    // Case does not matter, but the accent does: "ímpar" and "ÍMPAR" give odd parity, while
    // unaccented "impar" falls with "ESPACO" and the empty string into space parity. In these
    // cases any word that is not recognised lands on ppEspaco.
    const std::pair<const char*, TParidadePeriferico> paridades[] = {
        {"NENHUM", TParidadePeriferico::ppNenhum}, {"par", TParidadePeriferico::ppPar},
        {"ímpar", TParidadePeriferico::ppImpar},   {"ÍMPAR", TParidadePeriferico::ppImpar},
        {"impar", TParidadePeriferico::ppEspaco},  {"Marca", TParidadePeriferico::ppMarca},
        {"ESPACO", TParidadePeriferico::ppEspaco}, {"", TParidadePeriferico::ppEspaco},
    };
    for (const auto& [texto, paridade] : paridades) {
        // Streaming the input text names the failing row, since the loop runs every entry through
        // one assertion.
        EXPECT_EQ(devices::ParidadeDoTexto(QString::fromUtf8(texto)), paridade) << texto;
    }
    // Only the hardware and software words select a control; "XON" and the empty string both read
    // as no flow control.
    const std::pair<const char*, TControleFluxo> controles[] = {
        {"nenhum", TControleFluxo::cfNenhum},     {"Hardware", TControleFluxo::cfHardware},
        {"SOFTWARE", TControleFluxo::cfSoftware}, {"XON", TControleFluxo::cfNenhum},
        {"", TControleFluxo::cfNenhum},
    };
    for (const auto& [texto, controle] : controles) {
        EXPECT_EQ(devices::ControleFluxoDoTexto(QString::fromUtf8(texto)), controle) << texto;
    }
}

// The three lookups miss for different reasons: another station, another company, and the right
// station in lower case. This shows the match is by company and by exact station text.
TEST_F(BancoFixture, EstacaoSemLinhaDeParametros) {
    for (const auto& [empresa, estacao] :
         {std::pair{1, "EST02"}, std::pair{2, "EST01"}, std::pair{1, "est01"}}) {
        // Item 0 asks for the default item, so a miss here is the station itself, not the item.
        const auto parametro = CarregarParametrizacaoPeriferico(empresa, QLatin1String(estacao), 0);
        // A record with no row keeps its defaults: both stabilisation flags at 1, an empty port
        // and zero ids.
        EXPECT_FALSE(parametro.Parametrizado);
        EXPECT_EQ(parametro.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(parametro.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_EQ(parametro.PortaComunicacao, QString());
        EXPECT_EQ(parametro.id_parametro_balanca_item.toInteger(), 0);
        EXPECT_EQ(parametro.id_parametro_balanca.toInteger(), 0);
    }
}

TEST_F(BancoFixture, ItemPadraoComValoresDaEstacao) {
    // Item 0 asks for the default item: 100 (PADRAO null), not 101 (PADRAO 0).
    const auto p = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 0);
    // ASSERT stops the test here, since every later field would only hold defaults if the row was
    // not found.
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toInteger(), 100);
    EXPECT_EQ(p.id_parametro_balanca.toInteger(), 10);

    // The item's own values win; the station's fill in, upper case where the record says.
    EXPECT_EQ(p.BitsSegundos, 19200);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_DOUBLE_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppImpar);
    EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfHardware);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.NumeroDecimais, 3);
    EXPECT_EQ(p.PosicoesInicioPeso, 2);
    EXPECT_EQ(p.TamanhoString, 7);
    EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 2);
    // The model's name and routine; the buffer length only from the item.
    EXPECT_EQ(p.Balanca, QStringLiteral("TOLEDO 9091"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.FormaEnvioPeso, 2);
    // Item 100 has no buffer length, and the station's value is not used for this field, so it
    // stays 0.
    EXPECT_EQ(p.TamanhoBuffer, 0);
    // The item's alone.
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(p.detectar_porta_serial, 1);
    EXPECT_EQ(p.protocoloBalancaPrix, 1);
    EXPECT_EQ(p.protocoloCapturaPeso, 1);
    // The station's alone.
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM1"));
    EXPECT_EQ(p.StringInicioLeitor, QStringLiteral("A"));
    EXPECT_EQ(p.StringFimLeitor, QStringLiteral("B"));
    EXPECT_EQ(p.BitsSegundosLeitor, 4800);
    EXPECT_EQ(p.ParidadeLeitor, TParidadePeriferico::ppNenhum);
    EXPECT_EQ(p.ControleFluxoLeitor, TControleFluxo::cfNenhum);
    EXPECT_EQ(p.portaImpressora1, QStringLiteral("/dev/usb/lp0"));
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
}

// Item 101 is asked for by id even though it is not the default item (its PADRAO is 0).
TEST_F(BancoFixture, ItemPedidoComSeusProprios) {
    const auto p = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 101);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toInteger(), 101);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9"));
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppEspaco);  // "impar" without the accent
    EXPECT_EQ(p.BitsSegundos, 9600);
    EXPECT_EQ(p.TamanhoBuffer, 17);
    EXPECT_EQ(p.NumeroDecimais, 2);
    // The item names no model, so the station's model text fills Balanca. The routine still comes
    // out as "G".
    EXPECT_EQ(p.Balanca, QStringLiteral("MODELO DA ESTACAO"));  // no model
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    // For an IP scale (balancaComunicacao "I") the address and TCP port come from the item.
    EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(p.balancaIpPorta, 4001);
    EXPECT_EQ(p.detectar_porta_serial, 0);

    // An item of another station is not found.
    EXPECT_FALSE(CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 999).Parametrizado);
}

// A station row with no items at all still counts as parametrised, with item id 0.
TEST_F(BancoFixture, EstacaoSemItens) {
    // Only the id, company, station and port columns are set, so every other field of the record
    // falls back to what an absent column gives.
    executar(
        u"INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
        u"estacao, porta) VALUES (11, 1, 'EST03', 'COM2')");
    const auto p = CarregarParametrizacaoPeriferico(1, QStringLiteral("EST03"), 0);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM2"));
    // The routine type is "G" here too, with no item and no model.
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(p.id_parametro_balanca_item.toInteger(), 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);  // a row without the column reads as 0
}

// AbrirParametrosProducao fills a caller-owned query with the station's production parameters
// rather than returning a record.
TEST_F(BancoFixture, ParametrosDeProducaoDoConsole) {
    engine::Query Q_ParametrosProducao(host::kBancoDados);
    devices::AbrirParametrosProducao(Q_ParametrosProducao, 1, QStringLiteral("EST01"));
    ASSERT_FALSE(Q_ParametrosProducao.Eof());
    EXPECT_EQ(Q_ParametrosProducao.RecordCount(), 1);
    EXPECT_EQ(Q_ParametrosProducao.FieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString(),
              QStringLiteral("/dev/usb/lp0"));
    EXPECT_TRUE(Q_ParametrosProducao.sql().first().contains(QStringLiteral("/*ROTINASBALANCA*/")));
}

// A plain TEST with its own demo database, so none of the fixture's rows apply. Station ESTACAO01
// has a serial item 1 (the default) and an IP item 2.
TEST(TParametrizacaoPeriferico, EstacaoDaPlantaDemo) {
    erpdb::teste::BancoTeste banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo);
    const auto serial = CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO01"), 0);
    ASSERT_TRUE(serial.Parametrizado);
    EXPECT_EQ(serial.id_parametro_balanca_item.toInteger(), 1);
    EXPECT_EQ(serial.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(serial.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(serial.PortaComunicacaoLeitor, QStringLiteral("COM2"));
    // The reader's end string is a lone carriage return.
    EXPECT_EQ(serial.StringFimLeitor, QStringLiteral("\r"));
    EXPECT_EQ(serial.portaImpressora1, QStringLiteral("127.0.0.1:9100"));

    // Asking for item 2 switches the scale to a socket at a local address, port 4001.
    const auto ip = CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO01"), 2);
    EXPECT_EQ(ip.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(ip.balancaIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ip.balancaIpPorta, 4001);
}

}  // namespace
