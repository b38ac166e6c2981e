#pragma once

#include "LinhaFixture.h"
#include "SimuladorPlc.h"

// Every line kind with its peer, for a thread that runs and waits: the Aplipack conveyor's
// server, a free port for the Torfresma line, the PLC simulator through our OPC library, and
// the reader and the scale on pseudo-terminals.
class VidaThreadFixture : public LinhaFixture {
protected:
    VidaThreadFixture() {
        pastaBibliotecaOpc = QStringLiteral(WTCLIENT_DIR);
        instalarFabrica();
        esteira.listen(QHostAddress::LocalHost, 0);
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                           "WHERE id_linha_producao = 1"),
            {{"p", double(esteira.serverPort())}});
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                           "WHERE id_linha_producao = 2"),
            {{"p", double(portaLivre())}});
        std::string erro;
        const uint16_t portaPlc = plc.iniciar(0, &erro);
        qputenv("STATION_PLC_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(portaPlc));
    }
    ~VidaThreadFixture() override { qunsetenv("STATION_PLC_ADDRESS"); }

    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor = portas.terminal(QStringLiteral("COM2"));
    PseudoTerminal& balanca = portas.terminal(QStringLiteral("COM3"));
    QTcpServer esteira;
    opc::SimuladorPlc plc{opc::SimuladorPlc::Opcoes{}};
};
