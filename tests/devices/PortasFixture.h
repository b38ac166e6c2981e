#pragma once

#include "PseudoTerminal.h"
#include "devices/Rotinas.h"
#include "support/OperadorGravador.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

// What the port tests share, for the life of the object: ports behind a test port map,
// the station's temporary folder inside a folder of the test, and an operator that
// records its messages (the headless one comes back afterwards).
class AmbientePortas {
public:
    AmbientePortas() : m_operador(&OperadorGravador::instalar()) {
        qputenv("TMPDIR", m_temporaria.path().toLocal8Bit());
    }
    ~AmbientePortas() {
        host::Operador::instalar(nullptr);
        qunsetenv("TMPDIR");
    }
    AmbientePortas(const AmbientePortas&) = delete;
    AmbientePortas& operator=(const AmbientePortas&) = delete;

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
    OperadorGravador* m_operador;
};

class PortasFixture : public ::testing::Test, public AmbientePortas {};
