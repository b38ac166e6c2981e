// The label job: copies, box numbers, main and secondary layouts, pauses, the print lock
// and termination; printing to a loopback raw-TCP printer, one connection per label.
#include "EtiquetasComBanco.h"
#include "OuvinteTcp.h"
#include "host/Ajustes.h"
#include "labels/NumeroCaixa.h"
#include "labels/PortaImpressora.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <future>

using namespace labels;

namespace {

class GeraEtiqueta : public EtiquetasComBanco {
protected:
    void SetUp() override {
        EtiquetasComBanco::SetUp();
        layoutNovo(1, QStringLiteral("select :NUMERO_CAIXA numero from dual"),
                   QStringLiteral("<<NUMERO>>"));
        layoutNovo(2, QStringLiteral("select :NUMERO_CAIXA numero from dual"),
                   QStringLiteral("SEC <<NUMERO>>"));
        layoutNovo(3, QStringLiteral("select :TURNO turno from dual"), QStringLiteral("<<TURNO>>"));
    }
    QString porta() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_impressora.porta()); }
    // The labels the printer received, once it has received n of them.
    std::vector<QByteArray> impressos(size_t n) {
        EXPECT_TRUE(m_impressora.esperar(n)) << "the printer did not receive " << n << " labels";
        return m_impressora.recebidos();
    }
    // A file port for the cases that must print nothing.
    QString portaArquivo() const { return m_pasta.filePath(QStringLiteral("porta")); }
    static QByteArray numerado(qint64 n) {
        return (FormatarComPicture(n, QStringLiteral("00000000")) + QStringLiteral("012\r\n"))
            .toUtf8();
    }

    OuvinteTcp m_impressora;
    QTemporaryDir m_pasta;
};

TEST_F(GeraEtiqueta, CopiesAndTheirBoxNumbers) {
    // No copies asked for: one, with the number it was given.
    TEtiqueta e = etiqueta(1, porta());
    e.qtdEtiquetas = 0;
    e.numeroCaixa = QStringLiteral("DADO");
    EXPECT_TRUE(rodar(e));
    EXPECT_EQ(impressos(1), (std::vector<QByteArray>{"DADO\r\n"}));
    EXPECT_EQ(pausas(), 1);

    // Three copies: the given number, then two new ones.
    const qint64 n = proximoNumeroCaixa();
    e.qtdEtiquetas = 3;
    rodar(e);
    EXPECT_EQ(impressos(4),
              (std::vector<QByteArray>{"DADO\r\n", "DADO\r\n", numerado(n), numerado(n + 1)}));
    EXPECT_EQ(pausas(), 4);

    // Exempt in any case: never numbered.
    e.numeroCaixa = QStringLiteral("Isento");
    e.qtdEtiquetas = 2;
    rodar(e);
    EXPECT_EQ(impressos(6)[4], QByteArray("Isento\r\n"));
    EXPECT_EQ(impressos(6)[5], QByteArray("Isento\r\n"));

    // No number yet: the first copy gets one.
    const qint64 m = proximoNumeroCaixa();
    e.numeroCaixa.clear();
    e.qtdEtiquetas = 1;
    rodar(e);
    EXPECT_EQ(impressos(7)[6], numerado(m));
    EXPECT_TRUE(mensagens().empty());
}

TEST_F(GeraEtiqueta, MainThenSecondaryLayout) {
    TEtiqueta e = etiqueta(1, porta());
    e.idLayoutImpressaoSecundaria = 2;
    rodar(e);
    EXPECT_EQ(impressos(2), (std::vector<QByteArray>{"00000001012\r\n", "SEC 00000001012\r\n"}));
    EXPECT_EQ(pausas(), 1);

    // An integer part of 0 is no secondary layout.
    e.idLayoutImpressaoSecundaria = 0.9;
    rodar(e);
    EXPECT_EQ(impressos(3).size(), 3u);
    EXPECT_EQ(pausas(), 2);
}

TEST_F(GeraEtiqueta, AFailedMainLayoutSkipsTheSecondaryAndThePause) {
    TEtiqueta e = etiqueta(3, portaArquivo());
    e.idLayoutImpressaoSecundaria = 2;
    EXPECT_FALSE(rodar(e));  // the box must not read as labelled
    EXPECT_FALSE(QFile::exists(portaArquivo()));
    EXPECT_EQ(pausas(), 0);
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("Parâmetro (TURNO) informado no SQL do Layout de Etiqueta "
                             "(3) não previsto na Rotina de Impressão"));
    EXPECT_EQ(mensagens()[0].tamanhoFonte, 20);
    EXPECT_TRUE(mensagens()[0].somErro);
}

TEST_F(GeraEtiqueta, WithoutPrintingTheJobStillPauses) {
    TEtiqueta e = etiqueta(1, portaArquivo());
    e.imprimeTesteira = false;
    EXPECT_TRUE(rodar(e));
    EXPECT_FALSE(QFile::exists(portaArquivo()));
    EXPECT_EQ(pausas(), 1);
}

TEST_F(GeraEtiqueta, AMissingMainLayoutEndsTheJob) {
    TEtiqueta e = etiqueta(0, porta());
    e.qtdEtiquetas = 2;
    EXPECT_FALSE(rodar(e));
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("Verifique a existência do Layout Informado(0)!"));
    EXPECT_EQ(mensagens()[0].tamanhoFonte, 20);
    EXPECT_EQ(pausas(), 0);
}

TEST_F(GeraEtiqueta, DirectPortJobsPrintOneAfterTheOtherWhileASpoolerJobDoesNotWait) {
    // The first pause holds its job (and, for a direct-port job, the print lock) until released.
    std::promise<void> primeiraPausa;
    std::promise<void> liberar;
    std::shared_future<void> liberado = liberar.get_future().share();
    auto chamadas = std::make_shared<std::atomic<int>>(0);
    TGeraEtiquetaTesteira::definirEspera([&, chamadas, liberado](std::chrono::milliseconds) {
        if (++*chamadas == 1) {
            primeiraPausa.set_value();
            liberado.wait();
        }
    });

    TEtiqueta a = etiqueta(1, porta());
    a.numeroCaixa = QStringLiteral("A");
    const auto sinalA = TGeraEtiquetaTesteira::CriarEtq(a);
    primeiraPausa.get_future().wait();  // A printed and holds the lock

    TEtiqueta b = a;
    b.numeroCaixa = QStringLiteral("B");
    const auto sinalB = TGeraEtiquetaTesteira::CriarEtq(b);
    TEtiqueta c = a;
    c.numeroCaixa = QStringLiteral("C");
    c.usaSpoolImpressora = true;  // writes to the port itself, without the lock
    const auto sinalC = TGeraEtiquetaTesteira::CriarEtq(c);

    ASSERT_TRUE(sinalC->esperar(std::chrono::seconds(60)));
    EXPECT_FALSE(sinalB->terminado());
    EXPECT_EQ(impressos(2), (std::vector<QByteArray>{"A\r\n", "C\r\n"}));

    liberar.set_value();
    ASSERT_TRUE(sinalA->esperar(std::chrono::seconds(60)));
    ASSERT_TRUE(sinalB->esperar(std::chrono::seconds(60)));
    EXPECT_EQ(impressos(3), (std::vector<QByteArray>{"A\r\n", "C\r\n", "B\r\n"}));
}

TEST_F(GeraEtiqueta, ATerminationRequestBetweenCopiesEndsTheJob) {
    std::promise<void> pausou;
    std::promise<void> continuar;
    std::shared_future<void> continua = continuar.get_future().share();
    auto chamadas = std::make_shared<std::atomic<int>>(0);
    TGeraEtiquetaTesteira::definirEspera([&, chamadas, continua](std::chrono::milliseconds) {
        if (++*chamadas == 1) {
            pausou.set_value();
            continua.wait();
        }
    });
    TEtiqueta e = etiqueta(1, porta());
    e.qtdEtiquetas = 3;
    const auto sinal = TGeraEtiquetaTesteira::CriarEtq(e);
    pausou.get_future().wait();
    sinal->pedirTermino();
    continuar.set_value();
    ASSERT_TRUE(sinal->esperar(std::chrono::seconds(60)));
    EXPECT_FALSE(sinal->etiquetaImpressa());  // ended before its last copy
    EXPECT_EQ(impressos(1), (std::vector<QByteArray>{"00000001012\r\n"}));
    EXPECT_EQ(*chamadas, 1);
}

TEST_F(GeraEtiqueta, ACopyWithoutItsBoxNumberIsNotPrinted) {
    // The company appends the factory code, which cannot be read as a number.
    executar(QStringLiteral(
        "UPDATE orvex_pcp.linha_producao SET codigo_fabrica = 'XX' WHERE id_linha_producao = 10"));
    TEtiqueta e = etiqueta(1, porta());
    e.numeroCaixa = QStringLiteral("DADO");
    e.qtdEtiquetas = 2;  // the second copy needs a new number
    EXPECT_FALSE(rodar(e));
    EXPECT_EQ(impressos(1), (std::vector<QByteArray>{"DADO\r\n"}));
    EXPECT_EQ(pausas(), 1);
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("Número da caixa não gerado. Etiqueta não impressa, verifique a "
                             "numeração de caixas!"));
    EXPECT_EQ(mensagens()[0].tamanhoFonte, 20);
    EXPECT_TRUE(mensagens()[0].somErro);

    e.numeroCaixa.clear();
    e.qtdEtiquetas = 1;
    e.portaImpressora = portaArquivo();
    EXPECT_FALSE(rodar(e));
    EXPECT_FALSE(QFile::exists(portaArquivo()));
}

TEST_F(GeraEtiqueta, APrinterThatNeverAnswersFailsTheLabelAndFreesThePrintLock) {
    PortaImpressora::definirTempoLimiteTcp(std::chrono::seconds(2));
    OuvinteTcp muda(OuvinteTcp::Comportamento::NuncaAtender);
    const QString portaMuda = QStringLiteral("tcp://127.0.0.1:%1").arg(muda.porta());
    EXPECT_FALSE(rodar(etiqueta(1, portaMuda)));
    PortaImpressora::definirTempoLimiteTcp(PortaImpressora::kTempoLimiteTcpPadrao);
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(portaMuda));
    EXPECT_EQ(pausas(), 0);

    // The next direct-port job gets the lock.
    EXPECT_TRUE(rodar(etiqueta(1, porta())));
    EXPECT_EQ(impressos(1), (std::vector<QByteArray>{"00000001012\r\n"}));
}

// A printer that takes the whole label but keeps the connection open has printed it: the job
// reports it printed, so that no operator reprints the box.
TEST_F(GeraEtiqueta, APrinterThatTakesTheLabelButNeverClosesHasPrintedIt) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::seconds(2));
    OuvinteTcp aberta(OuvinteTcp::Comportamento::NuncaFechar);
    EXPECT_TRUE(rodar(etiqueta(1, QStringLiteral("tcp://127.0.0.1:%1").arg(aberta.porta()))));
    EXPECT_TRUE(mensagens().empty());
    ASSERT_TRUE(aberta.esperar(1));
    EXPECT_EQ(aberta.recebidos(), (std::vector<QByteArray>{"00000001012\r\n"}));
}

// The library's exit: running jobs are asked to stop and waited for.
TEST_F(GeraEtiqueta, StoppingTheJobsEndsTheirPause) {
    struct PausaLonga {
        PausaLonga() {
            TGeraEtiquetaTesteira::definirEspera(nullptr);
            TGeraEtiquetaTesteira::definirDuracaoPausa(std::chrono::hours(1));
        }
        ~PausaLonga() {
            TGeraEtiquetaTesteira::definirDuracaoPausa(std::chrono::milliseconds(800));
        }
    } pausaLonga;
    TEtiqueta e = etiqueta(1, porta());
    e.qtdEtiquetas = 2;
    const auto sinal = TGeraEtiquetaTesteira::CriarEtq(e);
    impressos(1);  // the first copy is out: the job pauses for an hour
    EXPECT_TRUE(PararTrabalhosEtiqueta(std::chrono::seconds(60)));
    EXPECT_TRUE(sinal->terminado());
    EXPECT_FALSE(sinal->etiquetaImpressa());  // the second copy was not made
    EXPECT_EQ(m_impressora.recebidos().size(), 1u);
}

TEST_F(GeraEtiqueta, AJobThatOutlivesTheLimitStaysTracked) {
    std::promise<void> pausou;
    std::promise<void> continuar;
    std::shared_future<void> continua = continuar.get_future().share();
    TGeraEtiquetaTesteira::definirEspera([&, continua](std::chrono::milliseconds) {
        pausou.set_value();
        continua.wait();
    });
    const auto sinal = TGeraEtiquetaTesteira::CriarEtq(etiqueta(1, porta()));
    pausou.get_future().wait();
    EXPECT_FALSE(PararTrabalhosEtiqueta(std::chrono::milliseconds(100)));
    EXPECT_FALSE(sinal->terminado());

    continuar.set_value();
    EXPECT_TRUE(PararTrabalhosEtiqueta(std::chrono::seconds(60)));
    EXPECT_TRUE(sinal->terminado());
}

TEST_F(GeraEtiqueta, TheRecordIsCopiedAndTheSignalOutlivesTheJob) {
    std::shared_ptr<SinalProcesso> sinal;
    {
        TEtiqueta e = etiqueta(1, porta());
        e.numeroCaixa = QStringLiteral("COPIA");
        sinal = TGeraEtiquetaTesteira::CriarEtq(e);
        e.numeroCaixa = QStringLiteral("MUDOU");
    }
    ASSERT_TRUE(sinal->esperar(std::chrono::seconds(60)));
    EXPECT_TRUE(sinal->terminado());
    EXPECT_EQ(impressos(1), (std::vector<QByteArray>{"COPIA\r\n"}));
}

}  // namespace

TEST_F(GeraEtiqueta, APauseOfZeroIsSkipped) {
    struct SemPausa {
        SemPausa() { TGeraEtiquetaTesteira::definirDuracaoPausa(std::chrono::milliseconds(0)); }
        ~SemPausa() {
            TGeraEtiquetaTesteira::definirDuracaoPausa(host::ajustes::kPausaEtiquetaPadrao);
        }
    } semPausa;
    TEtiqueta e = etiqueta(1, porta());
    e.numeroCaixa = QStringLiteral("DADO");
    e.qtdEtiquetas = 2;
    EXPECT_TRUE(rodar(e));
    EXPECT_EQ(impressos(2).size(), 2u);
    EXPECT_EQ(pausas(), 0);
}
