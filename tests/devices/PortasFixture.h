#pragma once

#include "OperadorGravador.h"
#include "PseudoTerminal.h"
#include "devices/Rotinas.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

// Ports behind a test port map, the station's temporary folder in a folder of the test,
// and an operator that records its messages.
class PortasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temporaria.isValid());
        qputenv("TMPDIR", m_temporaria.path().toLocal8Bit());
        m_operador = &OperadorGravador::gravar();
    }
    void TearDown() override {
        host::Operador::instalar(nullptr);
        qunsetenv("TMPDIR");
    }

    // A record of a station with parameters whose scale is on `porta`.
    static devices::TParametrizacaoPeriferico parametros(const QString& porta) {
        devices::TParametrizacaoPeriferico parametro;
        parametro.Parametrizado = true;
        parametro.PortaComunicacao = porta;
        parametro.balancaComunicacao = QStringLiteral("S");
        return parametro;
    }

    // Processes events until the condition holds or a generous limit passes.
    template <typename Condicao>
    static bool aguardar(Condicao condicao) {
        QDeadlineTimer limite(10000);
        while (!condicao() && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return condicao();
    }

    QTemporaryDir m_temporaria;
    MapaDePortasDeTeste m_mapa;
    OperadorGravador* m_operador = nullptr;
};
