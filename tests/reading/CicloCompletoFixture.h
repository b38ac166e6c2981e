#pragma once

#include "LinhaFixture.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "reading/Persistencia.h"

#include <utility>
#include <vector>

// A line fixture running the whole production cycle behind "Iniciar" (order, lot, stock,
// label), without the label's pause, its printer pointed at a loopback port.
template <typename Linha>
class CicloCompleto : public Linha {
protected:
    CicloCompleto() {
        Linha::instalarFabrica(true);
        labels::TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }
    ~CicloCompleto() override {
        Linha::producao.reset();
        EXPECT_TRUE(labels::PararTrabalhosEtiqueta(std::chrono::seconds(60)));
        labels::TGeraEtiquetaTesteira::definirEspera(nullptr);
    }

    // Points the station's printer at a loopback port (before "Iniciar": the thread copies
    // the console's printer port when it starts).
    static void impressoraEm(quint16 porta) {
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.parametro_balanca SET porta_impressora_1 = :p"),
            {{"p", QStringLiteral("tcp://127.0.0.1:%1").arg(porta)}});
    }

    // A box of pre-label 2000001 on line 02 that the station stored before it ended, its label
    // still pending (the event string as the box's).
    static void guardadaSemEtiqueta(const char* evento) {
        const double idSucesso =
            erpdb::teste::valor(
                QStringLiteral("SELECT orvex_pcp.sq_producao_automatica.NEXTVAL FROM dual"))
                .toFloat();
        erpdb::teste::executar(
            QStringLiteral("INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica,\n"
                           "    id_linha_producao, id_pre_etiqueta, data_producao, data_criacao,\n"
                           "    string_plc, mensagem_erro)\n"
                           "VALUES (:id, 2, 2000001, TRUNC(SYSDATE), SYSDATE, :evento, :mensagem)"),
            {{"id", idSucesso},
             {"evento", QString::fromLatin1(evento)},
             {"mensagem", reading::kGeradoLoteEntrada()}});
        erpdb::teste::executar(
            QStringLiteral("INSERT INTO orvex_pcp.etiqueta_pendente\n"
                           "    (id_producao_automatica, nome_terminal) VALUES (:id, :estacao)"),
            {{"id", idSucesso}, {"estacao", QStringLiteral("ESTACAO01")}});  // ClientName
    }

    // The event rows of a pre-label, oldest first: message and stock entry.
    static std::vector<std::pair<QString, double>> eventos(double preEtiqueta) {
        engine::Query consulta = erpdb::teste::abrirConsulta(
            QStringLiteral("SELECT mensagem_erro, NVL(id_lote_entrada, 0)\n"
                           "  FROM orvex_pcp.producao_automatica\n"
                           " WHERE id_pre_etiqueta = :pre ORDER BY id_producao_automatica"),
            {{"pre", preEtiqueta}});
        std::vector<std::pair<QString, double>> linhas;
        for (; !consulta.Eof(); consulta.Next()) {
            linhas.emplace_back(consulta.Fields(0).asString(), consulta.Fields(1).asFloat());
        }
        return linhas;
    }
};
