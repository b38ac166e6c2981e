/*
 * Tests the search for the scale's serial port. Each case builds pseudo-terminals or absent ports
 * in the test port map, loads station EST01's parameters (configured port COM3) and configures the
 * port before DetectarPortaBalanca runs. A scale found on another port is opened there and stored
 * on item 100 only. A scale on its own port, or detection switched off, stores nothing. A scale
 * found nowhere gives one operator warning, and the port stays as configured.
 * GravarPortaSerialBalanca is also tested on its own.
 */
#include "BancoFixture.h"
#include "PortasFixture.h"

#include "engine/Errors.h"
#include "support/QtPrinters.h"

using devices::TParametrizacaoPeriferico;
using devices::TPortaSerial;

namespace {

// A single scale reading. Tests queue it on a pseudo-terminal, and one compares it with what
// LerPortaSerial returns later.
const QByteArray kLeituraDaBalanca = "S 0012345\r\n";

// The station of BancoFixture, whose default scale item 100 is configured on COM3 with
// port detection on, and the station's ports behind the test port map.
class DeteccaoFixture : public BancoFixture, public AmbientePortas {
protected:
    // The scale port configured from the station's parameters and then searched.
    void configurarEDetectar(TPortaSerial& porta) {
        m_parametro = devices::CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 0);
        // The fixture stores "com3" in lower case, so this also checks that loading gives the name
        // in upper case.
        ASSERT_EQ(m_parametro.PortaComunicacao, QStringLiteral("COM3"));
        ASSERT_EQ(m_parametro.detectar_porta_serial, 1);
        // The port has to be configured before detection, because detection starts from the port
        // as configured.
        ASSERT_TRUE(devices::ConfigurarPortaBalanca(&porta, m_parametro));
        devices::DetectarPortaBalanca(m_parametro, porta);
    }
    TParametrizacaoPeriferico m_parametro;
};

TEST_F(DeteccaoFixture, BalancaEmOutraPortaEEncontradaEGravada) {
    // COM1 to COM4 exist but stay silent, so COM5 is the only port that answers like a scale.
    for (int numero = 1; numero <= 4; ++numero) {
        m_mapa.terminal(QStringLiteral("COM") + QString::number(numero));
    }
    PseudoTerminal& balanca = m_mapa.terminal(QStringLiteral("COM5"));
    balanca.enviar(kLeituraDaBalanca);

    TPortaSerial porta;
    configurarEDetectar(porta);

    EXPECT_EQ(portaDoItem(100), QStringLiteral("COM5"));
    // Item 101 is not the default item, so it keeps its own port.
    EXPECT_EQ(portaDoItem(101), QStringLiteral("com9"));
    EXPECT_TRUE(porta.conectada());
    EXPECT_EQ(porta.porta(), QStringLiteral("COM5"));
    // A successful search leaves no message for the operator.
    EXPECT_TRUE(m_operador->mensagens().empty());

    // The port keeps reading the scale where it was found.
    balanca.enviar(kLeituraDaBalanca);
    // The found port stays open, and a new reading arrives on it whole.
    EXPECT_EQ(devices::LerPortaSerial(porta, porta.porta()),
              QString::fromLatin1(kLeituraDaBalanca));
    // The next start loads the found port.
    EXPECT_EQ(
        devices::CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 0).PortaComunicacao,
        QStringLiteral("COM5"));
}

// COM2 is already held open by the reader's port, with a code waiting. Detection must end on COM5
// and leave that code unread.
TEST_F(DeteccaoFixture, PortaDoLeitorAbertaNaoEConfundidaComABalanca) {
    m_mapa.terminal(QStringLiteral("COM1"));
    PseudoTerminal& leitor = m_mapa.terminal(QStringLiteral("COM2"));
    m_mapa.terminal(QStringLiteral("COM3"));
    m_mapa.terminal(QStringLiteral("COM4"));
    m_mapa.terminal(QStringLiteral("COM5")).enviar(kLeituraDaBalanca);

    TPortaSerial portaLeitor;
    portaLeitor.setPorta(QStringLiteral("COM2"));
    ASSERT_TRUE(portaLeitor.abrir());
    leitor.enviar("0001234567\r");

    TPortaSerial porta;
    configurarEDetectar(porta);
    EXPECT_EQ(porta.porta(), QStringLiteral("COM5"));
    EXPECT_EQ(portaDoItem(100), QStringLiteral("COM5"));
    // The reader's code is still there for the reader.
    EXPECT_EQ(portaLeitor.lerDireto(1024, 1000), QByteArray("0001234567\r"));
}

TEST_F(DeteccaoFixture, BalancaNaPropriaPortaNadaEGravado) {
    m_mapa.terminal(QStringLiteral("COM5")).enviar(kLeituraDaBalanca);
    PseudoTerminal& balanca = m_mapa.terminal(QStringLiteral("COM3"));

    TPortaSerial porta;
    m_parametro = devices::CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 0);
    ASSERT_TRUE(devices::ConfigurarPortaBalanca(&porta, m_parametro));
    // The scale answers once the port is open (opening drops what was waiting).
    balanca.enviar(kLeituraDaBalanca);
    devices::DetectarPortaBalanca(m_parametro, porta);

    EXPECT_EQ(porta.porta(), QStringLiteral("COM3"));
    EXPECT_TRUE(porta.conectada());
    // The fixture gave item 100 no port, so an empty value shows that nothing was written.
    EXPECT_EQ(portaDoItem(100), QString());
    EXPECT_TRUE(m_operador->mensagens().empty());
}

TEST_F(DeteccaoFixture, BalancaNaoLocalizadaAvisaEDeixaAPortaComoEstava) {
    // Every port from COM1 to COM20 is marked absent. The next line then makes COM3 a silent
    // terminal, so the configured port can still be opened but no port answers.
    for (int numero = 1; numero <= 20; ++numero) {
        m_mapa.ausente(QStringLiteral("COM") + QString::number(numero));
    }
    m_mapa.terminal(QStringLiteral("COM3"));  // the configured port, silent

    TPortaSerial porta;
    configurarEDetectar(porta);

    const auto mensagens = m_operador->mensagens();
    // Exactly one warning, not one for each port tried.
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].texto,
              QString::fromUtf8("Atenção! Balança não localizada! Verifique se a Balança está "
                                "ligada e conectada na Estação de Trabalho!!"));
    EXPECT_EQ(porta.porta(), QStringLiteral("COM3"));
    EXPECT_TRUE(porta.conectada());
    EXPECT_EQ(portaDoItem(100), QString());
}

TEST_F(DeteccaoFixture, SemDeteccaoNadaELido) {
    m_mapa.terminal(QStringLiteral("COM3"));
    PseudoTerminal& outra = m_mapa.terminal(QStringLiteral("COM5"));
    outra.enviar(kLeituraDaBalanca);
    // Switches detection off for every item of the station, while COM5 still has a reading
    // waiting.
    executar(u"UPDATE orvex_pcp.parametro_balanca_item SET detectar_porta_serial = 0");

    TPortaSerial porta;
    m_parametro = devices::CarregarParametrizacaoPeriferico(1, QStringLiteral("EST01"), 0);
    ASSERT_TRUE(devices::ConfigurarPortaBalanca(&porta, m_parametro));
    devices::DetectarPortaBalanca(m_parametro, porta);
    EXPECT_EQ(porta.porta(), QStringLiteral("COM3"));
    EXPECT_EQ(portaDoItem(100), QString());
}

TEST_F(DeteccaoFixture, GravarPortaSerialBalanca) {
    TParametrizacaoPeriferico parametro;
    parametro.id_parametro_balanca_item = engine::Variant(qint64(101));
    // A name made only of blanks is ignored, and the stored port is kept.
    devices::GravarPortaSerialBalanca(parametro, QStringLiteral("   "));
    EXPECT_EQ(portaDoItem(101), QStringLiteral("com9"));
    devices::GravarPortaSerialBalanca(parametro, QStringLiteral("COM12"));
    EXPECT_EQ(portaDoItem(101), QStringLiteral("COM12"));

    // A port that cannot be stored is an error for the caller, not a silent success.
    parametro.id_parametro_balanca_item = engine::Variant(qint64(999));
    EXPECT_THROW(devices::GravarPortaSerialBalanca(parametro, QStringLiteral("COM2")),
                 engine::DatabaseError);
}

}  // namespace
