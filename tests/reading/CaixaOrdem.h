#pragma once

#include "PlantaLeitura.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "host/BancoDados.h"
#include "reading/ConsultasLeitura.h"
#include "reading/OrdemProducao.h"

#include <memory>

// The demo plant on a frozen server clock (today, 14:30 unless a test moves it), with the
// order search of a reading thread of company 1 and no process selected.
class CaixaOrdem : public PlantaLeitura {
protected:
    CaixaOrdem()
        : hoje(
              erpdb::teste::valor(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL")).toDateTime()) {
        congelar(14, 30);
        reading::montarQ_LinhaProducao(Q_LinhaProducao);
    }

    void congelar(int hora, int minuto) {
        engine::ServerClock::freeze(banco.conexao(), hoje + (hora * 60 + minuto) / 1440.0);
    }

    // A box of that product and line as the event checks leave it: a line of that process
    // type, products of origin 'P', 10 pieces, a gross weight of 12.480 kg.
    reading::DadosCaixa caixa(const char* produto, int linha, const char* operacao = "D") {
        reading::DadosCaixa nova;
        nova.FCodigoProduto = QLatin1String(produto);
        nova.vLinhaProducao = linha;
        nova.Operacao = QLatin1String(operacao);
        nova.v_origem = nova.Operacao;
        nova.Origem = QStringLiteral("P");
        reading::DefinirPecas(nova, QStringLiteral("10"));
        nova.Peso_Gravar = 12.480;
        Q_LinhaProducao.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(linha);
        Q_LinhaProducao.Open();
        return nova;
    }

    // Resolves the order of `nova` on the search `ordem`.
    static reading::DadosCaixa carregar(reading::OrdemProducao& ordem, reading::DadosCaixa nova) {
        ordem.CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
        return nova;
    }

    std::unique_ptr<reading::OrdemProducao> novaBusca(double idProcesso = 0) {
        return std::make_unique<reading::OrdemProducao>(
            reading::ContextoLinha{.codigoEmpresa = 1, .idProcesso = idProcesso}, Q_LinhaProducao);
    }

    double hoje;
    engine::Query Q_LinhaProducao{host::kBancoDados};
};
