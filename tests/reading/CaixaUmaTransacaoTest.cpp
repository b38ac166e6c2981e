// A box's booking in its lot and its stock row are kept together or not at all: a box whose
// storing failed is not in the lot, and when the conveyor sends it again the lot counts it once.
#include "EstacaoExportacao.h"
#include "LoteSeparacaoFixture.h"
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "erpdb/Consulta.h"
#include "labels/OuvinteTcp.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "reading/ConsultasLeitura.h"
#include "support/SeparadoresNumero.h"

#include <functional>

using erpdb::teste::executar;
using erpdb::teste::valor;

namespace {

class CaixaUmaTransacaoTest : public LoteSeparacaoFixture {
protected:
    CaixaUmaTransacaoTest() {
        // No samples: every good box of the order is stored.
        executar(
            QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0\n"
                           " WHERE id_destino_abate = 2"));
    }
    ~CaixaUmaTransacaoTest() override {
        EXPECT_TRUE(labels::PararTrabalhosEtiqueta(std::chrono::seconds(60)));
    }

    static double numero(const QString& sql) { return valor(sql).toFloat(); }
    static double pesoDosLotes() {
        return numero(
            QStringLiteral("SELECT NVL(SUM(peso_produzido), 0) FROM orvex_pcp.lote_separacao"));
    }

    // A first box is stored; the second fails inside its storing step while `causar`'s fault
    // lasts, after the lot step has booked it; once `desfazer` ends the fault the conveyor sends
    // the second box again.
    void falhaAoArmazenar(const std::function<void()>& causar,
                          const std::function<void()>& desfazer) {
        OuvinteTcp impressora;
        EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
        const auto primeira = qint64(kPrimeiraPreEtiqueta);
        ASSERT_TRUE(estacao.pesar(primeira, 12000)) << estacao.erro().toStdString();
        const double pesoComUmaCaixa = pesoDosLotes();
        ASSERT_GT(pesoComUmaCaixa, 0);

        causar();
        const qint64 segunda = primeira + 1;
        EXPECT_THROW(estacao.pesar(segunda, 13000), engine::Error);
        desfazer();

        EXPECT_DOUBLE_EQ(pesoDosLotes(), pesoComUmaCaixa);
        EXPECT_TRUE(valor(QStringLiteral("SELECT id_lote_separacao FROM orvex_pcp.pre_etiqueta\n"
                                         " WHERE id_pre_etiqueta = :id"),
                          {{"id", double(segunda)}})
                        .isNull());
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.etiqueta_pendente")), 0)
            << "the first box's label printed and the second box was never stored";
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.registro_pesagem")), 1)
            << "the second box's weighing record went with its rows";

        ASSERT_TRUE(estacao.pesar(segunda, 13000)) << estacao.erro().toStdString();
        EXPECT_NEAR(pesoDosLotes(),
                    numero(QStringLiteral("SELECT SUM(peso_liquido) FROM orvex_pcp.pre_etiqueta\n"
                                          " WHERE id_lote_separacao IS NOT NULL")),
                    1e-9);
        EXPECT_EQ(
            numero(QStringLiteral("SELECT MAX(sequencia_etiqueta) FROM orvex_pcp.pre_etiqueta")),
            2);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada")),
                  numero(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.producao_automatica\n"
                                        " WHERE mensagem_erro = 'Gerado Lote Entrada'")));
    }
};

// The lot books the pre-label the event checks found and the box was stored with, also when
// the workstation's thousands separator stands in the pre-label field.
TEST_F(CaixaUmaTransacaoTest, TheLotBooksThePreLabelTheBoxWasStoredWith) {
    const SeparadoresNumero brasileiros(QLatin1Char(','), QLatin1Char('.'));
    OuvinteTcp impressora;
    EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    ASSERT_TRUE(estacao.pesarEvento(evento("100105", "04.100.001", "10", "12000")))
        << estacao.erro().toStdString();
    const auto preEtiqueta = [](const char* coluna) {
        return valor(QStringLiteral("SELECT %1 FROM orvex_pcp.pre_etiqueta\n"
                                    " WHERE id_pre_etiqueta = 4100001")
                         .arg(QLatin1String(coluna)))
            .toFloat();
    };
    EXPECT_EQ(numero(QStringLiteral("SELECT id_pre_etiqueta FROM orvex_pcp.producao_automatica\n"
                                    " WHERE id_producao_automatica =\n"
                                    "       (SELECT MAX(id_producao_automatica)\n"
                                    "          FROM orvex_pcp.producao_automatica)")),
              4100001);
    EXPECT_GT(preEtiqueta("id_lote_separacao"), 0);
    EXPECT_DOUBLE_EQ(preEtiqueta("peso_liquido"), 11.55);
    EXPECT_EQ(preEtiqueta("pecas"), 10);
}

TEST_F(CaixaUmaTransacaoTest, ABoxWhoseSuccessRowCannotBeWrittenIsNotInItsLot) {
    falhaAoArmazenar(
        [] {
            // The id the next success row will take is already used.
            const double usado = reading::proximoIdProducaoAutomatica();
            executar(QStringLiteral("INSERT INTO orvex_pcp.producao_automatica\n"
                                    "  (id_producao_automatica, mensagem_erro)\n"
                                    "VALUES (:id, 'ocupado')"),
                     {{"id", usado + 1}});
        },
        [] {
            executar(QStringLiteral(
                "DELETE FROM orvex_pcp.producao_automatica WHERE mensagem_erro = 'ocupado'"));
        });
}

// Another session of the ERP (not a station: it does not take the stations' write lock)
// holds the stock table against writes past the lock time-out (reads go on).
TEST_F(CaixaUmaTransacaoTest, AStockTableLockedPastTheTimeOutLeavesTheLotAsItWas) {
    if (!erpdb::teste::noServidor()) {
        GTEST_SKIP() << "a table lock held by another session is a server's";
    }
    auto& estacao = dynamic_cast<engine::PostgresConnection&>(banco.conexao());
    const auto outraSessao = banco.abrirSessao();
    auto& outra = dynamic_cast<engine::PostgresConnection&>(*outraSessao);
    falhaAoArmazenar(
        [&] {
            estacao.setLockTimeout(500);
            outra.executeNative(
                QStringLiteral("BEGIN; LOCK TABLE orvex_pcp.lote_entrada IN EXCLUSIVE MODE"));
        },
        [&] { outra.executeNative(QStringLiteral("ROLLBACK")); });
}

}  // namespace
