// An Asuan line whose PLC is an OPC UA server: the whole production cycle behind "Iniciar"
// through our OPC library's OPC UA backend and its Node.js bridge, against the PLC simulator
// served over OPC UA (security None). Each scenario also runs on the line protocol, so the
// plant sees the same rows, labels and set-up outcome on both.

#include "PlcOpcUaSimulado.h"
#include "console/CatalogoErros.h"
#include "labels/OuvinteTcp.h"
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
        producao.reset();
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

}  // namespace
