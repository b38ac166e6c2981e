#pragma once

#include "LinhaFixture.h"

// Line 04's reader and serial scale on pseudo-terminals.
inline const QByteArray kCodigo = "0001001010004000001R1012%";  // 25 characters, pre-label 4000001
inline const QByteArray kCodigo2 = "0001001010004000002R1012%";

class LeitorBalancaTest : public LinhaFixture {
protected:
    // The reader on COM2 and the serial scale on COM3, as the demo station's record says.
    LeitorBalancaTest()
        : leitor(portas.terminal(QStringLiteral("COM2"))),
          balanca(portas.terminal(QStringLiteral("COM3"))) {}

    void ler(const QByteArray& codigo) { leitor.enviar(codigo + "\r"); }
    // Waits until the station weighs its n-th box (its status says so), then sends the
    // readings.
    void pesar(int caixa, std::initializer_list<QByteArray> leituras) {
        ASSERT_TRUE(aguardar([&] {
            return producao->statusVistos().count(QStringLiteral("Lendo Peso...")) >= caixa;
        }));
        for (const QByteArray& leitura : leituras) {
            balanca.enviar(leitura + "\r\n");
        }
    }

    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor;
    PseudoTerminal& balanca;
};
