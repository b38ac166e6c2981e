/*
 * Tests planejar, which turns a line type, a scenario, the pending boxes, the special boxes and a
 * maximum count into a list of sends. Each Envio carries the box, the message bytes, a case name
 * that is empty for a good box, the scale mode, the PLC fault, and flags for a dropped connection
 * or a printer out of service. Most tests run over every line type in kTipos and compare the error
 * plan against the good plan for the same boxes. cenarioDoTexto maps the command-line names to
 * scenarios.
 */
#include "peers/Cenario.h"

#include <gtest/gtest.h>

namespace linesim {
namespace {

// Pending boxes numbered from 1000001, with alphanumeric ids A000001 onward; for example, i = 3
// gives 1000003 and "A000003". All of them use product 100101, 12 pieces and 12.48 kg.
std::vector<Caixa> pendentes(int quantidade) {
    std::vector<Caixa> caixas;
    for (int i = 1; i <= quantidade; ++i) {
        caixas.push_back(Caixa{1000000 + i, QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')),
                               QStringLiteral("100101"), 12, 12.48});
    }
    return caixas;
}

// A box outside the pending range, passed as the first special box; the ERROR_0005 case sends its
// id.
const Caixa kProduzida{1000101, QStringLiteral("A000101"), QStringLiteral("100101"), 12, 12.48};

const TipoLinha kTipos[] = {TipoLinha::Aplipack, TipoLinha::Torfresma, TipoLinha::Plc,
                            TipoLinha::LeitorBalancaSerial, TipoLinha::LeitorBalancaIp};

TEST(Cenario, NomesDaLinhaDeComando) {
    EXPECT_EQ(cenarioDoTexto(QStringLiteral("good")), Cenario::Bom);
    EXPECT_EQ(cenarioDoTexto(QStringLiteral("errors")), Cenario::Erros);
    EXPECT_EQ(cenarioDoTexto(QStringLiteral("mixed")), Cenario::Misto);
    // Matching is case-sensitive, and an unknown or empty name yields no scenario.
    EXPECT_FALSE(cenarioDoTexto(QStringLiteral("Good")));
    EXPECT_FALSE(cenarioDoTexto(QString()));
}

TEST(Cenario, CaixasBoasUsamCadaPendenteUmaVezEAcabamComElas) {
    for (TipoLinha tipo : kTipos) {
        // The good scenario sends one box per pending box, in their order, with no case and
        // nothing played at the peripherals.
        const std::vector<Envio> envios = planejar(tipo, Cenario::Bom, pendentes(3), {}, 10);
        ASSERT_EQ(envios.size(), 3u);
        for (std::size_t i = 0; i < envios.size(); ++i) {
            EXPECT_TRUE(envios[i].caso.isEmpty());
            EXPECT_EQ(envios[i].caixa.idPreEtiqueta, 1000001 + qint64(i));
            EXPECT_EQ(envios[i].modoBalanca, ModoBalanca::Normal);
            EXPECT_FALSE(envios[i].desconectar);
        }
        // The count is a ceiling: 3 pending boxes with a maximum of 2 give 2 sends.
        EXPECT_EQ(planejar(tipo, Cenario::Bom, pendentes(3), {}, 2).size(), 2u);
        // Without pending boxes, even the error scenario plans nothing.
        EXPECT_TRUE(planejar(tipo, Cenario::Erros, {}, {}, 5).empty());
    }
}

TEST(Cenario, MistoAlternaBoasEErrosSemGastarAPendenteDoErro) {
    const std::vector<Envio> envios =
        planejar(TipoLinha::Torfresma, Cenario::Misto, pendentes(3), {}, 10);
    // Three good sends with two errors between them make 5; the good sends are at the even
    // indices.
    ASSERT_EQ(envios.size(), 5u);
    // The error after box 1000001 carries 1000002, and the next good send carries 1000002 again:
    // an error that is not stored leaves its box pending.
    const qint64 esperadas[] = {1000001, 1000002, 1000002, 1000003, 1000003};
    for (std::size_t i = 0; i < envios.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(envios[i].caso.isEmpty(), i % 2 == 0);
        // An unknown-box case sends some other id, so its box is not checked.
        if (!envios[i].caso.contains(QStringLiteral("desconhecida"))) {
            EXPECT_EQ(envios[i].caixa.idPreEtiqueta, esperadas[i]);
        }
    }
}

// Every case differs from the good box it was made from, unless it is played at the
// connection or the scale; and a conveyor never sends the same message twice in a row (the
// station ignores a repeated one).
TEST(Cenario, ErrosMudamAMensagemENuncaRepetemASeguida) {
    for (TipoLinha tipo : kTipos) {
        SCOPED_TRACE(int(tipo));
        const std::vector<Caixa> caixas = pendentes(40);
        const std::vector<Envio> boas = planejar(tipo, Cenario::Bom, caixas, {}, 40);
        const std::vector<Envio> erros =
            planejar(tipo, Cenario::Erros, caixas, CaixasEspeciais{kProduzida, std::nullopt}, 40);
        ASSERT_EQ(erros.size(), 40u);
        for (std::size_t i = 0; i < erros.size(); ++i) {
            SCOPED_TRACE(erros[i].caso.toStdString());
            EXPECT_FALSE(erros[i].caso.isEmpty());
            // These flags mean the case is played at the connection, the printer, the scale or the
            // PLC, so the message itself can stay as a good one.
            const bool soNaPeriferia = erros[i].desconectar || erros[i].impressoraFora ||
                                       erros[i].modoBalanca != ModoBalanca::Normal ||
                                       erros[i].falhaPlc != FalhaPlc::Nenhuma;
            const bool igualABoa = std::any_of(boas.begin(), boas.end(), [&](const Envio& boa) {
                return boa.mensagem == erros[i].mensagem;
            });
            // The check works both ways: a message-level case must differ from every good message,
            // and a peripheral case must equal one of them.
            EXPECT_EQ(igualABoa, soNaPeriferia);
            // The no-repeat rule is held only for the two conveyors.
            if (i > 0 && (tipo == TipoLinha::Aplipack || tipo == TipoLinha::Torfresma)) {
                EXPECT_NE(erros[i].mensagem, erros[i - 1].mensagem);
            }
        }
    }
}

// A case the station can store (the connection dropped, the printer down, the PLC erring in
// the handshake) uses its box up; the others leave it for the next good box.
TEST(Cenario, SoOsCasosQueAEstacaoGuardaGastamACaixa) {
    for (TipoLinha tipo : kTipos) {
        const std::vector<Envio> envios = planejar(tipo, Cenario::Erros, pendentes(30), {}, 30);
        qint64 esperada = 1000001;
        for (const Envio& envio : envios) {
            SCOPED_TRACE(envio.caso.toStdString());
            if (!envio.caso.contains(QStringLiteral("desconhecida"))) {
                EXPECT_EQ(envio.caixa.idPreEtiqueta, esperada);
            }
            // The expected id advances only after a case the station stores; any other case is
            // followed by a send with the same box.
            if (envio.desconectar || envio.impressoraFora || envio.falhaPlc != FalhaPlc::Nenhuma) {
                ++esperada;
            }
        }
    }
}

TEST(Cenario, CasosSemPreEtiquetaNoBancoFicamDeFora) {
    const auto nomes = [](const CaixasEspeciais& especiais) {
        QStringList casos;
        for (const Envio& envio :
             planejar(TipoLinha::Aplipack, Cenario::Erros, pendentes(2), especiais, 12)) {
            casos << envio.caso;
        }
        return casos.join(QLatin1Char('\n'));
    };
    const QString semEspeciais = nomes({});
    // Without special boxes, the cases that need a pre-label known to the database are left out of
    // the plan.
    EXPECT_FALSE(semEspeciais.contains(QStringLiteral("ERROR_0005")));
    EXPECT_FALSE(semEspeciais.contains(QStringLiteral("ERROR_0014")));

    Caixa inativa = kProduzida;
    // The inactive special box is the produced box with a different alphanumeric id, so the two
    // cases can be told apart by mid(2, 7), the id's position in the conveyor message.
    inativa.idAlfa = QStringLiteral("F000001");
    const std::vector<Envio> comEspeciais =
        planejar(TipoLinha::Aplipack, Cenario::Erros, pendentes(2),
                 CaixasEspeciais{kProduzida, inativa}, 12);
    const auto envioDoCaso = [&](const char* codigo) {
        return *std::find_if(comEspeciais.begin(), comEspeciais.end(), [&](const Envio& envio) {
            return envio.caso.contains(QLatin1String(codigo));
        });
    };
    EXPECT_EQ(envioDoCaso("ERROR_0005").mensagem.mid(2, 7), "A000101");
    EXPECT_EQ(envioDoCaso("ERROR_0014").mensagem.mid(2, 7), "F000001");
}

// The byte-level cases land where the station reads.
TEST(Cenario, CasosNasPosicoesDaMensagem) {
    const auto envioDoCaso = [](TipoLinha tipo, const char* trecho) {
        // Returns the first send whose case name contains the fragment; when none does, it throws
        // with the fragment as the message, so the test fails instead of comparing a default send.
        for (const Envio& envio : planejar(tipo, Cenario::Erros, pendentes(5), {}, 30)) {
            if (envio.caso.contains(QString::fromUtf8(trecho))) {
                return envio;
            }
        }
        throw std::runtime_error(trecho);
    };
    struct CasoBytes {
        TipoLinha tipo;
        const char* trecho;
        QByteArray mensagem;
    };
    // Each expected message is the good one for box 1000001 with one field changed. For example,
    // Aplipack "peças 41" puts 041 where the pieces go, Torfresma "zerada" zeroes the 10-digit id,
    // and the serial reader's 24- and 26-character cases drop the '%' or add a digit to the
    // 25-character code.
    const CasoBytes casos[] = {
        {TipoLinha::Aplipack, "0000000", "010000000 100101012 12.48"},
        {TipoLinha::Aplipack, "não é número", "01A000001 100101012 1x.48"},
        {TipoLinha::Aplipack, "peças 41", "01A000001 100101041 12.48"},
        {TipoLinha::Torfresma, "zerada", "0001001010000000000R1012%12480g"},
        {TipoLinha::Torfresma, "não é número", "0001001010001000001R1012%12x80g"},
        {TipoLinha::Torfresma, "desconexão", "0001001010001000001R1012%12480g"},
        {TipoLinha::Plc, "peças 00", "0001001010001000001R1000%12480g"},
        {TipoLinha::Plc, "identificador ilegível", "0001001010001000001R1012%12480g"},
        {TipoLinha::LeitorBalancaSerial, "24 caracteres", "0001001010001000001R1012"},
        {TipoLinha::LeitorBalancaSerial, "26 caracteres", "0001001010001000001R1012%0"},
        {TipoLinha::LeitorBalancaSerial, "zerada", "0001001010000000000R1012%"},
    };
    for (const CasoBytes& caso : casos) {
        SCOPED_TRACE(caso.trecho);
        EXPECT_EQ(envioDoCaso(caso.tipo, caso.trecho).mensagem, caso.mensagem);
    }
    // Scale-side cases leave the message alone and change only the scale mode.
    EXPECT_EQ(envioDoCaso(TipoLinha::LeitorBalancaSerial, "truncada").modoBalanca,
              ModoBalanca::Truncada);
    EXPECT_EQ(envioDoCaso(TipoLinha::LeitorBalancaIp, "início").modoBalanca,
              ModoBalanca::SemInicio);
    EXPECT_TRUE(envioDoCaso(TipoLinha::Aplipack, "caída").desconectar);
    // The PLC case names mapped to the fault played in the handshake; ERROR_0010 is a PLC case
    // with no fault at all.
    const std::pair<const char*, FalhaPlc> falhasPlc[] = {
        {"ERROR_9996", FalhaPlc::IdentificadorIlegivel},
        {"ERROR_9997", FalhaPlc::TagNaoInteira},
        {"lento", FalhaPlc::IdentificadorLento},
        {"ERROR_0010", FalhaPlc::Nenhuma},
    };
    for (const auto& [trecho, falha] : falhasPlc) {
        EXPECT_EQ(envioDoCaso(TipoLinha::Plc, trecho).falhaPlc, falha) << trecho;
    }
    // Every line type has the printer-out case, ERROR_9992.
    for (TipoLinha tipo : kTipos) {
        EXPECT_TRUE(envioDoCaso(tipo, "ERROR_9992").impressoraFora);
    }
}

}  // namespace
}  // namespace linesim
