/*
 * Builds the demo plant once for the whole suite on a schema-only test database, with the server
 * clock frozen at 10:30 on hoje, then checks what the demo holds through queries on the default
 * host database. One helper lists console lines for whichever database name it is given, so a
 * per-user session can be queried the same way. Another opens a layout's stored SQL with every
 * parameter bound from a fixed table of values, so label templates and field lists can be compared
 * to the columns that SQL returns. Tests share the one database and mostly only read it, but the
 * sequence checks draw nextval, which moves the shared sequences forward.
 */
#include "BancoTeste.h"
#include "Consulta.h"

#include "engine/Errors.h"
#include "engine/OracleDialect.h"
#include "engine/SqliteConnection.h"
#include "host/BancoDados.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace erpdb::teste;
using engine::Variant;

namespace {

// The demo plant is built once, on a frozen server clock, for every test of this file.
class PlantaDemo : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The clock is frozen before the demo is built
    // because the order and event tests look for rows dated hoje.
    static void SetUpTestSuite() {
        s_banco = new BancoTeste(BancoTeste::Conteudo::SomenteEsquema);
        engine::ServerClock::freeze(s_banco->conexao(), hoje + 10.5 / 24.0);
        // The station name is given in lower case and is read back below as ESTACAO07; the printer
        // path comes back as porta_impressora_1.
        erpdb::criarPlantaDemo(s_banco->conexao(),
                               {QStringLiteral("estacao07"), QStringLiteral("/tmp/zebra.prn")});
    }
    // Runs after the suite's last test; the pointer is reset so nothing reaches the deleted
    // database.
    static void TearDownTestSuite() {
        delete s_banco;
        s_banco = nullptr;
    }

    // Midnight of 16 March 2026, the day the order and event tests filter by.
    static inline const double hoje = dia(2026, 3, 16);
    static inline BancoTeste* s_banco = nullptr;
};

// The console's line list: "TODAS" and the active automated lines of the user's companies
// that are assigned to the user.
QStringList linhasDoConsole(const QString& banco = host::kBancoDados) {
    // The TODAS row has id 0 and a null supplier. union drops duplicate rows, and order by 2 sorts
    // by description, so TODAS follows the LINHA entries. Only active automated lines of permitted
    // companies, assigned to the session's trimmed user, are listed.
    engine::Query consulta = abrirConsulta(
        QStringLiteral(
            "select 0 id_linha_producao, 'TODAS' descricao, NULL fornecedor from dual\n"
            "union\n"
            "select l.id_linha_producao, l.descricao, l.fornecedor_esteira_automat\n"
            "  from orvex_pcp.linha_producao l\n"
            "  join orvex_fis.empresa e on e.codigo_empresa = l.codigo_empresa\n"
            "  join orvex_pcp.usuario_linha_producao u on u.id_linha_producao = "
            "l.id_linha_producao\n"
            " where l.codigo_empresa in (select codigo_empresa from orvex.empresas_permitidas)\n"
            "   and l.ativa = 1 and l.UTILIZA_ESTEIRA_AUTOMATIZADA = 1\n"
            "   and u.usuario = trim(user)\n"
            " order by 2"),
        {}, banco);
    QStringList linhas;
    // Each row becomes description/supplier; a null supplier leaves the part after the slash
    // empty, as in TODAS/.
    for (; !consulta.Eof(); consulta.Next()) {
        linhas << consulta.FieldByName(QStringLiteral("descricao")).asString() + QLatin1Char('/') +
                      consulta.FieldByName(QStringLiteral("fornecedor")).asString();
    }
    return linhas;
}

TEST_F(PlantaDemo, UmaLinhaAutomaticaPorFornecedorEUmaSerialPorEmpresa) {
    const QStringList esperadas = {
        QStringLiteral("LINHA 01 - ESTEIRA APLIPACK/Aplipack"),
        QStringLiteral("LINHA 02 - ESTEIRA TORFRESMA/Torfresma"),
        QStringLiteral("LINHA 03 - ESTEIRA ASUAN/Asuan"),
        QStringLiteral("LINHA 04 - LEITOR E BALANÇA/"),
        QStringLiteral("LINHA 05 - FILIAL LEITOR E BALANÇA/"),
        QStringLiteral("TODAS/"),
    };
    // The default session sees five lines plus TODAS, sorted by description.
    EXPECT_EQ(linhasDoConsole(), esperadas);
}

TEST_F(PlantaDemo, LinhasAtribuidasAosDoisUsuariosDaDemoESoAEles) {
    for (const QString& usuario : {QStringLiteral("ORVEX_DEMO"), QStringLiteral("OUTRO")}) {
        SCOPED_TRACE(usuario.toStdString());
        const auto sessao = s_banco->abrirSessao(usuario);
        engine::Database banco(QStringLiteral("Sessao_Usuario"));
        // The user's session is registered under the name Sessao_Usuario, which the helper then
        // queries instead of the default database.
        banco.setHandle(sessao.get());
        // The demo user sees its five lines and TODAS, while OUTRO gets only the TODAS row.
        EXPECT_EQ(linhasDoConsole(QStringLiteral("Sessao_Usuario")).size(),
                  usuario == QStringLiteral("OUTRO") ? 1 : 6);
        // The handle is cleared before the session goes out of scope at the end of the iteration,
        // so the registered name does not keep pointing at it.
        banco.setHandle(nullptr);
    }
}

TEST_F(PlantaDemo, CadaLinhaAutomaticaTemOrdemAbertaParaHojeComPreEtiquetasAPesar) {
    engine::Query linhas =
        abrirConsulta(QStringLiteral("select id_linha_producao from orvex_pcp.linha_producao "
                                     "where ativa = 1 and utiliza_esteira_automatizada = 1"));
    int contadas = 0;
    // contadas grows with each Next, so after the loop it holds the number of active automated
    // lines.
    for (; !linhas.Eof(); linhas.Next(), ++contadas) {
        const Variant linha = linhas.Fields(0).value();
        SCOPED_TRACE(linha.toText().toStdString());
        // Each line has at least one open order, with an open item, programmed for hoje.
        EXPECT_GE(
            valor(QStringLiteral(
                      "select count(*) from orvex_pcp.tabela_pcp t\n"
                      "  join orvex_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp\n"
                      " where t.id_linha_producao = :linha and t.situacao = 'A'\n"
                      "   and i.situacao = 'A' and t.data_programacao = :data"),
                  {{"linha", linha}, {"data", Variant::dateTime(hoje)}})
                .toInteger(),
            1);
        // Each line has at least two pre-labels still free: not tied to a separation lot and not
        // used by any automatic production event.
        EXPECT_GE(
            valor(QStringLiteral(
                      "select count(*) from orvex_pcp.pre_etiqueta pe\n"
                      " where pe.id_linha_producao = :linha and pe.id_lote_separacao is null\n"
                      "   and not exists (select 1 from orvex_pcp.producao_automatica pa\n"
                      "                    where pa.id_pre_etiqueta = pe.id_pre_etiqueta)"),
                  {{"linha", linha}})
                .toInteger(),
            2);
    }
    // Five active automated lines, matching the five LINHA entries of the console list.
    EXPECT_EQ(contadas, 5);
}

TEST_F(PlantaDemo, ParametrosDaEstacaoNomeada) {
    engine::Query estacao = abrirConsulta(
        QStringLiteral(
            "select p.codigo_empresa, p.porta_leitor, p.string_fim_leitor, p.porta_impressora_1,\n"
            "       p.resolucao_impressora_zebra, i.comunicacao, i.porta, i.ip, i.ip_porta\n"
            "  from orvex_pcp.parametro_balanca p\n"
            "  join orvex_pcp.parametro_balanca_item i on i.id_parametro_balanca = "
            "p.id_parametro_balanca\n"
            " where p.estacao = :estacao and nvl(i.padrao, 1) = 1 order by 1"),
        {{"estacao", Variant(QStringLiteral("ESTACAO07"))}});
    // nvl treats an item with no padrao as a default. Rows are ordered by company, so the reads
    // below see the first company's row.
    ASSERT_EQ(estacao.RecordCount(), 2);  // one row per company
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("porta_leitor")).asString(),
              QStringLiteral("COM2"));
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("string_fim_leitor")).asString(),
              QStringLiteral("\r"));
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("porta_impressora_1")).asString(),
              QStringLiteral("/tmp/zebra.prn"));
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("resolucao_impressora_zebra")).asString(),
              QStringLiteral("1"));
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("comunicacao")).asString(), QStringLiteral("S"));
    EXPECT_EQ(estacao.FieldByName(QStringLiteral("porta")).asString(), QStringLiteral("COM3"));

    engine::Query ip = abrirConsulta(
        QStringLiteral("select b.estacao, i.padrao, i.ip, i.ip_porta, i.tamanho_buffer,\n"
                       "       b.inicio_string\n"
                       "  from orvex_pcp.parametro_balanca_item i\n"
                       "  join orvex_pcp.parametro_balanca b\n"
                       "    on b.id_parametro_balanca = i.id_parametro_balanca\n"
                       " where i.comunicacao = 'I' order by i.id_parametro_balanca_item"));
    // The named station has an IP scale beside its serial default; ESTACAO02 weighs on it,
    // framed by STX and 25 characters.
    ASSERT_EQ(ip.RecordCount(), 2);
    for (; !ip.Eof(); ip.Next()) {
        EXPECT_EQ(ip.FieldByName(QStringLiteral("ip")).asString(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(ip.FieldByName(QStringLiteral("ip_porta")).asInteger(), 4001);
    }
    // The loop left the query at Eof. First rewinds to the named station's IP item, which is not
    // its default.
    ip.First();
    EXPECT_EQ(ip.FieldByName(QStringLiteral("padrao")).asInteger(), 0);
    // The second IP item belongs to ESTACAO02 and is that station's default.
    ip.Next();
    EXPECT_EQ(ip.FieldByName(QStringLiteral("estacao")).asString(), QStringLiteral("ESTACAO02"));
    EXPECT_EQ(ip.FieldByName(QStringLiteral("padrao")).asInteger(), 1);
    EXPECT_EQ(ip.FieldByName(QStringLiteral("tamanho_buffer")).asInteger(), 25);
    EXPECT_EQ(ip.FieldByName(QStringLiteral("inicio_string")).asInteger(), 2);
}

// Values for every parameter a demo layout's SQL may name.
Variant valorDoParametro(const QString& nome, const Variant& idEvento) {
    if (nome == QLatin1String("NUMERO_CAIXA"))
        return idEvento;
    if (nome == QLatin1String("PESO_LIQUIDO"))
        return Variant(12.03);
    if (nome == QLatin1String("PESO_BRUTO"))
        return Variant(12.48);
    if (nome == QLatin1String("DATA_PRODUCAO"))
        return Variant::dateTime(dia(2026, 3, 16));
    if (nome == QLatin1String("DATA_VALIDADE"))
        return Variant::dateTime(dia(2026, 4, 30));
    if (nome == QLatin1String("QUANTIDADE"))
        return Variant(12);
    if (nome == QLatin1String("CODIGO_EMPRESA"))
        return Variant(1.0);
    if (nome == QLatin1String("SEQUENCIAL_PRODUTO"))
        return Variant(101.0);
    // An unknown name records a test failure but still returns null, so the query can open and the
    // rest of the test runs.
    ADD_FAILURE() << "parameter not known to label printing: " << nome.toStdString();
    return Variant::null();
}

engine::Query abrirSqlDoLayout(const QString& comando) {
    // The earliest automatic production event supplies the box number, and its id is passed on as
    // text.
    const Variant idEvento = valor(
        QStringLiteral("select min(id_producao_automatica) from orvex_pcp.producao_automatica"));
    engine::Query consulta(host::kBancoDados);
    consulta.setSql(comando);
    // Parameter names are taken from the SQL text itself, so every one a layout names is bound
    // before Open.
    for (const QString& nome : engine::parameterNamesOf(comando)) {
        consulta.ParamByName(nome).setValue(valorDoParametro(nome, Variant(idEvento.toText())));
    }
    consulta.Open();
    return consulta;
}

TEST_F(PlantaDemo, LayoutsNovosTemZplNasTresResolucoesEOSqlDaTodasAsColunas) {
    engine::Query layouts = abrirConsulta(QStringLiteral(
        "select id_layout_exp, sql, layout_etiqueta, layout_etiqueta_300dpi, "
        "layout_etiqueta_600dpi from orvex_ven.layout_exp where novo_layout = 1 order by 1"));
    ASSERT_EQ(layouts.RecordCount(), 2);
    // Matches template fields such as <<PESO_LIQUIDO>> or <<UNICODE PESO_LIQUIDO>>, capturing
    // PESO_LIQUIDO in both.
    static const QRegularExpression marcador(QStringLiteral("<<(?:UNICODE )?([A-Z_0-9]+)>>"));
    for (; !layouts.Eof(); layouts.Next()) {
        SCOPED_TRACE(layouts.Fields(0).asString().toStdString());
        const engine::Query dados =
            abrirSqlDoLayout(layouts.FieldByName(QStringLiteral("sql")).asString());
        // The layout's SQL must return exactly one row for the bound event, so the column list
        // comes from a real result.
        ASSERT_EQ(dados.RecordCount(), 1);
        const QStringList colunas = dados.fieldNames();
        for (const char* resolucao :
             {"layout_etiqueta", "layout_etiqueta_300dpi", "layout_etiqueta_600dpi"}) {
            const QString zpl = layouts.FieldByName(QString::fromLatin1(resolucao)).asString();
            // Each of the three resolutions must hold a complete ZPL label, opening with ^XA and
            // closing with ^XZ.
            EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA")) &&
                        zpl.endsWith(QStringLiteral("^XZ")))
                << resolucao;
            for (const auto& achado : marcador.globalMatch(zpl)) {
                // Every field a template names must be among the columns the SQL returns.
                EXPECT_TRUE(colunas.contains(achado.captured(1)))
                    << resolucao << " names " << achado.captured(1).toStdString();
            }
        }
    }
    // Layout 10's SQL formats the bound 12.03 as 12,030, with a decimal comma and three places. It
    // formats the 30 April 2026 date as 30/04/2026.
    const engine::Query caixa = abrirSqlDoLayout(
        valor(QStringLiteral("select sql from orvex_ven.layout_exp where id_layout_exp = 10"))
            .toText());
    EXPECT_EQ(caixa.FieldByName(QStringLiteral("PESO_LIQUIDO")).asString(),
              QStringLiteral("12,030"));
    EXPECT_EQ(caixa.FieldByName(QStringLiteral("DATA_VALIDADE")).asString(),
              QStringLiteral("30/04/2026"));
}

TEST_F(PlantaDemo, LayoutsAntigosTemCamposQueOSqlDevolve) {
    engine::Query layouts = abrirConsulta(QStringLiteral(
        "select id_layout_exp, sql from orvex_ven.layout_exp where novo_layout = 0 order by 1"));
    ASSERT_EQ(layouts.RecordCount(), 2);
    for (; !layouts.Eof(); layouts.Next()) {
        SCOPED_TRACE(layouts.Fields(0).asString().toStdString());
        const engine::Query dados =
            abrirSqlDoLayout(layouts.FieldByName(QStringLiteral("sql")).asString());
        ASSERT_EQ(dados.RecordCount(), 1);
        // Old layouts list their fields as rows of layout_exp_campo under the layout's records;
        // only types V and U are checked against the SQL.
        engine::Query campos =
            abrirConsulta(QStringLiteral("select l.conteudo from orvex_ven.layout_exp_campo l\n"
                                         "  join orvex_ven.layout_exp_registro r on "
                                         "r.id_layout_exp_registro = l.id_layout_exp_registro\n"
                                         " where r.id_layout_exp = :id and l.tipo in ('V', 'U')"),
                          {{"id", layouts.Fields(0).value()}});
        // At least one such field must exist, so the loop below checks something.
        ASSERT_FALSE(campos.Eof());
        for (; !campos.Eof(); campos.Next()) {
            EXPECT_TRUE(dados.fieldNames().contains(campos.Fields(0).asString()))
                << campos.Fields(0).asString().toStdString();
        }
    }
}

TEST_F(PlantaDemo, EventosDeHojeDeVariosTipos) {
    // Appends the given condition to a count of today's automatic events; trunc(data_criacao)
    // matches hoje whatever the time of creation.
    const auto contar = [](const char* condicao) {
        return valor(QStringLiteral("select count(*) from orvex_pcp.producao_automatica "
                                    "where trunc(data_criacao) = :hoje and origem_automatica = 1 "
                                    "and ") +
                         QString::fromLatin1(condicao),
                     {{"hoje", Variant::dateTime(hoje)}})
            .toInteger();
    };
    // Four events created an entry lot, one each carries an ERROR_0005 or ERROR_0008 message, and
    // two have no pre-label.
    EXPECT_EQ(contar("mensagem_erro = 'Gerado Lote Entrada' and id_lote_entrada is not null"), 4);
    EXPECT_EQ(contar("mensagem_erro like 'ERROR_0005:%'"), 1);
    EXPECT_EQ(contar("mensagem_erro like 'ERROR_0008:%'"), 1);
    EXPECT_EQ(contar("id_pre_etiqueta is null"), 2);

    // Every stored box has its stock row, numbered with the company's picture and the line's
    // factory code, and the sequences go on after the demo's values.
    engine::Query caixas = abrirConsulta(QStringLiteral(
        "select le.numero_caixa from orvex_pcp.producao_automatica pa\n"
        "  join orvex_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada"));
    ASSERT_EQ(caixas.RecordCount(), 4);
    for (; !caixas.Eof(); caixas.Next()) {
        // A box number is eleven characters: eight digits followed by 012.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}012$"))
                        .match(caixas.Fields(0).asString())
                        .hasMatch())
            << caixas.Fields(0).asString().toStdString();
    }
    // With four lots stored, the lot sequence's next value is 5; drawing it advances the shared
    // sequence.
    EXPECT_EQ(
        valor(QStringLiteral("select orvex_pcp.sq_lote_entrada.nextval from dual")).toInteger(), 5);
    // The event sequence must already be past the highest stored id, so new events do not reuse a
    // demo id.
    EXPECT_GT(valor(QStringLiteral("select orvex_pcp.sq_producao_automatica.nextval from dual"))
                  .toInteger(),
              valor(QStringLiteral(
                        "select max(id_producao_automatica) from orvex_pcp.producao_automatica"))
                  .toInteger());
}

TEST_F(PlantaDemo, TaraDaCaixaComSacoPlasticoComoNoEventoGravado) {
    // Contra filé (packaging 0.600 with 0.050 of plastic, 0.010 per piece), 10 pieces: the
    // total tare 0.700 less the plastic discount 0.550 gives the 0.150 stored in the demo.
    EXPECT_NEAR(
        valor(QStringLiteral("select orvex_ven.peso_bruto_produto(102, 0, 10, 1, 0) from dual"))
            .toFloat(),
        0.7, 1e-9);
    EXPECT_NEAR(valor(QStringLiteral("select tara_total from orvex_pcp.lote_entrada "
                                     "where sequencial_produto = 102"))
                    .toFloat(),
                0.15, 1e-9);
}

TEST_F(PlantaDemo, ConfiguracaoGeralTemUmaLinha) {
    // The general configuration must hold exactly one row, with utiliza_rendimento at 0.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex.config_orvex")).toInteger(), 1);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT utiliza_rendimento FROM ORVEX.CONFIG_ORVEX")).toInteger(), 0);
}

// Six active lines against the five automated ones counted above means one active line does not
// use the automated belt. The four layouts are the two new and the two old ones checked above.
TEST_F(PlantaDemo, ResumoContaLinhasProdutosOrdensELayouts) {
    const QString texto = erpdb::resumo(s_banco->conexao());
    EXPECT_TRUE(texto.contains(QStringLiteral("Linhas de produção ativas: 6")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Produtos: 6"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Ordens de produção abertas: 6")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Layouts de etiqueta: 4"))) << texto.toStdString();
}

}  // namespace

namespace {

// The fixture other subsystems use: demo plant with the default options.
TEST(BancoTesteComPlantaDemo, EstacaoPadraoEBancoRegistrado) {
    // Built with demo content and default options, this database has the default station ESTACAO01
    // with two rows, and its session user is the test user.
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_pcp.parametro_balanca "
                                   "where estacao = 'ESTACAO01'"))
                  .toInteger(),
              2);
    EXPECT_EQ(valor(QStringLiteral("select user from dual")).toText(),
              QStringLiteral("ORVEX_TESTE"));
}

}  // namespace
