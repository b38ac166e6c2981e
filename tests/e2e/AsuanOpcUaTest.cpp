// An Asuan line whose PLC is an OPC UA server: the whole production cycle behind "Iniciar"
// through our OPC library's OPC UA backend and its Node.js bridge, against the PLC simulator
// served over OPC UA. With security None each scenario also runs on the line protocol, so
// the plant sees the same rows, labels and set-up outcome on both; signed and encrypted with
// a user name, a line runs, and a wrong password or an unknown server stops it at "Iniciar".

#include "PlcOpcUaSimulado.h"
#include "console/CatalogoErros.h"
#include "labels/OuvinteTcp.h"
#include "opc/SegurancaOpcUaTeste.h"
#include "reading/AsuanFixture.h"
#include "reading/CicloCompletoFixture.h"
#include "reading/Persistencia.h"

namespace {

using erpdb::teste::valor;

enum class Backend { LinhaPlc, OpcUa };

std::string nomeBackend(Backend backend) {
    return backend == Backend::OpcUa ? "OpcUa" : "LinhaPlc";
}

void PrintTo(Backend backend, std::ostream* saida) {
    *saida << nomeBackend(backend);
}

class AsuanPorBackend : public CicloCompleto<AsuanTest>,
                        public testing::WithParamInterface<Backend> {
protected:
    ~AsuanPorBackend() override {
        // The station lets the server go before the server goes.
        modelo.reset();
        servidorOpcUa.reset();
    }

    // On OPC UA, the simulator's OPC UA face in front of it, where the station looks; set the
    // simulator's missing tags before, since the face offers the tags it has then.
    void servirPlc() {
        if (GetParam() != Backend::OpcUa) {
            return;
        }
        const QByteArray endereco = qgetenv("STATION_PLC_ADDRESS");
        const uint16_t portaPlc = endereco.mid(endereco.lastIndexOf(':') + 1).toUShort();
        std::string erro;
        servidorOpcUa =
            opc::PlcOpcUaSimulado::iniciar(portaPlc, opc::SimuladorPlc::Opcoes{}, 0, &erro);
        ASSERT_NE(servidorOpcUa, nullptr) << erro;
        qputenv("STATION_PLC_ADDRESS", QByteArray::fromStdString(servidorOpcUa->endpoint()));
    }

    std::unique_ptr<opc::PlcOpcUaSimulado> servidorOpcUa;
};

// Product 100102 weighs at least 20 kg; pieces 00 is no box.
TEST_P(AsuanPorBackend, BoxesAreStoredAndLabelledAndAnErrorBoxIsRecorded) {
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(60)));
    plc.enfileirar("0001001020003000001R1012%22480g");
    plc.enfileirar("0001001020003000002R1000%22480g");
    plc.enfileirar("0001001020003000003R1012%22480g");
    ASSERT_TRUE(plc.esperarConsumidos(3, std::chrono::seconds(90)));
    ASSERT_TRUE(aguardar([&] { return !eventos(3000003).empty(); }, 60000));

    for (const double preEtiqueta : {3000001.0, 3000003.0}) {
        const auto linhas = eventos(preEtiqueta);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada "
                                       "WHERE id_lote_entrada = :id"),
                        {{"id", linhas[0].second}})
                      .toInteger(),
                  1);
    }
    const auto erro = eventos(3000002);
    ASSERT_EQ(erro.size(), 1u);
    EXPECT_EQ(erro[0].first, console::ERROR_0010());
    EXPECT_EQ(erro[0].second, 0);
    EXPECT_TRUE(impressora.esperar(2));
    EXPECT_EQ(mensagens(), (QStringList{reading::kGeradoLoteEntrada(), console::ERROR_0010(),
                                        reading::kGeradoLoteEntrada()}));
}

// A run of failed reads of the identifier is one ERROR_9996 row; the next box is stored.
TEST_P(AsuanPorBackend, ARunOfReadFailuresIsOneRowAndTheLineGoesOn) {
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(60)));
    opc::SimuladorPlc::Falhas leiturasComErro;
    leiturasComErro.leiturasIdentificadorComErro = 3;
    plc.definirFalhas(leiturasComErro);
    ASSERT_TRUE(aguardar([&] { return mensagens().count(console::ERROR_9996()) == 1; }, 60000));
    plc.enfileirar("0001001020003000001R1012%22480g");
    ASSERT_TRUE(aguardar([&] { return !eventos(3000001).empty(); }, 60000));
    EXPECT_EQ(mensagens(), (QStringList{console::ERROR_9996(), reading::kGeradoLoteEntrada()}));
    EXPECT_TRUE(impressora.esperar(1));
}

// The identifier's tag is missing: its set-up row, and the line stops before any box.
TEST_P(AsuanPorBackend, AMissingTagIsTheSetUpRowAndNoBoxIsTaken) {
    opc::SimuladorPlc::Falhas semIdentificador;
    semIdentificador.tagsAusentes = {"CB1_Identificador"};
    plc.definirFalhas(semIdentificador);
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    iniciar(kLinhaAsuan);
    plc.enfileirar("0001001020003000001R1012%22480g");
    ASSERT_TRUE(aguardar([this] { return parado(); }, 60000));
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_9996()});
    EXPECT_TRUE(plc.eventosConsumidos().empty());
    EXPECT_TRUE(eventos(3000001).empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, AsuanPorBackend,
                         testing::Values(Backend::LinhaPlc, Backend::OpcUa),
                         [](const testing::TestParamInfo<Backend>& parametro) {
                             return nomeBackend(parametro.param);
                         });

// The PLC's face signed and encrypted, taking only the user the station's settings name.
class AsuanOpcUaSeguro : public CicloCompleto<AsuanTest> {
protected:
    ~AsuanOpcUaSeguro() override {
        modelo.reset();
        servidorOpcUa.reset();
    }

    void servirPlc() {
        const QByteArray endereco = qgetenv("STATION_PLC_ADDRESS");
        const uint16_t portaPlc = endereco.mid(endereco.lastIndexOf(':') + 1).toUShort();
        std::string erro;
        servidorOpcUa = opc::PlcOpcUaSimulado::iniciar(portaPlc, opc::SimuladorPlc::Opcoes{}, 0,
                                                       &erro, opc_teste::servidorSeguro(pasta));
        ASSERT_NE(servidorOpcUa, nullptr) << erro;
        qputenv("STATION_PLC_ADDRESS", QByteArray::fromStdString(servidorOpcUa->endpoint()));
    }
    std::string certificadoServidor() const {
        return opc::PlcOpcUaSimulado::certificadoServidor(
            pasta.filePath(QStringLiteral("pki-plc")).toStdString());
    }
    bool advertiuServidor() const {
        return operador.linhas().contains(host::kTituloAdvertencia() + QStringLiteral(": ") +
                                          console::ERROR_9995());
    }
    // The line stopped at its set-up, as when its PLC cannot be reached: the server's
    // warning, only set-up rows, and no box taken.
    void paradoSemCaixas() {
        ASSERT_TRUE(aguardar([this] { return parado(); }, 60000));
        EXPECT_TRUE(advertiuServidor()) << operador.linhas().join(QLatin1Char('|')).toStdString();
        const QStringList linhas = mensagens();
        EXPECT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.count(console::ERROR_9996()), linhas.size())
            << linhas.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(plc.eventosConsumidos().empty());
    }

    QTemporaryDir pasta;
    opc_teste::AjustesSeguros ajustes;
    std::unique_ptr<opc::PlcOpcUaSimulado> servidorOpcUa;
};

TEST_F(AsuanOpcUaSeguro, ASignedAndEncryptedLineWithAUserStoresItsBoxes) {
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    ajustes.confiarEm(certificadoServidor());
    opc_teste::LogCapturado log;
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(90)));
    plc.enfileirar("0001001020003000001R1012%22480g");
    plc.enfileirar("0001001020003000002R1000%22480g");
    ASSERT_TRUE(plc.esperarConsumidos(2, std::chrono::seconds(90)));
    ASSERT_TRUE(aguardar([&] { return !eventos(3000002).empty(); }, 60000));
    const auto guardada = eventos(3000001);
    ASSERT_EQ(guardada.size(), 1u);
    EXPECT_EQ(guardada[0].first, reading::kGeradoLoteEntrada());
    EXPECT_GT(guardada[0].second, 0);
    EXPECT_EQ(eventos(3000002),
              (std::vector<std::pair<QString, double>>{{console::ERROR_0010(), 0}}));
    EXPECT_TRUE(impressora.esperar(1));
    EXPECT_FALSE(log.texto().contains(QLatin1String(opc_teste::kSenha)));
}

TEST_F(AsuanOpcUaSeguro, AWrongPasswordStopsTheLineBeforeAnyBox) {
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    ajustes.confiarEm(certificadoServidor());
    opc_teste::escreverArquivo(ajustes.arquivoSenha(), "senha errada 42\n", 0600);
    opc_teste::LogCapturado log;
    plc.enfileirar("0001001020003000001R1012%22480g");
    iniciar(kLinhaAsuan);
    ASSERT_NO_FATAL_FAILURE(paradoSemCaixas());
    EXPECT_TRUE(eventos(3000001).empty());
    EXPECT_TRUE(log.texto().contains(
        QStringLiteral("refused the session of the user operador: BadUserAccessDenied")))
        << log.texto().toStdString();
    EXPECT_FALSE(log.texto().contains(QLatin1String("senha errada")));
}

// No trust on first use: the line stops, the log names the file the server's certificate
// was put in; once that file is in the trusted folder the line runs.
TEST_F(AsuanOpcUaSeguro, AnUnknownServerStopsTheLineUntilItsCertificateIsTrusted) {
    ASSERT_NO_FATAL_FAILURE(servirPlc());
    opc_teste::LogCapturado log;
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_NO_FATAL_FAILURE(paradoSemCaixas());
    const QString rejeitado = opc_teste::arquivoRejeitado(log.texto());
    ASSERT_TRUE(rejeitado.startsWith(ajustes.pki() + QStringLiteral("/rejected/")))
        << log.texto().toStdString();
    ASSERT_TRUE(QFile::rename(
        rejeitado, ajustes.confiaveis() + QLatin1Char('/') + QFileInfo(rejeitado).fileName()));

    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(90)));
    plc.enfileirar("0001001020003000001R1012%22480g");
    ASSERT_TRUE(aguardar([&] { return !eventos(3000001).empty(); }, 90000));
    EXPECT_EQ(eventos(3000001)[0].first, reading::kGeradoLoteEntrada());
    EXPECT_TRUE(impressora.esperar(1));
}

}  // namespace
