#pragma once

// A PLC simulator on a free loopback port, the real WTClient.DLL loaded through the
// station's loader, and a connection with the station's items registered in its order.

#include "SimuladorPlc.h"
#include "devices/BibliotecaOpc.h"

#include <gtest/gtest.h>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace opc_teste {

using namespace std::chrono_literals;

// The library of the build, loaded once for the process as the station does.
inline const devices::BibliotecaOpc& biblioteca() {
    static const std::unique_ptr<devices::BibliotecaOpc> carregada = [] {
        QString erro;
        auto b = devices::BibliotecaOpc::carregar(QStringLiteral(OPC_PASTA_BIBLIOTECA), &erro);
        if (b == nullptr) {
            std::fprintf(stderr, "WTClient.DLL did not load: %s\n", qPrintable(erro));
            std::abort();
        }
        return b;
    }();
    return *carregada;
}

// Starts the simulator and points the library's address setting at it.
inline uint16_t iniciar(opc::SimuladorPlc& simulador) {
    std::string erro;
    const uint16_t porta = simulador.iniciar(0, &erro);
    EXPECT_NE(porta, 0) << erro;
    qputenv("STATION_PLC_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(porta));
    return porta;
}

// The station's side: connection, group and the item of each tag index (98 the station's
// tag, 99 the identifier, 0..31 the read tags).
struct EstacaoOpc {
    int32_t conexao = -1;
    int32_t grupo = 0;
    std::map<int, int32_t> itens;

    // Connects to `servidor` and registers the demo tags in the station's order.
    bool conectar(const QString& servidor) {
        const auto& b = biblioteca();
        conexao = b.ConnectOPC(QString(), servidor, true);
        if (conexao == -1) {
            return false;
        }
        int32_t taxa = 0;
        float bandaMorta = 0;
        grupo = b.AddOPCGroup(conexao, QString(), &taxa, &bandaMorta);
        itens[98] = b.AddOPCItem(conexao, grupo, QStringLiteral("CB1_Estacao"));
        itens[99] = b.AddOPCItem(conexao, grupo, QStringLiteral("CB1_Identificador"));
        for (int i = 0; i < opc::SimuladorPlc::kTagsLeitura; ++i) {
            itens[i] = b.AddOPCItem(conexao, grupo, QStringLiteral("CB1_Balanza[%1]").arg(i));
        }
        return true;
    }

    ~EstacaoOpc() {
        if (conexao != -1) {
            biblioteca().DisconnectOPC(conexao);
        }
    }

    // Reads the tag of `indice`; the status of the read.
    int32_t ler(int indice, VarianteOpc* valor) const {
        int64_t horario = 0;
        int32_t qualidade = 0;
        return biblioteca().ReadOPCItem(conexao, grupo, itens.at(indice), valor, &horario,
                                        &qualidade);
    }

    // The tag's value as text; "<failed>" when the read failed.
    QString texto(int indice) const {
        VarianteOpc valor{};
        return ler(indice, &valor) == 0 ? devices::textoVariante(valor)
                                        : QStringLiteral("<failed>");
    }

    int32_t escrever(int indice, const QString& valor) const {
        return biblioteca().WriteOPCItem(conexao, grupo, itens.at(indice),
                                         devices::varianteTexto(valor), 0);
    }

    // The event in the read tags, as the station puts it together; "<failed>" when a tag
    // could not be read or did not hold an integer.
    std::string evento() const {
        std::string texto;
        for (int i = 0; i < opc::SimuladorPlc::kTagsLeitura; ++i) {
            VarianteOpc valor{};
            if (ler(i, &valor) != 0) {
                return "<failed>";
            }
            if (valor.tipo == OPC_INTEIRO) {
                texto += static_cast<char>(valor.inteiro);
            } else if (valor.tipo != OPC_VAZIO) {
                return "<failed>";
            }
        }
        return texto;
    }

    // One box as the station takes it: idle, wait for the identifier, read the event, busy.
    std::string tomarCaixa() const {
        if (escrever(98, QStringLiteral("1")) != 0 || !identificadorChega(QStringLiteral("1"))) {
            return "<no event>";
        }
        const std::string lido = evento();
        escrever(98, QStringLiteral("0"));
        return lido;
    }

    // Polls the identifier (as the station does, a bounded number of times) until it reads
    // `esperado`.
    bool identificadorChega(const QString& esperado) const {
        for (int tentativa = 0; tentativa < 50; ++tentativa) {
            if (texto(99) == esperado) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace opc_teste
