#include "ErpDb.h"
#include "Internos.h"

#include "engine/Errors.h"
#include "engine/ServerObjects.h"

#include <cmath>

// The ERP's server routines as the stand-in offers them. Each is registered under its
// upper-case qualified name; statements call them like the ERP's packages.
namespace erpdb {

namespace {

using engine::ServerSession;
using engine::Variant;
using Argumentos = std::vector<Variant>;

constexpr QLatin1StringView chaveEmpresa{"EMPRESA"};
// The company of a session that never set one: the DEFAULT COMPANY of the installation.
constexpr qint64 empresaPadrao = 1;

// The first value of the first row, Null when there is none.
Variant valorUnico(ServerSession& sessao, const QString& comando, const Argumentos& args) {
    const auto linhas = sessao.select(comando, args);
    if (linhas.empty() || linhas.front().empty()) {
        return Variant::null();
    }
    return linhas.front().front();
}

double horaDoDia(double diaHora) {
    return diaHora - std::floor(diaHora);
}

// SET_EMPRESA(codigo): makes the company the session's current one.
Variant setEmpresa(ServerSession& sessao, const Argumentos& args) {
    if (args.at(0).isNull()) {
        throw engine::DatabaseError(QStringLiteral("ORA-20001: Empresa não informada."));
    }
    sessao.setSessionValue(chaveEmpresa, Variant(args.at(0).toInteger()));
    return Variant::null();
}

// GET_EMPRESA: the session's current company, the default company when none was set.
Variant getEmpresa(ServerSession& sessao, const Argumentos&) {
    const Variant empresa = sessao.sessionValue(chaveEmpresa);
    return empresa.isNull() ? Variant(empresaPadrao) : Variant(empresa.toInteger());
}

// SET_NLS_PARAMETERS: the session's language and number settings of the ERP (Brazilian:
// comma decimals, dot thousands, day/month/year dates).
Variant setNlsParameters(ServerSession& sessao, const Argumentos&) {
    sessao.setSessionValue(QStringLiteral("NLS_LANGUAGE"),
                           Variant(QStringLiteral("BRAZILIAN PORTUGUESE")));
    sessao.setSessionValue(QStringLiteral("NLS_NUMERIC_CHARACTERS"), Variant(QStringLiteral(",.")));
    sessao.setSessionValue(QStringLiteral("NLS_DATE_FORMAT"),
                           Variant(QStringLiteral("DD/MM/YYYY")));
    return Variant::null();
}

// PKG_ERRO.MENSAGEM_ERRO(mensagem): the text to show the user for an error's message.
Variant mensagemErro(ServerSession&, const Argumentos& args) {
    return Variant(interno::mensagemUsuario(args.at(0).toText()));
}

// PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: moves the accounting inconsistencies
// the session has collected into the table the user reviews.
Variant gravaInconsistencia(ServerSession& sessao, const Argumentos&) {
    const auto pendentes = sessao.select(
        QStringLiteral("SELECT codigo_empresa, data, chave, especie, documento, descricao_erro "
                       "FROM orvex_fis.inconsistencia_pendente"));
    for (const auto& linha : pendentes) {
        Argumentos valores(linha.begin(), linha.end());
        sessao.execute(QStringLiteral("INSERT INTO orvex_fis.inconsistencia_contabilizacao "
                                      "(id_inconsistencia, codigo_empresa, data, chave, especie, "
                                      "documento, descricao_erro, usuario) VALUES "
                                      "(orvex_fis.sq_inconsistencia_contabilizacao.NEXTVAL, "
                                      ":1, :2, :3, :4, :5, :6, USER)"),
                       valores);
    }
    sessao.execute(QStringLiteral("DELETE FROM orvex_fis.inconsistencia_pendente"));
    return Variant::null();
}

// PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: forgets the inconsistencies the session
// has collected and not yet recorded.
Variant zeraInconsistencia(ServerSession& sessao, const Argumentos&) {
    sessao.execute(QStringLiteral("DELETE FROM orvex_fis.inconsistencia_pendente"));
    return Variant::null();
}

// PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(ordem, linha, tipo): 1 when the order may be worked
// now: it has no shift of its own, or the server clock is inside its shift (a shift may
// cross midnight); 0 otherwise, also for an unknown order. The line and the kind of view
// ('I') choose nothing here: every line of the stand-in follows the order's shift.
Variant visualizaOpTurno(ServerSession& sessao, const Argumentos& args) {
    const auto linhas =
        sessao.select(QStringLiteral("SELECT t.id_turno, tu.hora_inicio, tu.hora_fim, SYSDATE "
                                     "FROM orvex_pcp.tabela_pcp t "
                                     "LEFT JOIN orvex_pcp.turno tu ON tu.id_turno = t.id_turno "
                                     "WHERE t.id_tabela_pcp = :1"),
                      {args.at(0)});
    if (linhas.empty()) {
        return Variant(0);
    }
    const auto& linha = linhas.front();
    if (linha.at(0).isNull() || linha.at(1).isNull() || linha.at(2).isNull()) {
        return Variant(1);
    }
    const double inicio = horaDoDia(linha.at(1).toDateTime());
    const double fim = horaDoDia(linha.at(2).toDateTime());
    const double agora = horaDoDia(linha.at(3).toDateTime());
    const bool dentro =
        inicio <= fim ? (agora >= inicio && agora < fim) : (agora >= inicio || agora < fim);
    return Variant(dentro ? 1 : 0);
}

// PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(ordem): "Iniciada" while the order has
// a history entry started and not ended, "Encerrada" when all its entries ended, "Não
// iniciada" when it has none.
Variant situacaoTabelaPcp(ServerSession& sessao, const Argumentos& args) {
    const auto linhas = sessao.select(
        QStringLiteral("SELECT COUNT(*), "
                       "SUM(CASE WHEN data_inicio IS NOT NULL AND data_fim IS NULL "
                       "THEN 1 ELSE 0 END) "
                       "FROM orvex_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = :1"),
        {args.at(0)});
    const qint64 total = linhas.front().at(0).toInteger();
    const qint64 abertas = linhas.front().at(1).toInteger();
    if (abertas > 0) {
        return Variant(QStringLiteral("Iniciada"));
    }
    return Variant(total > 0 ? QStringLiteral("Encerrada") : QStringLiteral("Não iniciada"));
}

// PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(ordem): the situation ('A' running,
// 'S' stopped) of the order's newest history entry; Null when it has none.
Variant situacaoHistorico(ServerSession& sessao, const Argumentos& args) {
    return valorUnico(sessao,
                      QStringLiteral("SELECT situacao FROM orvex_pcp.historico_horas_tabela_pcp "
                                     "WHERE id_tabela_pcp = :1 "
                                     "ORDER BY data_inicio DESC, id_historico_horas DESC"),
                      {args.at(0)});
}

// PESO_BRUTO_PRODUTO(produto, peso, pecas, caixas, tara_ordem): the gross weight of a
// packed product: the contents' weight, plus each box's packaging (the order's tare when
// it is given and not 0, else the packaging's weight), plus the per-piece wrapping for the
// pieces; rounded to grams. Null for an unknown product.
Variant pesoBrutoProduto(ServerSession& sessao, const Argumentos& args) {
    const auto linhas = sessao.select(
        QStringLiteral("SELECT e.peso, e.peso_por_peca FROM orvex_ven.produto p "
                       "LEFT JOIN orvex_ven.embalagem e ON e.id_embalagem = p.id_embalagem "
                       "WHERE p.sequencial_produto = :1"),
        {args.at(0)});
    if (linhas.empty()) {
        return Variant::null();
    }
    const double pesoEmbalagem = linhas.front().at(0).toFloat();
    const double pesoPorPeca = linhas.front().at(1).toFloat();
    const double conteudo = args.at(1).toFloat();
    const double pecas = args.at(2).toFloat();
    const double caixas = args.at(3).isNull() ? 1.0 : args.at(3).toFloat();
    const double taraOrdem = args.at(4).toFloat();
    const double porCaixa = taraOrdem != 0.0 ? taraOrdem : pesoEmbalagem;
    const double bruto = conteudo + caixas * porCaixa + pecas * pesoPorPeca;
    return Variant(std::round(bruto * 1000.0) / 1000.0);
}

// PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(data, produto, sequencia, formato): the lot's label text.
Variant etiquetaLote(ServerSession&, const Argumentos& args) {
    if (args.at(0).isNull()) {
        return Variant::null();
    }
    return Variant(interno::etiquetaLote(args.at(0).toDateTime(), args.at(1).toText(),
                                         args.at(2).toInteger(), args.at(3).toText()));
}

// PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA(item, porta): stores the serial port
// on which the station found the scale item. An unknown item is an error, so that a port
// that was not stored does not pass for stored.
Variant setarPortaSerialBalanca(ServerSession& sessao, const Argumentos& args) {
    const Variant existe = valorUnico(
        sessao,
        QStringLiteral("SELECT id_parametro_balanca_item FROM orvex_pcp.parametro_balanca_item "
                       "WHERE id_parametro_balanca_item = :1"),
        {args.at(0)});
    if (existe.isNull()) {
        throw engine::DatabaseError(QStringLiteral("ORA-20003: Item de balança ") +
                                    args.at(0).toText() + QStringLiteral(" não encontrado."));
    }
    sessao.execute(QStringLiteral("UPDATE orvex_pcp.parametro_balanca_item SET porta = :1 "
                                  "WHERE id_parametro_balanca_item = :2"),
                   {Variant(args.at(1).toText().trimmed()), args.at(0)});
    return Variant::null();
}

// PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO(layout): stamps the layout's last use with the
// server clock. An unknown layout changes nothing.
Variant setarDataUtilizacao(ServerSession& sessao, const Argumentos& args) {
    sessao.execute(QStringLiteral("UPDATE orvex_ven.layout_exp SET data_utilizacao = SYSDATE "
                                  "WHERE id_layout_exp = :1"),
                   {args.at(0)});
    return Variant::null();
}

engine::ServerFunction funcao(int minimo, int maximo,
                              Variant (*chamada)(ServerSession&, const Argumentos&)) {
    return engine::ServerFunction{minimo, maximo, chamada};
}

// A routine that writes to the ERP's tables (the session's scratch tables do not count).
engine::ServerFunction funcaoQueGrava(int minimo, int maximo,
                                      Variant (*chamada)(ServerSession&, const Argumentos&)) {
    return engine::ServerFunction{minimo, maximo, chamada, true};
}

// Statements run at the start of every session: the scratch tables private to it. They are
// the ERP's global temporary tables (ON COMMIT PRESERVE ROWS); SQLite's TEMP tables give
// the same behaviour, each session seeing only its own rows.
std::vector<QString> preparacaoSessao() {
    return {
        QStringLiteral("CREATE TEMP TABLE orvex.clausula_in ("
                       " chave NUMBER NOT NULL, numero NUMBER, data DATE,"
                       " caracter VARCHAR2(4000))"),
        QStringLiteral("CREATE TEMP TABLE orvex_fis.inconsistencia_pendente ("
                       " codigo_empresa NUMBER, data DATE, chave VARCHAR2(60),"
                       " especie VARCHAR2(10), documento VARCHAR2(30), descricao_erro CLOB)"),
    };
}

std::shared_ptr<const engine::ServerObjects> criarObjetosServidor() {
    auto objetos = std::make_shared<engine::ServerObjects>();
    // The ERP's schemas: the prefixes its statements put before tables, sequences, packages.
    objetos->schemas = {QStringLiteral("ORVEX"),     QStringLiteral("ORVEX_FIS"),
                        QStringLiteral("ORVEX_PCP"), QStringLiteral("ORVEX_PEC"),
                        QStringLiteral("ORVEX_VEN"), QStringLiteral("ORVEX_MAT"),
                        QStringLiteral("ORVEX_FIN")};
    auto& f = objetos->functions;
    f[QStringLiteral("ORVEX.PKG_ORVEX.SET_EMPRESA")] = funcao(1, 1, setEmpresa);
    f[QStringLiteral("ORVEX.PKG_ORVEX.GET_EMPRESA")] = funcao(0, 0, getEmpresa);
    f[QStringLiteral("ORVEX.SET_NLS_PARAMETERS")] = funcao(0, 0, setNlsParameters);
    f[QStringLiteral("ORVEX.PKG_ERRO.MENSAGEM_ERRO")] = funcao(1, 1, mensagemErro);
    f[QStringLiteral("ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA")] =
        funcaoQueGrava(0, 0, gravaInconsistencia);
    f[QStringLiteral("ORVEX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA")] =
        funcao(0, 0, zeraInconsistencia);
    f[QStringLiteral("ORVEX_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO")] =
        funcao(3, 3, visualizaOpTurno);
    f[QStringLiteral("ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP")] =
        funcao(1, 1, situacaoTabelaPcp);
    f[QStringLiteral("ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO")] =
        funcao(1, 1, situacaoHistorico);
    f[QStringLiteral("ORVEX_VEN.PESO_BRUTO_PRODUTO")] = funcao(5, 5, pesoBrutoProduto);
    f[QStringLiteral("ORVEX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE")] = funcao(4, 4, etiquetaLote);
    f[QStringLiteral("ORVEX_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA")] =
        funcaoQueGrava(2, 2, setarPortaSerialBalanca);
    f[QStringLiteral("ORVEX_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO")] =
        funcaoQueGrava(1, 1, setarDataUtilizacao);
    objetos->sessionSetup = preparacaoSessao();
    objetos->setRole = interno::verificarPapel;
    return objetos;
}

}  // namespace

std::shared_ptr<const engine::ServerObjects> objetosServidor() {
    static const std::shared_ptr<const engine::ServerObjects> objetos = criarObjetosServidor();
    return objetos;
}

}  // namespace erpdb
