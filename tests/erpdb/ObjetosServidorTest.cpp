/*
 * Exercises the database's server-side packages and functions through plain SQL, each test on the
 * BancoTeste that gtest builds anew for it. A test seeds the rows a call needs with executar,
 * calls the function in a select from dual or a PL/SQL block, and reads single results back with
 * valor. Many tests run a case table, with SCOPED_TRACE labelling each case. Where a result
 * depends on the time of day, the test freezes the server clock on the fixture's connection before
 * calling, so the outcome follows the frozen time rather than the wall clock.
 */
#include "BancoTeste.h"
#include "Consulta.h"

#include "engine/Errors.h"
#include "engine/SqliteConnection.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace erpdb::teste;
using engine::Variant;

namespace {

// gtest constructs this fixture for each TEST_F, so m_banco is created and destroyed around every
// single test.
class ObjetosServidor : public ::testing::Test {
protected:
    // Only the clock tests name it, to reach its connection.
    BancoTeste m_banco;
};

TEST_F(ObjetosServidor, EmpresaDaSessaoComecaNaPadraoEMudaComSetEmpresa) {
    const QString ler = QStringLiteral("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual");
    // With no call yet, the session's company reads as 1.
    EXPECT_EQ(valor(ler).toInteger(), 1);
    executar(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"),
             {{"empresa", Variant(2.0)}});
    EXPECT_EQ(valor(ler).toInteger(), 2);
    // A null company must raise DatabaseError, and the read after it shows the failed call left
    // the session at 2 instead of clearing or resetting it.
    EXPECT_THROW(executar(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"),
                          {{"empresa", Variant::null()}}),
                 engine::DatabaseError);
    EXPECT_EQ(valor(ler).toInteger(), 2);
}

TEST_F(ObjetosServidor, SetNlsParametersRodaNoBlocoDeConexao) {
    // Only that the block runs without error is checked; no setting is read back.
    EXPECT_NO_THROW(executar(QStringLiteral("BEGIN ORVEX.SET_NLS_PARAMETERS; END;")));
}

TEST_F(ObjetosServidor, MensagemErroDaAoUsuarioSoOTextoQueLheServe) {
    struct Caso {
        QString mensagem;
        QString esperado;
    };
    // Each case pairs a raw message with what the user should see. ORA-20001 and nested ORA-20002
    // prefixes are stripped, and a trailing ORA-06512 stack line is dropped. When the stack line
    // comes first, the text of the error after it is kept. Unique and NOT NULL violations, in
    // either the SQLite or the ORA form, become fixed sentences. Text without a code passes
    // unchanged, and a null message becomes the generic one.
    const Caso casos[] = {
        {QStringLiteral("ORA-20001: Saldo insuficiente no almoxarifado\nORA-06512: at line 12"),
         QStringLiteral("Saldo insuficiente no almoxarifado")},
        {QStringLiteral("ORA-20001: ORA-20002: Produto inativo"),
         QStringLiteral("Produto inativo")},
        {QStringLiteral("ORA-06512: at \"ORVEX.PKG\", line 3\nORA-01403: no data found"),
         QStringLiteral("no data found")},
        {QStringLiteral("UNIQUE constraint failed: orvex_pcp__lote_entrada.id_lote_entrada"),
         QStringLiteral("Registro já existe (chave duplicada).")},
        {QStringLiteral("ORA-00001: unique constraint (ORVEX_PCP.PK_LOTE_ENTRADA) violated"),
         QStringLiteral("Registro já existe (chave duplicada).")},
        {QStringLiteral("NOT NULL constraint failed: orvex_pcp__linha_producao.descricao"),
         QStringLiteral("Campo obrigatório não informado.")},
        {QStringLiteral("Falha ao gravar"), QStringLiteral("Falha ao gravar")},
        {QString(), QStringLiteral("Erro não identificado no banco de dados.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        // The positional placeholder :1 is bound under the name "1".
        EXPECT_EQ(
            valor(QStringLiteral("select orvex.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                  {{"1", Variant(caso.mensagem)}})
                .toText(),
            caso.esperado);
    }
}

TEST_F(ObjetosServidor, GravaEZeraInconsistenciasDaSessao) {
    // Inserts one pending inconsistency for company 1 on 15 March 2026, differing only by its key,
    // so two calls give two distinct rows.
    const auto pendente = [](const char* chave) {
        executar(QStringLiteral("insert into orvex_fis.inconsistencia_pendente (codigo_empresa, "
                                "data, chave, especie, documento, descricao_erro) values (1, "
                                ":data, :chave, 'NF', '123', 'Conta contábil não encontrada')"),
                 {{"data", Variant::dateTime(dia(2026, 3, 15))},
                  {"chave", Variant(QString::fromLatin1(chave))}});
    };
    const QString contarGravadas =
        QStringLiteral("select count(*) from orvex_fis.inconsistencia_contabilizacao");
    const QString contarPendentes =
        QStringLiteral("select count(*) from orvex_fis.inconsistencia_pendente");

    pendente("A1");
    pendente("A2");
    // Recording moves both pending rows: two appear in the recorded table and none remain pending.
    executar(
        QStringLiteral("BEGIN  ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(valor(contarGravadas).toInteger(), 2);
    EXPECT_EQ(valor(contarPendentes).toInteger(), 0);
    // Both recorded rows carry the session's user, so max() over them yields that one value.
    EXPECT_EQ(
        valor(QStringLiteral("select max(usuario) from orvex_fis.inconsistencia_contabilizacao"))
            .toText(),
        QStringLiteral("ORVEX_TESTE"));

    pendente("B1");
    // The recorded count of zero comes from the DELETE in the same block. Only the pending count
    // of zero shows what zera_inconsistencia did with row B1.
    executar(
        QStringLiteral("BEGIN  ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                       "DELETE ORVEX_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(valor(contarPendentes).toInteger(), 0);
    EXPECT_EQ(valor(contarGravadas).toInteger(), 0);
}

TEST_F(ObjetosServidor, OrdemVisivelSoDentroDoSeuTurno) {
    // A shift's hours are the times of day of its dates.
    executar(
        QStringLiteral("insert into orvex_pcp.turno values (1, 'A', trunc(sysdate) + 0.25, "
                       "trunc(sysdate) + 0.583333333333)"));  // 06:00-14:00
    // The end time is earlier in the day than the start, so visibility for this shift has to wrap
    // past midnight.
    executar(
        QStringLiteral("insert into orvex_pcp.turno values (3, 'C', "
                       "trunc(sysdate) + 0.916666666667, trunc(sysdate) + 0.25)"));  // 22:00-06:00
    executar(
        QStringLiteral("insert into orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                       "id_linha_producao, id_turno) values (10, 1, 1, NULL)"));
    executar(
        QStringLiteral("insert into orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                       "id_linha_producao, id_turno) values (11, 1, 1, 1)"));
    executar(
        QStringLiteral("insert into orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                       "id_linha_producao, id_turno) values (13, 1, 1, 3)"));
    struct Caso {
        int hora, minuto;
        double ordem;
        qint64 esperado;
    };
    // Each case is hour, minute, order and expected visibility. Order 10 has no shift and is
    // visible at 10:00. Order 11 is visible at 06:00 and 10:00 but not at 05:59 or 14:00, so the
    // start is inclusive and the end exclusive. Order 13 is visible at 23:00 and 05:59 but not at
    // 06:00 or 10:00. Order 99, which is unknown, is not visible.
    const Caso casos[] = {
        {10, 0, 10, 1}, {10, 0, 11, 1}, {10, 0, 13, 0}, {5, 59, 11, 0}, {6, 0, 11, 1},
        {14, 0, 11, 0}, {23, 0, 13, 1}, {5, 59, 13, 1}, {6, 0, 13, 0},  {10, 0, 99, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(::testing::Message()
                     << caso.hora << ':' << caso.minuto << " OP " << caso.ordem);
        // Each case moves the frozen clock to its own time on 15 March 2026 before the call.
        engine::ServerClock::freeze(m_banco.conexao(), dia(2026, 3, 15, caso.hora, caso.minuto));
        // nvl maps a null result to 1, so a case expecting 1 passes whether the function returns 1
        // or null.
        EXPECT_EQ(valor(QStringLiteral("select nvl(ORVEX_PCP.pkg_linha_producao.visualizaOpTurno("
                                       ":op, :linha, 'I'), 1) v from dual"),
                        {{"op", Variant(caso.ordem)}, {"linha", Variant(1.0)}})
                      .toInteger(),
                  caso.esperado);
    }
}

TEST_F(ObjetosServidor, SituacaoDaOrdemSegueSeuHistoricoDeHoras) {
    const QString situacaoTabela = QStringLiteral(
        "select ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(:op) from dual");
    const QString situacaoHistorico = QStringLiteral(
        "select ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(:op) from dual");
    // The order is written as 20 inside the statement, so every row belongs to the order op names
    // below; only id, start, end and situation vary.
    const auto inserir = [](int id, double inicio, const Variant& fim, const char* situacao) {
        executar(QStringLiteral("insert into orvex_pcp.historico_horas_tabela_pcp values "
                                "(:id, 20, :inicio, :fim, :situacao)"),
                 {{"id", Variant(id)},
                  {"inicio", Variant::dateTime(inicio)},
                  {"fim", fim},
                  {"situacao", Variant(QString::fromLatin1(situacao))}});
    };
    const Variant op(20.0);

    // With no history the table status reads Não iniciada and the history situation is null.
    EXPECT_EQ(valor(situacaoTabela, {{"op", op}}).toText(), QStringLiteral("Não iniciada"));
    EXPECT_TRUE(valor(situacaoHistorico, {{"op", op}}).isNull());

    // A single row with both a start and an end makes the order Encerrada.
    inserir(1, dia(2026, 3, 15, 6), Variant::dateTime(dia(2026, 3, 15, 8)), "S");
    EXPECT_EQ(valor(situacaoTabela, {{"op", op}}).toText(), QStringLiteral("Encerrada"));
    EXPECT_EQ(valor(situacaoHistorico, {{"op", op}}).toText(), QStringLiteral("S"));

    // A row with no end makes it Iniciada, and the history situation becomes that row's A. Row 2
    // has both the higher id and the later start, so these cases do not show which of the two
    // decides.
    inserir(2, dia(2026, 3, 15, 9), Variant::null(), "A");
    EXPECT_EQ(valor(situacaoTabela, {{"op", op}}).toText(), QStringLiteral("Iniciada"));
    EXPECT_EQ(valor(situacaoHistorico, {{"op", op}}).toText(), QStringLiteral("A"));
}

TEST_F(ObjetosServidor, PesoBrutoDoProdutoEmbalado) {
    executar(
        QStringLiteral("insert into orvex_ven.embalagem values (2, 'CX', 0.6, 0.01, 1, 0.05)"));
    executar(
        QStringLiteral("insert into orvex_ven.produto (sequencial_produto, codigo_produto, "
                       "id_embalagem) values (102, '100102', 2)"));
    executar(
        QStringLiteral("insert into orvex_ven.produto (sequencial_produto, codigo_produto, "
                       "id_embalagem) values (103, '100103', NULL)"));
    // The inputs are doubles because they are bound as numeric parameters; esperado is a Variant
    // so the unknown product can expect null.
    struct Caso {
        double produto, conteudo, pecas, caixas, taraOrdem;
        Variant esperado;
    };
    const Caso casos[] = {
        {102, 0, 10, 1, 0, Variant(0.7)},     // packaging 0.6 + 10 pieces x 0.01
        {102, 0, 10, 1, 0.8, Variant(0.9)},   // the order's tare replaces the packaging
        {102, 12, 0, 1, 0, Variant(12.6)},    // contents count
        {102, 0, 0, 2, 0, Variant(1.2)},      // two boxes
        {103, 0, 10, 1, 0, Variant(0.0)},     // product without packaging
        {999, 0, 10, 1, 0, Variant::null()},  // unknown product
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(::testing::Message()
                     << caso.produto << " " << caso.pecas << " " << caso.taraOrdem);
        const Variant lido =
            valor(QStringLiteral("select orvex_ven.peso_bruto_produto(:p, :c, :p_qtd_pc, :cx, :t) "
                                 "TARA_TOTAL from dual"),
                  {{"p", Variant(caso.produto)},
                   {"c", Variant(caso.conteudo)},
                   {"p_qtd_pc", Variant(caso.pecas)},
                   {"cx", Variant(caso.caixas)},
                   {"t", Variant(caso.taraOrdem)}});
        // A null expectation is checked with isNull. Numeric results are compared within 1e-9,
        // since sums such as 0.6 + 10 × 0.01 are not exact in floating point.
        if (caso.esperado.isNull()) {
            EXPECT_TRUE(lido.isNull());
        } else {
            EXPECT_NEAR(lido.toFloat(), caso.esperado.toFloat(), 1e-9);
        }
    }
}

TEST_F(ObjetosServidor, EtiquetaDoLoteSegueOFormatoDoDestino) {
    struct Caso {
        QString produto;
        int sequencia;
        Variant formato;
        QString esperado;
    };
    // Every case uses 15 March 2026 at 14:20. DDMMAA gives 150326, PPPPPP the product, and SSS
    // pads the sequence to 004. A null format falls back to date and sequence, 150326-004.
    // AAAAMMDD gives 20260315, and a single S still prints both digits of 12. PPP keeps all seven
    // digits of 1234567, while PPPP pads 77 to 0077. Literal text such as LOTE and the separators
    // is copied as is.
    const Caso casos[] = {
        {QStringLiteral("100105"), 4, Variant(QStringLiteral("DDMMAA-PPPPPP-SSS")),
         QStringLiteral("150326-100105-004")},
        {QStringLiteral("100105"), 4, Variant::null(), QStringLiteral("150326-004")},
        {QStringLiteral("100105"), 12, Variant(QStringLiteral("AAAAMMDD/S")),
         QStringLiteral("20260315/12")},
        {QStringLiteral("1234567"), 1, Variant(QStringLiteral("PPP.SS")),
         QStringLiteral("1234567.01")},
        {QStringLiteral("77"), 1, Variant(QStringLiteral("LOTE PPPP")),
         QStringLiteral("LOTE 0077")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.esperado.toStdString());
        EXPECT_EQ(valor(QStringLiteral("select ORVEX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(:d, :p, "
                                       ":s, :f) ETIQUETA_LOTE from dual"),
                        {{"d", Variant::dateTime(dia(2026, 3, 15, 14, 20))},
                         {"p", Variant(caso.produto)},
                         {"s", Variant(caso.sequencia)},
                         {"f", caso.formato}})
                      .toText(),
                  caso.esperado);
    }
}

TEST_F(ObjetosServidor, PortaSerialEncontradaFicaGravadaNoItemDaBalanca) {
    // Item 7 starts on COM3, so reading COM5 afterwards can only come from the call.
    executar(
        QStringLiteral("insert into orvex_pcp.parametro_balanca_item "
                       "(id_parametro_balanca_item, id_parametro_balanca, porta) "
                       "values (7, 1, 'COM3')"));
    const QString bloco = QStringLiteral(
        "begin\n"
        "  orvex_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca("
        ":p_id_parametro_balanca_item, :p_porta);\n"
        "end;");
    executar(bloco, {{"p_id_parametro_balanca_item", Variant(7.0)},
                     {"p_porta", Variant(QStringLiteral("COM5"))}});
    EXPECT_EQ(valor(QStringLiteral("select porta from orvex_pcp.parametro_balanca_item "
                                   "where id_parametro_balanca_item = 7"))
                  .toText(),
              QStringLiteral("COM5"));
    // Item 8 does not exist; the call must throw DatabaseError carrying ORA-20003, and reaching
    // FAIL means it returned as if it had stored the port.
    try {
        executar(bloco, {{"p_id_parametro_balanca_item", Variant(8.0)},
                         {"p_porta", Variant(QStringLiteral("COM5"))}});
        FAIL() << "an unknown scale item must not pass for stored";
    } catch (const engine::DatabaseError& erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("ORA-20003")))
            << erro.message().toStdString();
    }
}

TEST_F(ObjetosServidor, UsoDoLayoutCarimbadoComORelogioDoServidor) {
    executar(
        QStringLiteral("insert into orvex_ven.layout_exp (id_layout_exp, descricao) "
                       "values (10, 'Caixa')"));
    const double agora = dia(2026, 3, 15, 9, 41);
    engine::ServerClock::freeze(m_banco.conexao(), agora);
    const QString bloco = QStringLiteral(
        " begin \n   orvex_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ");
    executar(bloco, {{"id_layout_exp", Variant(10.0)}});
    // The select needs no where clause because layout 10 is the only row. An exact double
    // comparison holds because the stamp must equal the frozen value itself.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("select data_utilizacao from orvex_ven.layout_exp")).toDateTime(),
        agora);
    // Unlike the scale item, stamping a layout id that does not exist raises no error.
    EXPECT_NO_THROW(executar(bloco, {{"id_layout_exp", Variant(11.0)}}));
}

}  // namespace
