// The thread's life on every line kind: a stop during any wait ends it.

#include "VidaThreadFixture.h"

namespace {

using erpdb::teste::executar;

class VidaThreadTest : public VidaThreadFixture {
protected:
    // Starts the line and waits until its thread runs.
    reading::TThreadLeitura* rodando(const QString& linha) {
        iniciar(linha);
        reading::TThreadLeitura* atual = thread();
        EXPECT_TRUE(atual);
        EXPECT_TRUE(aguardar([&] { return atual && atual->isRunning(); }));
        esvaziarEventos();
        return atual;
    }
};

// The weighing window is far longer than the wait for the end: the stop must cut it.
TEST_F(VidaThreadTest, AStopDuringAnyWaitEndsTheThread) {
    executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET timeout_pesagem = 600000"));
    const struct {
        const char* caso;
        QString linha;
        bool pesando;
    } casos[] = {
        {"conveyor message", kLinhaAplipack, false}, {"conveyor client", kLinhaTorfresma, false},
        {"PLC identifier", kLinhaAsuan, false},      {"reader code", kLinhaSerial, false},
        {"weighing window", kLinhaSerial, true},
    };
    for (const auto& caso : casos) {
        reading::TThreadLeitura* atual = rodando(caso.linha);
        ASSERT_TRUE(atual) << caso.caso;
        if (caso.pesando) {
            leitor.enviar("0001001010004000001R1012%\r");
            ASSERT_TRUE(
                aguardar([this] { return producao->status() == QStringLiteral("Lendo Peso..."); }));
            balanca.enviar("ST,GS,012.480kg\r\n");
            esvaziarEventos();
        }
        const int antes = int(mensagens().size());
        producao->parar();
        EXPECT_TRUE(atual->aguardarFim(std::chrono::seconds(20))) << caso.caso;
        esvaziarEventos();
        EXPECT_EQ(thread(), nullptr) << caso.caso;
        if (caso.pesando) {
            // The box cut short is still recorded, with the reading it had.
            EXPECT_EQ(concluidas().size(), 1);
            EXPECT_EQ(int(mensagens().size()), antes);
        }
    }
}

}  // namespace
