#pragma once

#include "erpdb/BancoTeste.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "support/OperadorGravador.h"

#include <gtest/gtest.h>
#include <QString>
#include <memory>
#include <vector>

// A fresh ERP stand-in with one company (1), its line 10 (factory code "12"), the company's
// box numbering (default picture, factory code appended) and the station ESTACAO_TESTE
// without printer parameters; the operator records every message and the label job's
// pauses are counted instead of slept.
class EtiquetasComBanco : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one statement of the ERP's dialect; args bind :1, :2, ... in order.
    void executar(const QString& sql, const std::vector<engine::Variant>& args = {});
    // The first column of the first row of a query (Null when no row).
    engine::Variant valor(const QString& sql, const std::vector<engine::Variant>& args = {});

    void layoutNovo(int id, const QString& sql, const QString& zpl203,
                    const QString& zpl300 = QString(), const QString& zpl600 = QString());
    void layoutAntigo(int id, const QString& sql, int ativo = 1);
    // A record (line) of old-style layout idLayout; returns its id.
    int registro(int idLayout, int ordem, bool fixo = false);
    void campo(int idRegistro, int ordem, const QString& tipo, const QString& conteudo,
               bool eliminaEspaco = false, const QString& formato = QString(), int tamanho = 0);
    void resolucaoDaEstacao(const QString& resolucao);

    // The value the next box number will take from ORVEX_PCP.SQ_NUMERO_CAIXA.
    qint64 proximoNumeroCaixa();
    // A record that prints layout idLayout to the port.
    labels::TEtiqueta etiqueta(double idLayout, const QString& porta) const;
    // Runs a label job and waits until it has finished (a guard against a hang); returns
    // whether the job reports its labels printed.
    bool rodar(const labels::TEtiqueta& e);

    int pausas() const { return *m_pausas; }
    std::vector<OperadorGravador::Mensagem> mensagens() const { return m_operador->mensagens(); }

    std::unique_ptr<erpdb::teste::BancoTeste> m_banco;
    OperadorGravador* m_operador = nullptr;
    std::shared_ptr<std::atomic<int>> m_pausas = std::make_shared<std::atomic<int>>(0);
    int m_proximoId = 1000;
};
