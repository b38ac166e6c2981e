/*
 * Turns a label record (TEtiqueta) into the parameters that a layout's SQL asks for. A static
 * table pairs each known parameter name with its field type for old-style and new-style layouts,
 * and with a function that reads the value from the record. Some of those functions also look
 * values up through host routines. ParametrosDoLayout walks the table in order and keeps only the
 * names in the SQL's list, skipping new-only names unless the layout is new-style. Each kept
 * parameter carries the type that matches the layout's style.
 */
#include "ParametrosLayout.h"

#include "TEtiqueta.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <cmath>
#include <functional>

namespace labels {
namespace {

using engine::Variant;
using T = TFieldType;

// The line's company when the record names a line, else the record's own company.
Variant empresaDaLinha(const TEtiqueta& e, EstiloLayout estilo) {
    // A record with no production line (id 0) uses its own company without a lookup.
    if (e.idLinhaProducao == 0) {
        return e.codigoEmpresa;
    }
    const Variant empresa = host::BuscarValor("ORVEX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA",
                                              "ID_LINHA_PRODUCAO", {}, Variant(e.idLinhaProducao));
    // Old-style layouts fall back to the record's company when the lookup comes back empty;
    // new-style layouts take the lookup result even when it is empty.
    if (estilo == EstiloLayout::Antigo && empresa.toText().isEmpty()) {
        return e.codigoEmpresa;
    }
    return empresa;
}

// The id of the scale parameter row whose upper-cased station matches this machine's name, also
// upper-cased.
Variant maquina() {
    return host::BuscarValor("ORVEX_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA",
                             "UPPER(ESTACAO)", {}, Variant(host::NomeMaquina().toUpper()));
}

// One entry of the parameter table: the name as written in the layout SQL, the type sent for each
// layout style, and the function that computes the value from the record and the style.
struct Definicao {
    const char* nome;
    T tipoAntigo;
    T tipoNovo;
    bool soNovo;  // known only to new-style layouts
    std::function<Variant(const TEtiqueta&, EstiloLayout)> valor;
};

// Wraps a day count given as a double into a date-time Variant.
Variant data(double dias) {
    return Variant::dateTime(dias);
}

const std::vector<Definicao>& definicoes() {
    using E = const TEtiqueta&;
    using S = EstiloLayout;
    // Built on the first call and shared afterwards; its order is the order of the returned
    // parameters. Some names give the same value: CODIGO_EMPRESA and EMPRESA both use
    // empresaDaLinha, PESO and PESO_LIQUIDO both give pesoLiquido, and the new-only DATA repeats
    // DATA_PRODUCAO. QUANTIDADE is sent as a double for old-style layouts and as an integer for
    // new-style ones.
    static const std::vector<Definicao> tabela = {
        {"ID_LOTE_ENTRADA", T::ftFloat, T::ftFloat, false, [](E e, S) { return e.idLoteEntrada; }},
        {"NUMERO_CAIXA", T::ftString, T::ftString, false,
         [](E e, S) { return Variant(e.numeroCaixa); }},
        {"ID_IDIOMA", T::ftFloat, T::ftFloat, false, [](E e, S) { return e.idIdioma; }},
        {"MAQUINA", T::ftString, T::ftString, false, [](E, S) { return maquina(); }},
        {"DATA_IMPRESSA", T::ftDateTime, T::ftDateTime, false,
         [](E e, S) { return data(e.dataImpressa); }},
        {"DATA_PRODUCAO", T::ftDateTime, T::ftDateTime, false,
         [](E e, S) { return data(e.dataProducao); }},
        {"PESO", T::ftFloat, T::ftFloat, false, [](E e, S) { return Variant(e.pesoLiquido); }},
        {"NUMERO_LOTE", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return Variant(e.numeroLote); }},
        {"DATA_VALIDADE", T::ftDate, T::ftDateTime, false,
         [](E e, S s) {
             // Old-style layouts declare this as ftDate, so the fractional part of the day count
             // is dropped; new-style layouts send it whole as ftDateTime.
             return data(s == S::Antigo ? std::floor(e.dataValidade) : e.dataValidade);
         }},
        {"QUANTIDADE", T::ftFloat, T::ftInteger, false,
         [](E e, S s) { return s == S::Antigo ? Variant(double(e.qtdPC)) : Variant(e.qtdPC); }},
        {"CODIGO_PRODUTO", T::ftString, T::ftString, false,
         [](E e, S) { return Variant(e.codigoProduto); }},
        {"TARA_CAIXA", T::ftFloat, T::ftFloat, false, [](E e, S) { return Variant(e.taraCaixa); }},
        {"TARA_EMBALAGEM", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return Variant(e.taraEmbalagem); }},
        {"PESO_BRUTO", T::ftFloat, T::ftFloat, false, [](E e, S) { return Variant(e.pesoBruto); }},
        {"PESO_LIQUIDO", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return Variant(e.pesoLiquido); }},
        {"SEQUENCIAL_PRODUTO", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return Variant(e.sequencialProduto); }},
        {"CODIGO_EMPRESA", T::ftFloat, T::ftFloat, false, empresaDaLinha},
        {"EMPRESA", T::ftFloat, T::ftFloat, false, empresaDaLinha},
        {"CLIENTE", T::ftFloat, T::ftFloat, false, [](E e, S) { return e.codigoCliente; }},
        {"CODIGO_FABRICA", T::ftString, T::ftString, false,
         [](E e, S) { return Variant(e.codigoFabricaCodBar); }},
        {"PRODUTO_SIMILAR", T::ftString, T::ftString, false,
         [](E e, S) { return Variant(e.codigoProdutoSimilar.toText()); }},
        {"SEQUENCIAL_PRODUTO_SIMILAR", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return e.sequencialProdutoSimilar; }},
        {"ID_CARCACA_PESAGEM", T::ftFloat, T::ftFloat, false,
         [](E e, S) { return e.idCarcacaPesagem; }},
        {"CRACHA", T::ftString, T::ftString, false, [](E e, S) { return Variant(e.cracha); }},
        {"DATA_ABATE", T::ftDateTime, T::ftDateTime, false, [](E e, S) { return e.dataAbate; }},
        {"EMPRESA_CONECTADA", T::ftFloat, T::ftFloat, false,
         [](E, S) { return Variant(double(host::EmpresaAtual().toInteger())); }},
        {"ID_PALLET", T::ftFloat, T::ftFloat, false, [](E e, S) { return e.idPallet; }},
        {"ID_GANCHEIRA", T::ftFloat, T::ftFloat, false, [](E e, S) { return e.idGancheira; }},
        {"BANDA", T::ftInteger, T::ftInteger, false, [](E e, S) { return Variant(e.banda); }},
        {"DATA", T::ftDateTime, T::ftDateTime, true, [](E e, S) { return data(e.dataProducao); }},
        {"RASTREABILIDADE", T::ftString, T::ftString, true,
         [](E e, S) { return Variant(e.rastreabilidade); }},
        {"ID_TABELA_PCP", T::ftFloat, T::ftFloat, true, [](E e, S) { return e.idTabelaPcp; }},
        {"ID_ITEM_TABELA_PCP", T::ftFloat, T::ftFloat, true,
         [](E e, S) { return e.idItemTabelaPcp; }},
    };
    return tabela;
}

}  // namespace

// The names in the SQL are matched without regard to case, but each returned name is spelled as in
// the table. A name in the SQL that is not in the table produces nothing here.
std::vector<TParametrosEtiqueta> ParametrosDoLayout(const TEtiqueta& etiqueta,
                                                    const QStringList& nomesNoSql,
                                                    EstiloLayout estilo) {
    std::vector<TParametrosEtiqueta> parametros;
    for (const Definicao& d : definicoes()) {
        const QString nome = QLatin1String(d.nome);
        // A new-only definition is skipped for any style other than Novo, even when the SQL names
        // it.
        if ((d.soNovo && estilo != EstiloLayout::Novo) ||
            !nomesNoSql.contains(nome, Qt::CaseInsensitive)) {
            continue;
        }
        // The value function runs only for kept names, so lookups such as maquina() or
        // empresaDaLinha hit the database only when the SQL uses them.
        parametros.push_back({nome, d.valor(etiqueta, estilo),
                              estilo == EstiloLayout::Novo ? d.tipoNovo : d.tipoAntigo});
    }
    return parametros;
}

}  // namespace labels
