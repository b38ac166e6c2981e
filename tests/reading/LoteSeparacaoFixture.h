#pragma once

#include "CaixaLote.h"
#include "PlantaLeitura.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "host/BancoDados.h"
#include "reading/LoteSeparacao.h"

// The demo plant's export order 1005 (line 04, product 100105, destination 2 with lots of at
// most 500 kg, a pause of one hour, first, last and two spread boxes sampled) with its item
// to produce 1500 kg, pre-labels 4100001 to 4100040 of that order, and the server clock frozen at
// today 14:30.
class LoteSeparacaoFixture : public PlantaLeitura {
protected:
    static constexpr double kPrimeiraPreEtiqueta = 4100001;
    static constexpr int kPreEtiquetas = 40;

    LoteSeparacaoFixture()
        : hoje(
              erpdb::teste::valor(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL")).toDateTime()) {
        congelar(14 * 60 + 30);
        erpdb::teste::executar(QStringLiteral(
            "UPDATE orvex_pcp.item_tabela_pcp SET unidade = 'P' WHERE id_item_tabela_pcp = 10051"));
        for (int i = 0; i < kPreEtiquetas; ++i) {
            erpdb::teste::executar(
                QStringLiteral(
                    "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta,\n"
                    "    id_linha_producao, sequencial_produto, id_tabela_pcp, amostra)\n"
                    "VALUES (:id, 4, 106, 1005, 'N')"),
                {{"id", kPrimeiraPreEtiqueta + i}});
        }
    }

    void congelar(int minutosDoDia) {
        engine::ServerClock::freeze(banco.conexao(), hoje + minutosDoDia / 1440.0);
    }

    reading::DadosCaixa caixa(double preEtiqueta, double peso) const {
        return caixaDaExportacao(preEtiqueta, peso, hoje);
    }

    // Books the box through the lot step and returns it.
    reading::DadosCaixa pesar(double preEtiqueta, double peso) {
        reading::DadosCaixa nova = caixa(preEtiqueta, peso);
        lote.AcumularLoteSeparacao(nova, semDetalhes);
        return nova;
    }

    double hoje;
    reading::LoteSeparacao lote;
    engine::Query semDetalhes{
        host::kBancoDados};  // never opened: the piece control is off in these boxes
};
