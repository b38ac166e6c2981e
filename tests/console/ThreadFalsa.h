#pragma once

#include "console/ThreadLeitura.h"

#include <QStringList>
#include <memory>
#include <vector>

// A reading thread that records what the console asks of it. Like the real one it frees
// itself when it ends (encerrar), right after running its termination handler.
class ThreadFalsa : public console::ThreadLeitura {
public:
    explicit ThreadFalsa(QString fornecedor) : m_fornecedor(std::move(fornecedor)) {}

    QString fornecedorEsteira() const override { return m_fornecedor; }
    void LimparDadosCaixa() override { ++limpezas; }
    void definirUtilizaRendimento(double valor) override { rendimento = valor; }
    void definirIdioma(double valor) override { idioma = valor; }
    void Start() override { ++partidas; }
    bool iniciada() const override { return partidas > 0; }
    bool Terminated() const override { return terminacoesPedidas > 0; }
    void EscreverItemOPC(const QString&, int indice, const QString& valor) override {
        escritasOpc << QStringLiteral("%1=%2").arg(indice).arg(valor);
    }
    void DesconectarThread() override { ++desconexoes; }
    void Terminate() override { ++terminacoesPedidas; }
    bool aguardarFim(std::chrono::milliseconds) override {
        ++esperasPeloFim;
        return true;
    }

    // The work has ended: the handler runs, then the thread frees itself.
    void encerrar() {
        executarAoTerminar();
        delete this;
    }

    int limpezas = 0;
    double rendimento = -1;
    double idioma = -1;
    int partidas = 0;
    int terminacoesPedidas = 0;
    int desconexoes = 0;
    int esperasPeloFim = 0;
    QStringList escritasOpc;

private:
    QString m_fornecedor;
};
