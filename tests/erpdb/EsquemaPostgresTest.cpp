// The ERP stand-in's schema (tables, views, sequences) on PostgreSQL.
#include "ObjetosEsquema.h"

#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "erpdb/ExecutorSql.h"
#include "support/PostgresTestDatabase.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

using namespace erpdb::teste;

namespace {

// Gives each test a fresh server database with the whole schema. m_servidor is declared before
// m_conexao, so it is built first and destroyed last, after the connection has closed.
class EsquemaPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens as the test user, with the same extra flag BaseTeste passes for its first
        // connection.
        m_conexao = std::make_unique<engine::PostgresConnection>(
            m_servidor.uri(QString::fromUtf16(erpdb::usuarioTeste)), true);
        // The schema already exists when each test starts, so any further criarEsquema call in a
        // test is a second creation.
        erpdb::criarEsquema(*m_conexao);
    }
    engine::Variant valor(const QString& comando) {
        // Reads row 0, column 0 directly, so it is meant only for statements that return at least
        // one row.
        return erpdb::sql::executar(*m_conexao, comando).rows.at(0).at(0);
    }

    PostgresTestDatabase m_servidor;
    std::unique_ptr<engine::PostgresConnection> m_conexao;
};

TEST_F(EsquemaPostgres, CriaAsTabelasEVisoesDoEsquema) {
    // Each listed object must answer count(*) on the server and start empty.
    for (const char* objeto : objetosDoEsquema()) {
        SCOPED_TRACE(objeto);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from ") + QString::fromLatin1(objeto))
                      .toInteger(),
                  0);
    }
}

TEST_F(EsquemaPostgres, SequenciasComecamEmUmEAvancam) {
    // The list mixes upper- and lower-case sequence names; each must resolve.
    for (const char* sequencia : {"ORVEX_PCP.SQ_NUMERO_CAIXA", "orvex_pcp.sq_producao_automatica",
                                  "ORVEX_PCP.SQ_LOTE_ENTRADA", "ORVEX_PCP.SQ_LOTE_SEPARACAO"}) {
        SCOPED_TRACE(sequencia);
        const QString comando =
            QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(sequencia));
        // First NEXTVAL on a fresh sequence gives 1, the next call 2.
        EXPECT_EQ(valor(comando).toInteger(), 1);
        EXPECT_EQ(valor(comando).toInteger(), 2);
    }
}

TEST_F(EsquemaPostgres, CriarDuasVezesFalhaSemDeixarNada) {
    // SetUp already built the schema, so this must throw engine::Error. The count below shows the
    // failed attempt left an existing table in place and empty.
    EXPECT_THROW(erpdb::criarEsquema(*m_conexao), engine::Error);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.linha_producao")).toInteger(),
              0);
}

// The server routines give on PostgreSQL what they give on SQLite: one
// table of statements run on both, in order. A text starting with '!' is the expected error.
TEST_F(EsquemaPostgres, AsRotinasDaoNoServidorOQueDaoNoArquivo) {
    // A SQLite file with the same schema in a temporary folder, so the same cases run against both
    // backends.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Opened as the test user, like the server connection, so routines that record the user give
    // the same text on both.
    auto arquivo = erpdb::abrir(pasta.filePath(QStringLiteral("erp.db")),
                                QString::fromUtf16(erpdb::usuarioTeste), true);
    erpdb::criarEsquema(*arquivo);
    // Each case pairs a statement with the expected text of the first column of its first row.
    // Inserts and begin...end blocks return no row and so expect an empty text.
    struct Caso {
        const char* comando;
        const char* texto;
    } casos[] = {
        {"insert into orvex_ven.embalagem (id_embalagem, descricao, peso, peso_por_peca) "
         "values (1, 'Caixa', 0.5, 0.01)",
         ""},
        {"insert into orvex_ven.produto (sequencial_produto, codigo_produto, id_embalagem) "
         "values (10, '100', 1)",
         ""},
        {"insert into orvex_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, "
         "data_inicio, data_fim, situacao) values (1, 5, sysdate - 1, sysdate - 0.5, 'S')",
         ""},
        {"insert into orvex_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, "
         "data_inicio, data_fim, situacao) values (2, 5, sysdate, null, 'A')",
         ""},
        {"insert into orvex_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, "
         "data_inicio, data_fim, situacao) values (3, 6, sysdate - 1, sysdate, 'S')",
         ""},
        {"insert into orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, "
         "id_parametro_balanca) values (7, 1)",
         ""},
        {"insert into orvex_ven.layout_exp (id_layout_exp, descricao) values (3, 'Caixa')", ""},
        {"select orvex.pkg_orvex.get_empresa e from dual", "1"},
        {"begin orvex.pkg_orvex.set_empresa(2); end;", ""},
        {"select orvex.pkg_orvex.get_empresa e from dual", "2"},
        {"begin orvex.pkg_orvex.set_empresa(null); end;", "!ORA-20001: Empresa não informada."},
        {"select orvex_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(5) s from dual",
         "Iniciada"},
        {"select orvex_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(6) s from dual",
         "Encerrada"},
        {"select orvex_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(9) s from dual",
         "Não iniciada"},
        {"select orvex_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(5) s from dual", "A"},
        {"select orvex_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(9) s from dual", ""},
        {"select orvex_ven.peso_bruto_produto(10, 12.5, 4, 2, 0) * 1000 p from dual", "13540"},
        {"select orvex_ven.peso_bruto_produto(10, 12.5, 4, 2, 0.7) * 1000 p from dual", "13940"},
        {"select orvex_ven.peso_bruto_produto(99, 12.5, 4, 2, 0) p from dual", ""},
        {"begin orvex_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(7, ' COM3 '); "
         "end;",
         ""},
        {"select porta from orvex_pcp.parametro_balanca_item where id_parametro_balanca_item = 7",
         "COM3"},
        {"begin orvex_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(8, 'COM1'); end;",
         "!ORA-20003: Item de balança 8 não encontrado."},
        {"begin orvex_ven.pkg_layout_exp.setar_data_utilizacao(3); end;", ""},
        {"select count(*) from orvex_ven.layout_exp where data_utilizacao is not null", "1"},
        {"select orvex.pkg_erro.mensagem_erro('ORA-20001: ORA-20002: Produto inativo') m "
         "from dual",
         "Produto inativo"},
        {"select orvex.pkg_erro.mensagem_erro('ORA-06512: at \"ORVEX.PKG\", line 3\n"
         "  ORA-01403: no data found') m from dual",
         "no data found"},
        {"select orvex.pkg_erro.mensagem_erro('ORA-00001: unique constraint (X) violated') m "
         "from dual",
         "Registro já existe (chave duplicada)."},
        {"select orvex.pkg_erro.mensagem_erro('Falha ao gravar') m from dual", "Falha ao gravar"},
        {"select orvex.pkg_erro.mensagem_erro(null) m from dual",
         "Erro não identificado no banco de dados."},
        {"select orvex_pcp.pkg_lote_separacao.etiqueta_lote(sysdate, '100105', 4, "
         "'DDMMAA-PPPPPP-SSS') e from dual",
         "150326-100105-004"},
        {"select orvex_pcp.pkg_lote_separacao.etiqueta_lote(sysdate, '100105', 4, null) e "
         "from dual",
         "150326-004"},
        {"select orvex_pcp.pkg_lote_separacao.etiqueta_lote(sysdate, '100105', 12, "
         "'AAAAMMDD/S') e from dual",
         "20260315/12"},
        {"select orvex_pcp.pkg_lote_separacao.etiqueta_lote(sysdate, ' 1234567', 1, 'PPP.SS') e "
         "from dual",
         "1234567.01"},
        {"select orvex_pcp.pkg_lote_separacao.etiqueta_lote(null, '77', 1, 'PPPP') e from dual",
         ""},
        // Shifts around the frozen 10:00: 07:00-13:00, 13:00-07:00 and 22:00-12:00 (both
        // across midnight).
        {"insert into orvex_pcp.turno (id_turno, hora_inicio, hora_fim) "
         "values (1, sysdate - 0.125, sysdate + 0.125)",
         ""},
        {"insert into orvex_pcp.turno (id_turno, hora_inicio, hora_fim) "
         "values (2, sysdate + 0.125, sysdate - 0.125)",
         ""},
        {"insert into orvex_pcp.turno (id_turno, hora_inicio, hora_fim) "
         "values (3, sysdate + 0.5, sysdate + 0.0833)",
         ""},
        {"insert into orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, "
         "id_turno) select 20 + id_turno, 1, 1, id_turno from orvex_pcp.turno",
         ""},
        {"insert into orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, "
         "id_turno) values (20, 1, 1, null)",
         ""},
        {"select orvex_pcp.pkg_linha_producao.visualizaopturno(20, 1, 'I') v from dual", "1"},
        {"select orvex_pcp.pkg_linha_producao.visualizaopturno(21, 1, 'I') v from dual", "1"},
        {"select orvex_pcp.pkg_linha_producao.visualizaopturno(22, 1, 'I') v from dual", "0"},
        {"select orvex_pcp.pkg_linha_producao.visualizaopturno(23, 1, 'I') v from dual", "1"},
        {"select orvex_pcp.pkg_linha_producao.visualizaopturno(99, 1, 'I') v from dual", "0"},
        {"insert into orvex_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, "
         "documento, descricao_erro) values (1, sysdate, 'A1', 'NF', '123', 'Sem conta')",
         ""},
        {"insert into orvex_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, "
         "documento, descricao_erro) values (1, sysdate, 'A2', 'NF', '124', 'Sem conta')",
         ""},
        {"begin orvex_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;", ""},
        {"select count(*) from orvex_fis.inconsistencia_pendente", "0"},
        {"select count(distinct id_inconsistencia) || ' ' || max(chave) || ' ' || max(usuario) "
         "from orvex_fis.inconsistencia_contabilizacao",
         "2 A2 ORVEX_TESTE"},
        {"insert into orvex_fis.inconsistencia_pendente (chave) values ('B1')", ""},
        {"begin orvex_fis.pkg_inconsistencia_contabil.zera_inconsistencia; end;", ""},
        {"select count(*) from orvex_fis.inconsistencia_pendente", "0"},
        {"select count(*) from orvex_fis.inconsistencia_contabilizacao", "2"},
        // Numbers and dates as text: Oracle's defaults, then the ERP's Brazilian settings.
        {"select 'x' || 0.5 || '|' || (-2.25) || '|' || 12 t from dual", "x.5|-2.25|12"},
        {"select to_char(0.5) || '|' || to_char(7) t from dual", ".5|7"},
        {"select 'em ' || sysdate t from dual", "em 15-MAR-26"},
        {"select to_char(sysdate) t from dual", "15-MAR-26"},
        {"select peso || ';' || peso_por_peca t from orvex_ven.embalagem", ".5;.01"},
        {"select to_char(1234.5, 'FM9990D00', 'NLS_NUMERIC_CHARACTERS='',.''') t from dual",
         "1234,50"},
        {"begin orvex.set_nls_parameters; end;", ""},
        {"select 'x' || 0.5 || '|' || (-2.25) || '|' || 12 t from dual", "x,5|-2,25|12"},
        {"select to_char(0.5) || '|' || to_char(7) t from dual", ",5|7"},
        {"select 'em ' || sysdate t from dual", "em 15/03/2026"},
        {"select to_char(sysdate) t from dual", "15/03/2026"},
        {"select peso || ';' || peso_por_peca t from orvex_ven.embalagem", ",5;,01"},
        {"select to_char(sysdate, 'DD/MM/YYYY HH24:MI') t from dual", "15/03/2026 10:00"},
        {"select to_char(1234.5, 'FM9990D00', 'NLS_NUMERIC_CHARACTERS=''.,''') t from dual",
         "1234.50"},
    };
    // SQLite runs first, then PostgreSQL. Each backend walks the whole list from the top on its
    // own database and session. Later selects read rows earlier inserts wrote, and the NLS cases
    // rely on set_nls_parameters coming after the default-format checks.
    for (engine::Connection* conexao : {static_cast<engine::Connection*>(arquivo.get()),
                                        static_cast<engine::Connection*>(m_conexao.get())}) {
        SCOPED_TRACE(conexao == m_conexao.get() ? "PostgreSQL" : "SQLite");
        // Both clocks freeze at the same 10:00 instant, so sysdate-based rows give the same
        // results on each backend. Shift trace: tabela 21 (turno 1) holds 10:00, giving 1; 22
        // (turno 2, 13:00-07:00) does not, giving 0. 23 (turno 3, 22:00 to 10:00+0.0833 day, about
        // 12:00) does, giving 1; 20 has no shift and gives 1; 99 does not exist and gives 0.
        engine::ServerClock::freeze(
            *conexao, engine::toDayCount(QDateTime(QDate(2026, 3, 15), QTime(10, 0))));
        for (const Caso& caso : casos) {
            QString obtido;
            try {
                const engine::ResultSet resultado =
                    erpdb::sql::executar(*conexao, QString::fromUtf8(caso.comando));
                // A statement without rows leaves obtido empty.
                if (!resultado.rows.empty())
                    obtido = resultado.rows.at(0).at(0).toText();
            } catch (const engine::Error& erro) {
                // An engine::Error becomes '!' plus its message; any other exception type is not
                // caught here.
                obtido = QLatin1Char('!') + erro.message();
            }
            // The statement is streamed after a mismatch to tell which case failed.
            EXPECT_EQ(obtido, QString::fromUtf8(caso.texto)) << caso.comando;
        }
    }
}

// The NLS settings are the session's, as Oracle keeps them: a rollback of the transaction
// that set them keeps them, and another session keeps Oracle's defaults.
TEST_F(EsquemaPostgres, NlsDaSessaoSobreviveAoRollbackENaoPassaAOutra) {
    // Same SQLite setup as the previous test, in its own temporary file.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto arquivo = erpdb::abrir(pasta.filePath(QStringLiteral("erp.db")),
                                QString::fromUtf16(erpdb::usuarioTeste), true);
    erpdb::criarEsquema(*arquivo);
    // Concatenating 2.5 with an empty string shows the session's decimal separator. It is '2,5'
    // after set_nls_parameters and '2.5' under Oracle's defaults.
    const auto texto = [](engine::Connection& conexao) {
        return erpdb::sql::executar(conexao, QStringLiteral("select 2.5 || '' t from dual"))
            .rows.at(0)
            .at(0)
            .toText();
    };
    for (engine::Connection* conexao : {static_cast<engine::Connection*>(arquivo.get()),
                                        static_cast<engine::Connection*>(m_conexao.get())}) {
        SCOPED_TRACE(conexao == m_conexao.get() ? "PostgreSQL" : "SQLite");
        // The NLS call and the insert share one transaction, so the rollback covers both.
        conexao->begin();
        erpdb::sql::executar(*conexao, QStringLiteral("begin orvex.set_nls_parameters; end;"));
        erpdb::sql::executar(
            *conexao, QStringLiteral("insert into orvex_ven.embalagem (id_embalagem) values (1)"));
        conexao->rollback();
        // The comma survives the rollback while the inserted row is gone. Together the two checks
        // separate session settings from transactional data.
        EXPECT_EQ(texto(*conexao), QStringLiteral("2,5"));
        EXPECT_EQ(erpdb::sql::executar(*conexao,
                                       QStringLiteral("select count(*) from orvex_ven.embalagem"))
                      .rows.at(0)
                      .at(0)
                      .toInteger(),
                  0);
    }
    // A fresh server session never ran set_nls_parameters, so it shows the point separator. Only
    // the server is checked for another session.
    engine::PostgresConnection outra(m_servidor.uri(QString::fromUtf16(erpdb::usuarioTeste)));
    EXPECT_EQ(texto(outra), QStringLiteral("2.5"));
}

// The server's own wording of the errors the ERP names by code gets the same operator's
// text: the messages of real failed statements, and the two sides of a foreign key.
TEST_F(EsquemaPostgres, MensagemErroTraduzOsErrosDoServidor) {
    // Returns the server's wording for a statement expected to fail. If the statement succeeds it
    // returns an empty string, which then fails the comparison.
    const auto mensagemDe = [this](const char* comando) {
        try {
            erpdb::sql::executar(*m_conexao, QString::fromUtf8(comando));
        } catch (const engine::Error& erro) {
            return erro.message();
        }
        return QString();
    };
    // The message goes in as bound parameter :1, so its quotes and newlines need no escaping in
    // the SQL text.
    const auto mensagemErro = [this](const QString& mensagem) {
        return erpdb::sql::executar(
                   *m_conexao,
                   QStringLiteral("select orvex.pkg_erro.mensagem_erro(:1) m from dual"),
                   {engine::Variant(mensagem)})
            .rows.at(0)
            .at(0)
            .toText();
    };
    // Seeds id 1 so the first case below hits a duplicate key.
    erpdb::sql::executar(
        *m_conexao, QStringLiteral("insert into orvex_ven.embalagem (id_embalagem) values (1)"));
    // The first two messages come from real failures on this server. The foreign-key cases are
    // written out as text: one wording for the inserting side, one for the deleting side.
    const struct {
        QString mensagem;
        const char* esperado;
    } casos[] = {
        {mensagemDe("insert into orvex_ven.embalagem (id_embalagem) values (1)"),
         "Registro já existe (chave duplicada)."},
        {mensagemDe("insert into orvex_ven.embalagem (id_embalagem) values (null)"),
         "Campo obrigatório não informado."},
        {QStringLiteral("insert or update on table \"lote\" violates foreign key constraint "
                        "\"fk_lote_ordem\""),
         "Registro relacionado não encontrado."},
        {QStringLiteral("update or delete on table \"ordem\" violates foreign key constraint "
                        "\"fk_lote_ordem\" on table \"lote\""),
         "Registro possui dependentes e não pode ser excluído."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensagem.toStdString());
        EXPECT_EQ(mensagemErro(caso.mensagem), QString::fromUtf8(caso.esperado));
    }
}

// The scratch tables are private to each session: another connection neither sees nor
// deletes the rows of this one, and its routines record only its own inconsistencies.
TEST_F(EsquemaPostgres, TabelasDeTrabalhoSaoDeCadaSessao) {
    // A second server session on the same database, as the same user.
    engine::PostgresConnection outra(m_servidor.uri(QString::fromUtf16(erpdb::usuarioTeste)));
    const auto executarEm = [](engine::Connection& conexao, const char* comando) {
        const engine::ResultSet resultado =
            erpdb::sql::executar(conexao, QString::fromUtf8(comando));
        return resultado.rows.empty() ? QString() : resultado.rows.at(0).at(0).toText();
    };
    // Both sessions insert under the same key 1 and each leaves one pending inconsistency.
    for (engine::Connection* conexao : {static_cast<engine::Connection*>(m_conexao.get()),
                                        static_cast<engine::Connection*>(&outra)}) {
        executarEm(*conexao, "insert into orvex.clausula_in (chave, numero) values (1, 10)");
        executarEm(*conexao, "insert into orvex_fis.inconsistencia_pendente (chave) values ('X')");
    }
    // m_conexao now holds numbers 10 and 11 under key 1; outra holds only its 10.
    executarEm(*m_conexao, "insert into orvex.clausula_in (chave, numero) values (1, 11)");
    // outra counts only its own row.
    EXPECT_EQ(executarEm(outra, "select count(*) from orvex.clausula_in"), QStringLiteral("1"));
    // The delete in outra removes only outra's row, so m_conexao's sum stays 10 + 11 = 21.
    executarEm(outra, "delete orvex.clausula_in where chave = 1");
    EXPECT_EQ(executarEm(*m_conexao, "select sum(numero) from orvex.clausula_in where chave = 1"),
              QStringLiteral("21"));

    // Clearing in outra leaves m_conexao's single 'X' pending row untouched.
    executarEm(outra, "begin orvex_fis.pkg_inconsistencia_contabil.zera_inconsistencia; end;");
    EXPECT_EQ(executarEm(*m_conexao, "select count(*) from orvex_fis.inconsistencia_pendente"),
              QStringLiteral("1"));
    // m_conexao records its own pending row. outra then reads exactly one row in
    // inconsistencia_contabilizacao, so recorded rows are visible across sessions.
    executarEm(*m_conexao,
               "begin orvex_fis.pkg_inconsistencia_contabil.grava_inconsistencia; end;");
    EXPECT_EQ(executarEm(outra, "select count(*) from orvex_fis.inconsistencia_contabilizacao"),
              QStringLiteral("1"));
}

// A session whose own key setting is missing or names another process (a client that did
// not start through ora_session_start) finds its key from its process and start, and so
// keeps seeing and deleting its own scratch rows.
TEST_F(EsquemaPostgres, TabelasDeTrabalhoSemAChaveGuardadaAchamASessao) {
    // Counts this session's rows under key 4 through the fixture's valor.
    const auto contar = [&] {
        return valor(QStringLiteral("select count(*) from orvex.clausula_in where chave = 4"))
            .toInteger();
    };
    erpdb::sql::executar(*m_conexao,
                         QStringLiteral("insert into orvex.clausula_in (chave) values (4)"));
    // The key setting is overwritten with each value in turn; after each one, the row inserted
    // before the loop must still be counted.
    for (const char* chave : {"", "1@0"}) {
        SCOPED_TRACE(chave);
        // With false as its last argument, set_config keeps the value for the rest of the session,
        // not just the current transaction.
        m_conexao->executeNative(QStringLiteral("SELECT set_config('orvex.sessao', '%1', false)")
                                     .arg(QLatin1String(chave)));
        EXPECT_EQ(contar(), 1);
    }
    // The delete runs while the last overwritten key, '1@0', is still set, and it must still
    // remove this session's row.
    erpdb::sql::executar(*m_conexao, QStringLiteral("delete orvex.clausula_in where chave = 4"));
    EXPECT_EQ(contar(), 0);
}

// The rows a session leaves in the scratch tables go when another session starts, once it
// ended (closed, or killed as a crashed station's is); a live session keeps its rows, even
// when the sessions' time zones differ.
TEST_F(EsquemaPostgres, LinhasDeSessoesEncerradasSaemQuandoOutraComeca) {
    // Every connection here uses the test user's URI, so all sessions share one database.
    const QString uri = m_servidor.uri(QString::fromUtf16(erpdb::usuarioTeste));
    const auto executarEm = [](engine::Connection& conexao, const QString& comando) {
        const engine::ResultSet resultado = erpdb::sql::executar(conexao, comando);
        return resultado.rows.empty() ? engine::Variant() : resultado.rows.at(0).at(0);
    };
    // Leaves one row in each scratch table and returns the session's backend pid, used below to
    // tell when that session has ended.
    const auto deixarLinhas = [&](engine::Connection& conexao) {
        executarEm(conexao, QStringLiteral("insert into orvex.clausula_in (chave) values (1)"));
        executarEm(
            conexao,
            QStringLiteral("insert into orvex_fis.inconsistencia_pendente (chave) values (1)"));
        return executarEm(conexao, QStringLiteral("select pg_backend_pid() from dual")).toInteger();
    };
    const auto linhas = [&](engine::Connection& conexao, const char* tabela) {
        return executarEm(conexao,
                          QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela))
            .toInteger();
    };
    // These are the live session's rows, which must survive to the end.
    deixarLinhas(*m_conexao);
    // Gives the live session a time zone unlike the others'. Its own row must still be counted
    // right afterwards.
    m_conexao->executeNative(QStringLiteral("SET TimeZone = 'Pacific/Chatham'"));
    EXPECT_EQ(linhas(*m_conexao, "orvex.clausula_in"), 1);

    // fechada is held through unique_ptr so it can be closed mid-test with reset. morta stays open
    // on the client side.
    auto fechada = std::make_unique<engine::PostgresConnection>(uri);
    engine::PostgresConnection morta(uri);
    const qint64 pidFechada = deixarLinhas(*fechada);
    const qint64 pidMorta = deixarLinhas(morta);
    fechada.reset();
    // Ends morta's server process from an admin connection while its client object still exists.
    PostgresTestDatabase::admin("SELECT pg_terminate_backend(" + QByteArray::number(pidMorta) +
                                ")");
    // Polls every 50 ms for up to 30000 ms until neither pid appears in pg_stat_activity. On
    // timeout the loop just stops and the checks below may fail.
    const QDeadlineTimer prazo(30000);
    while (executarEm(*m_conexao, QStringLiteral("select count(*) from pg_stat_activity where "
                                                 "pid in (%1, %2)")
                                      .arg(pidFechada)
                                      .arg(pidMorta))
                   .toInteger() > 0 &&
           !prazo.hasExpired())
        QThread::msleep(50);
    // No new session has started yet, so clausula_in_sessao still holds three rows: one per
    // session that called deixarLinhas.
    EXPECT_EQ(linhas(*m_conexao, "orvex.clausula_in_sessao"), 3);

    // Starting nova removes the two ended sessions' rows, leaving the live session's single row in
    // each table.
    engine::PostgresConnection nova(uri);
    EXPECT_EQ(linhas(nova, "orvex.clausula_in_sessao"), 1);
    EXPECT_EQ(linhas(nova, "orvex_fis.inconsistencia_pendente_sessao"), 1);
    // nova itself inserted nothing, so its own view of the scratch table is empty.
    EXPECT_EQ(linhas(nova, "orvex.clausula_in"), 0);
    // The live session, despite its different time zone, keeps its rows in both tables.
    EXPECT_EQ(linhas(*m_conexao, "orvex.clausula_in"), 1);
    EXPECT_EQ(linhas(*m_conexao, "orvex_fis.inconsistencia_pendente"), 1);
}

}  // namespace
