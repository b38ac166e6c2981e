#include "EtiquetasComBanco.h"

#include "engine/Query.h"
#include "host/BancoDados.h"

using engine::Variant;

namespace {

// Parameters are looked up by the name i + 1, so args[0] fills :1 and args[2] fills :3; an empty
// vector binds nothing.
void vincular(engine::Query& q, const std::vector<Variant>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        q.ParamByName(QString::number(i + 1)).setValue(args[i]);
    }
}

}  // namespace

void EtiquetasComBanco::SetUp() {
    m_banco = std::make_unique<erpdb::teste::BancoTeste>();
    m_operador = &OperadorGravador::instalar();
    // The lambda holds its own copy of the shared counter, so the counter stays alive as long as
    // the hook does; each pause increments it instead of sleeping.
    const auto pausas = m_pausas;
    labels::TGeraEtiquetaTesteira::definirEspera(
        [pausas](std::chrono::milliseconds) { ++*pausas; });

    executar(
        QStringLiteral("INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, sif) "
                       "VALUES (1, 'Frigorífico Teste', '123')"));
    executar(
        QStringLiteral("INSERT INTO orvex_pcp.linha_producao (id_linha_producao, codigo_empresa, "
                       "descricao, codigo_fabrica) VALUES (10, 1, 'Linha 1', '12')"));
    executar(
        QStringLiteral("INSERT INTO orvex_pcp.parametro_numero_etiqueta (codigo_empresa, "
                       "formato_numero_caixa, imprime_empresa) VALUES (1, NULL, 1)"));
    // Runs as a PL/SQL block through the same executar path, after the rows that describe company
    // 1 are already in place.
    executar(QStringLiteral("begin ORVEX.PKG_ORVEX.SET_EMPRESA(1); end;"));
}

void EtiquetasComBanco::TearDown() {
    // The hook is cleared first, so no job started after this point counts pauses into this
    // fixture's counter or calls into its operator.
    labels::TGeraEtiquetaTesteira::definirEspera(nullptr);
    host::Operador::instalar(nullptr);
    m_banco.reset();
}

void EtiquetasComBanco::executar(const QString& sql, const std::vector<Variant>& args) {
    engine::Query q(host::kBancoDados);
    q.setSql(sql);
    vincular(q, args);
    q.ExecSQL();
}

Variant EtiquetasComBanco::valor(const QString& sql, const std::vector<Variant>& args) {
    engine::Query q(host::kBancoDados);
    q.setSql(sql);
    vincular(q, args);
    q.Open();
    // Eof straight after Open means the query returned no row, which gives Null; otherwise only
    // column 0 of the first row is read.
    return q.Eof() ? Variant::null() : q.Fields(0).value();
}

void EtiquetasComBanco::layoutNovo(int id, const QString& sql, const QString& zpl203,
                                   const QString& zpl300, const QString& zpl600) {
    // The layout is inserted active and new-style, with a description built from its id, e.g. id 7
    // gives "Layout novo 7"; empty 300 and 600 dpi templates are bound as given.
    executar(
        QStringLiteral("INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, sql, ativo, "
                       "novo_layout, layout_etiqueta, layout_etiqueta_300dpi, "
                       "layout_etiqueta_600dpi) VALUES (:1, :2, :3, 1, 1, :4, :5, :6)"),
        {id, QStringLiteral("Layout novo %1").arg(id), sql, zpl203, zpl300, zpl600});
}

void EtiquetasComBanco::layoutAntigo(int id, const QString& sql, int ativo) {
    executar(
        QStringLiteral("INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, sql, ativo, "
                       "novo_layout) VALUES (:1, :2, :3, :4, 0)"),
        {id, QStringLiteral("Caixa %1").arg(id), sql, ativo});
}

int EtiquetasComBanco::registro(int idLayout, int ordem, bool fixo) {
    // Pre-increment, so the first call in a test returns 1001.
    const int id = ++m_proximoId;
    executar(QStringLiteral("INSERT INTO orvex_ven.layout_exp_registro (id_layout_exp_registro, "
                            "id_layout_exp, ordem, fixo) VALUES (:1, :2, :3, :4)"),
             {id, idLayout, ordem, fixo ? 1 : 0});
    return id;
}

void EtiquetasComBanco::campo(int idRegistro, int ordem, const QString& tipo,
                              const QString& conteudo, bool eliminaEspaco, const QString& formato,
                              int tamanho) {
    // The field id comes from the same counter as records, so record 1001 followed by a field
    // gives the field 1002; booleans are stored as 1 or 0.
    executar(
        QStringLiteral("INSERT INTO orvex_ven.layout_exp_campo (id_layout_exp_campo, "
                       "id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome, "
                       "elimina_espaco_vazio) VALUES (:1, :2, :3, :4, :5, :6, :7, 'campo', :8)"),
        {++m_proximoId, idRegistro, ordem, tipo, formato, tamanho, conteudo,
         eliminaEspaco ? 1 : 0});
}

void EtiquetasComBanco::resolucaoDaEstacao(const QString& resolucao) {
    // The row is for company 1 and the station name ESTACAO_TESTE, with only the resolution set.
    executar(QStringLiteral("INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, "
                            "codigo_empresa, estacao, resolucao_impressora_zebra) "
                            "VALUES (:1, 1, 'ESTACAO_TESTE', :2)"),
             {++m_proximoId, resolucao});
}

qint64 EtiquetasComBanco::proximoNumeroCaixa() {
    // NEXTVAL consumes a value, so this call itself advances the sequence; if it returns 41, the
    // job's next box takes 42.
    return valor(QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL")).toInteger() +
           1;
}

labels::TEtiqueta EtiquetasComBanco::etiqueta(double idLayout, const QString& porta) const {
    labels::TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idLayoutImpressao = idLayout;
    e.portaImpressora = porta;
    e.idLinhaProducao = 10;
    e.codigoEmpresa = 1;
    e.codigoProduto = QStringLiteral("100200");
    e.pesoLiquido = 12.345;
    e.numeroCaixa = QStringLiteral("00000001012");
    return e;
}

bool EtiquetasComBanco::rodar(const labels::TEtiqueta& e) {
    const auto sinal = labels::TGeraEtiquetaTesteira::CriarEtq(e);
    // Waits at most 60 seconds; on a timeout the expectation fails and false is returned without
    // asking whether the labels printed.
    const bool terminou = sinal->esperar(std::chrono::seconds(60));
    EXPECT_TRUE(terminou) << "label job did not finish";
    return terminou && sinal->etiquetaImpressa();
}
