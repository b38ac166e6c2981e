#pragma once

#include "LinhaFixture.h"
#include "SimuladorPlc.h"
#include "console/CatalogoErros.h"

// Line 03 on the PLC simulator through our OPC library (WTCLIENT_DIR names its folder).
class AsuanTest : public LinhaFixture {
protected:
    AsuanTest() {
        pastaBibliotecaOpc = QStringLiteral(WTCLIENT_DIR);
        instalarFabrica();
        std::string erro;
        const uint16_t porta = plc.iniciar(0, &erro);
        EXPECT_NE(porta, 0) << erro;
        qputenv("STATION_PLC_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(porta));
    }
    ~AsuanTest() override { qunsetenv("STATION_PLC_ADDRESS"); }

    // The thread ended on a set-up error, which stops the console.
    bool parado() const { return producao->paradoPorErro(); }

    opc::SimuladorPlc plc{opc::SimuladorPlc::Opcoes{}};
};
