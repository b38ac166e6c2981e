#pragma once

#include "ThreadFalsa.h"
#include "console/ModeloConsole.h"
#include "engine/Query.h"
#include "erpdb/BancoTeste.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <vector>

// The demo plant as the database "Data_Base", the station ESTACAO01, and a reading-thread
// factory that makes ThreadFalsa objects (kept in `threads`, in creation order; a thread
// that has ended is set to null there) and keeps the snapshot each was made from.
class ConsoleFixture : public ::testing::Test {
protected:
    ConsoleFixture() : banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo) {
        qputenv("ClientName", "ESTACAO01");
        console::instalarFabricaThreadLeitura(
            [this](const console::RetratoConsole& retrato, std::shared_ptr<console::CanalConsole>) {
                ++criacoes;
                retratos.push_back(retrato);
                if (falharCriacao) {
                    throw std::runtime_error("falha ao abrir os dispositivos");
                }
                auto* thread = new ThreadFalsa(retrato.vEsteira);
                threads.push_back(thread);
                return thread;
            });
    }
    ~ConsoleFixture() override {
        console::instalarFabricaThreadLeitura({});
        // Threads the test left running end now, as they would after the console.
        for (ThreadFalsa* thread : threads) {
            if (thread) {
                thread->encerrar();
            }
        }
    }

    // Ends the n-th thread made so far.
    void encerrarThread(size_t n) {
        threads.at(n)->encerrar();
        threads.at(n) = nullptr;
    }

    // The console shown, with the line of that description chosen.
    void mostrarComLinha(console::ModeloConsole& modelo, const QString& descricao) {
        modelo.FormShow();
        const int indice = int(modelo.linhas().indexOf(descricao));
        ASSERT_GE(indice, 0) << descricao.toStdString();
        modelo.escolherLinha(indice);
    }

    static void processarEventos() { QCoreApplication::processEvents(); }

    erpdb::teste::BancoTeste banco;
    std::vector<ThreadFalsa*> threads;
    std::vector<console::RetratoConsole> retratos;
    int criacoes = 0;
    bool falharCriacao = false;
};

inline const QString kLinhaAplipack = QStringLiteral("LINHA 01 - ESTEIRA APLIPACK");
inline const QString kLinhaAsuan = QStringLiteral("LINHA 03 - ESTEIRA ASUAN");
inline const QString kLinhaSerial = QStringLiteral("LINHA 04 - LEITOR E BALANÇA");
inline const QString kTodas = QStringLiteral("TODAS");
