// An Asuan line whose PLC is an OPC UA server: the whole production cycle behind "Iniciar"
// through our OPC library's OPC UA backend and its Node.js bridge, against the PLC simulator
// served over OPC UA. Each scenario runs on the line protocol, on OPC UA with security None
// and on OPC UA signed and encrypted with a user name, so the plant sees the same rows,
// labels and set-up outcome on all three; a wrong password or an unknown server stops the
// line at "Iniciar".

#include "PlcOpcUaSimulado.h"
#include "console/CatalogoErros.h"
#include "labels/OuvinteTcp.h"
#include "opc/SegurancaOpcUaTeste.h"
#include "reading/AsuanFixture.h"
#include "reading/CicloCompletoFixture.h"
#include "reading/Persistencia.h"

#include <optional>

namespace {

using erpdb::teste::valor;

enum class Backend { LinhaPlc, OpcUa, OpcUaSeguro };

std::string nomeBackend(Backend backend) {
    switch (backend) {
        case Backend::LinhaPlc:
            return "LinhaPlc";
        case Backend::OpcUa:
            return "OpcUa";
        case Backend::OpcUaSeguro:
            return "OpcUaSeguro";
    }
    return {};
}

void PrintTo(Backend backend, std::ostream* saida) {
    *saida << nomeBackend(backend);
}

// An Asuan line whose PLC can be the simulator's OPC UA face.
class AsuanOpcUa : public CicloCompleto<AsuanTest> {
protected:
    ~AsuanOpcUa() override {
        // The station lets the server go before the server goes.
        producao.reset();
        servidorOpcUa.reset();
    }

    // The simulator's OPC UA face in front of it, where the station looks, served with
    // `seguranca`; set the simulator's missing tags before, since the face offers the tags it
    // has then.
    void servirPlcOpcUa(const opc::SegurancaServidorOpcUa& seguranca) {
        const QByteArray endereco = qgetenv("STATION_PLC_ADDRESS");
        const uint16_t portaPlc = endereco.mid(endereco.lastIndexOf(':') + 1).toUShort();
        std::string erro;
        servidorOpcUa = opc::PlcOpcUaSimulado::iniciar(portaPlc, opc::SimuladorPlc::Opcoes{}, 0,
                                                       &erro, seguranca);
        ASSERT_NE(servidorOpcUa, nullptr) << erro;
        qputenv("STATION_PLC_ADDRESS", QByteArray::fromStdString(servidorOpcUa->endpoint()));
    }

    // The face signed and encrypted, taking only the user of the station's settings, which
    // trusts the face's certificate when `confiar`.
    void servirPlcSeguro(bool confiar) {
        ajustes.emplace();
        ASSERT_NO_FATAL_FAILURE(servirPlcOpcUa(opc_teste::servidorSeguro(pasta)));
        if (confiar) {
            ajustes->confiarEm(opc::PlcOpcUaSimulado::certificadoServidor(
                pasta.filePath(QStringLiteral("pki-plc")).toStdString()));
        }
    }

    QTemporaryDir pasta;
    std::optional<opc_teste::AjustesSeguros> ajustes;
    std::unique_ptr<opc::PlcOpcUaSimulado> servidorOpcUa;
};

class AsuanPorBackend : public AsuanOpcUa, public testing::WithParamInterface<Backend> {
protected:
    void servirPlc() {
        switch (GetParam()) {
            case Backend::LinhaPlc:
                return;
            case Backend::OpcUa:
                return servirPlcOpcUa({});
            case Backend::OpcUaSeguro:
                return servirPlcSeguro(true);
        }
    }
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
                         testing::Values(Backend::LinhaPlc, Backend::OpcUa, Backend::OpcUaSeguro),
                         [](const testing::TestParamInfo<Backend>& parametro) {
                             return nomeBackend(parametro.param);
                         });

// A line whose signed and encrypted PLC refuses the station, or the station the PLC.
class AsuanOpcUaSeguro : public AsuanOpcUa {
protected:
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
};

TEST_F(AsuanOpcUaSeguro, AWrongPasswordStopsTheLineBeforeAnyBox) {
    ASSERT_NO_FATAL_FAILURE(servirPlcSeguro(true));
    opc_teste::escreverArquivo(ajustes->arquivoSenha(), "senha errada 42\n", 0600);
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
    ASSERT_NO_FATAL_FAILURE(servirPlcSeguro(false));
    opc_teste::LogCapturado log;
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_NO_FATAL_FAILURE(paradoSemCaixas());
    const QString rejeitado = opc_teste::arquivoRejeitado(log.texto());
    ASSERT_TRUE(rejeitado.startsWith(ajustes->pki() + QStringLiteral("/rejected/")))
        << log.texto().toStdString();
    ASSERT_TRUE(QFile::rename(
        rejeitado, ajustes->confiaveis() + QLatin1Char('/') + QFileInfo(rejeitado).fileName()));

    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(90)));
    plc.enfileirar("0001001020003000001R1012%22480g");
    ASSERT_TRUE(aguardar([&] { return !eventos(3000001).empty(); }, 90000));
    EXPECT_EQ(eventos(3000001)[0].first, reading::kGeradoLoteEntrada());
    EXPECT_TRUE(impressora.esperar(1));
}

}  // namespace
