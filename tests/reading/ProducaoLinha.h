#pragma once

#include "console/CanalConsole.h"
#include "console/ConsultaParametros.h"
#include "console/ConsultasConsole.h"
#include "console/RetratoConsole.h"
#include "console/ThreadLeitura.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/RotinasEstacao.h"
#include "reading/TThreadLeitura.h"

#include <QObject>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

// Production on a line without the console: the line's snapshot is taken from the console's
// rows as the console takes it, the thread is made by the installed reading factory, started
// and stopped as the console starts and stops it, and talks back through a channel of its own
// that keeps what a console would show (status texts, monitor lines, grid refreshes asked
// for). Main thread only.
class ProducaoLinha {
public:
    // How long the end waits for each thread still running, as the console's close does.
    static constexpr std::chrono::seconds kEsperaFim{10};

    ProducaoLinha()
        : m_canal(std::make_shared<console::CanalConsole>(console::RetornoConsole{
              .contexto = &m_contexto,
              .adicionarLinhaMonitor = [this](const QString& linha) { m_monitor << linha; },
              .definirStatus = [this](const QString& texto) { definirStatus(texto); },
              .atualizarGrade = [this] { ++m_atualizacoesGrade; },
              .limparMonitor = [this] { m_monitor.clear(); },
          })) {
        m_canal->definirEstacao(host::NomeMaquina());
    }

    // Every thread still running is asked to end and waited for, so none reaches the
    // database or this object after the test.
    ~ProducaoLinha() {
        for (console::ThreadLeitura* thread : m_threads) {
            thread->definirAoTerminar({});
            if (!thread->Terminated()) {
                thread->Terminate();
            }
            thread->aguardarFim(kEsperaFim);
        }
        m_canal->desligarConsole();
    }
    ProducaoLinha(const ProducaoLinha&) = delete;
    ProducaoLinha& operator=(const ProducaoLinha&) = delete;

    // Starts the line of that description; null when the start was abandoned (the operator
    // has been told why).
    reading::TThreadLeitura* iniciar(const QString& descricao) {
        const console::RetratoConsole retrato = retratar(descricao);
        const engine::Variant rendimento = host::LerConfiguracao("utiliza_rendimento");
        console::ThreadLeitura* thread = console::fabricaThreadLeitura()(retrato, m_canal);
        if (!thread) {
            return nullptr;
        }
        m_threads.push_back(thread);
        thread->definirAoTerminar([this, thread] {
            std::erase(m_threads, thread);
            if (m_atual == thread) {
                m_atual = nullptr;
            }
        });
        m_atual = thread;
        m_canal->vErroThread = false;
        thread->LimparDadosCaixa();
        thread->definirUtilizaRendimento(rendimento.isNull() ? 0 : rendimento.toFloat());
        thread->definirIdioma(0);
        thread->Start();
        return this->thread();
    }

    // Stops the line: its devices close and its thread is asked to end. (The console also
    // marks an Asuan station busy on its tag; the console's own tests show that.)
    void parar() {
        if (m_atual && !m_atual->Terminated()) {
            m_atual->DesconectarThread();
            m_atual->Terminate();
        }
    }

    // The line's thread until it has ended.
    reading::TThreadLeitura* thread() const {
        return dynamic_cast<reading::TThreadLeitura*>(m_atual);
    }
    // A thread runs and has not been asked to stop.
    bool rodando() const { return m_atual && !m_atual->Terminated(); }
    // The thread ended on a fatal set-up error.
    bool paradoPorErro() const { return !m_atual && m_canal->vErroThread; }

    // The last status text, and every one shown (a repeat once).
    QString status() const { return m_status; }
    const QStringList& statusVistos() const { return m_statusVistos; }
    const QStringList& monitor() const { return m_monitor; }
    // How often the thread asked for the grid's refresh.
    int atualizacoesGrade() const { return m_atualizacoesGrade; }

private:
    // The snapshot of the line from the console's rows, opened as the console opens them: the
    // parameters of the company of the list's first row, the line's first process.
    console::RetratoConsole retratar(const QString& descricao) const {
        engine::Query linhas{host::kBancoDados};
        console::montarQ_Empresa(linhas);
        linhas.Open();
        const double empresa = linhas.FieldByName("CODIGO_EMPRESA").asFloat();
        engine::Query parametros{host::kBancoDados};
        console::montarQ_Parametros(parametros);
        parametros.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
        parametros.Open();
        engine::Query parametrosProducao{host::kBancoDados};
        devices::AbrirParametrosProducao(parametrosProducao, qint64(empresa), m_canal->estacao());
        while (!linhas.Eof() && linhas.FieldByName("DESCRICAO").asString() != descricao) {
            linhas.Next();
        }
        if (linhas.Eof()) {
            throw std::invalid_argument("no line " + descricao.toStdString());
        }
        engine::Query processos{host::kBancoDados};
        console::montarQ_Processo(processos);
        processos.ParamByName(QStringLiteral("ID_LINHA_PRODUCAO"))
            .setAsFloat(linhas.FieldByName("ID_LINHA_PRODUCAO").asFloat());
        processos.Open();
        return console::retratar({.linha = linhas,
                                  .parametros = parametros,
                                  .parametrosProducao = &parametrosProducao,
                                  .processos = processos,
                                  .estacao = m_canal->estacao(),
                                  .nomeTerminal = m_canal->estacao()});
    }

    void definirStatus(const QString& texto) {
        m_status = texto;
        if (m_statusVistos.isEmpty() || m_statusVistos.last() != texto) {
            m_statusVistos << texto;
        }
    }

    QObject m_contexto;  // where the channel's calls back run
    std::shared_ptr<console::CanalConsole> m_canal;
    std::vector<console::ThreadLeitura*> m_threads;  // every thread not yet ended
    console::ThreadLeitura* m_atual = nullptr;
    QString m_status;
    QStringList m_statusVistos;
    QStringList m_monitor;
    int m_atualizacoesGrade = 0;
};
