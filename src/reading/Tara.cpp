/*
 * Computes a box's production dates, tare and weight checks from query rows the caller holds open.
 * DefinirDatasProducao uses the company parameters and the order item. Tara::CalcularTara resets
 * the box's tare fields and, with the product details open, reopens its own Q_Tara to add up the
 * packaging, reel and hook tares. VerificarPecasEPeso then takes that p_tara off Peso_Gravar, so
 * for each box it has to run after CalcularTara.
 */
#include "Tara.h"

#include "ConsultasLeitura.h"
#include "console/CatalogoErros.h"
#include "engine/ValorCampo.h"

#include <cmath>

namespace reading {
namespace {

using engine::FieldValueOrNull;

// The first value that is not Null, else Null.
engine::Variant primeiroNaoNulo(std::initializer_list<engine::Variant> valores) {
    // The list order is the priority order.
    for (const auto& valor : valores) {
        if (!valor.isNull()) {
            return valor;
        }
    }
    return engine::Variant::null();
}

// A tare of the product when it has one above 0, else the company's.
double taraProdutoOuEmpresa(double taraProduto, double taraEmpresa) {
    // A product tare of 0 or below falls back to the company's.
    return taraProduto > 0 ? taraProduto : taraEmpresa;
}

}  // namespace

double DiaProducao(const engine::Query& Q_Parametros, double dataHoraServidor) {
    // Drops the time of day: 45000.75 becomes 45000.
    const double hoje = std::floor(dataHoraServidor);
    const QString horaInicioDia = FieldValueOrNull(Q_Parametros, "HORA_INICIO_DIA").toText();
    const QString horaTransacao = FieldValueOrNull(Q_Parametros, "HORA_TRANSACAO").toText();
    // The texts compare character by character, which orders zero-padded "HH24:MI" times: "05:30"
    // before "06:00" gives the day before. An empty start hour keeps today.
    if (!horaInicioDia.isEmpty() && horaTransacao < horaInicioDia) {
        return hoje - 1;
    }
    return hoje;
}

void DefinirDatasProducao(DadosCaixa& caixa, const engine::Query& Q_Parametros,
                          const engine::Query& Q_DetalhesProduto, double dataHoraServidor) {
    caixa.tipo_movimento = FieldValueOrNull(Q_Parametros, "PRODUCAO");
    // The order item's production date wins; otherwise the computed production day is used.
    caixa.data_producao =
        primeiroNaoNulo({FieldValueOrNull(Q_DetalhesProduto, "DATA_PRODUCAO"),
                         engine::Variant::dateTime(DiaProducao(Q_Parametros, dataHoraServidor))});
    caixa.data_abate = primeiroNaoNulo({FieldValueOrNull(Q_DetalhesProduto, "DATA_ABATE"),
                                        engine::Variant::dateTime(dataHoraServidor)});
    // The label date, else the item's production date, else the box's production date just set.
    caixa.data_impressa = primeiroNaoNulo({FieldValueOrNull(Q_DetalhesProduto, "DATA_ETIQUETA"),
                                           FieldValueOrNull(Q_DetalhesProduto, "DATA_PRODUCAO"),
                                           caixa.data_producao});
    caixa.p_data = caixa.data_producao.toDateTime();
}

Tara::Tara() {
    montarQ_Tara(Q_Tara);
}

void Tara::CalcularTara(DadosCaixa& caixa, const engine::Query& Q_Parametros,
                        const engine::Query& Q_DetalhesProduto,
                        const engine::Query& Q_OrdemProducao) {
    // Every tare field is reset before the early return, so closed product details leave a zero
    // tare.
    caixa.p_pesoCarretilha = 0;
    caixa.p_pesoGancheira = 0;
    caixa.peso_embalagem_externa = 0;
    caixa.tara_embalagem = 0;
    caixa.taraAgregada = 0;
    caixa.peso_embalagem_agregado = 0;
    caixa.p_tara = 0;
    Q_Tara.Close();
    // Q_Tara is closed on both paths, so no previous box's row remains open.
    if (!Q_DetalhesProduto.active()) {
        return;
    }

    // A field that reads "0" keeps the previous box's count; "00" is a count of 0.
    if (!caixa.FPecas.isEmpty() && caixa.FPecas != QLatin1String("0")) {
        Q_Tara.ParamByName("p_qtd_pc").setAsFloat(caixa.pecas);
    }
    Q_Tara.ParamByName("codigo_produto")
        .setValue(FieldValueOrNull(Q_DetalhesProduto, "CODIGO_PRODUTO"));
    Q_Tara.ParamByName("id_item_tabela_pcp")
        .setValue(FieldValueOrNull(Q_OrdemProducao, "ID_ITEM_TABELA_PCP"));
    Q_Tara.Open();

    caixa.vUtilizaEmbalagemPlastica =
        int(FieldValueOrNull(Q_Tara, "UTILIZA_EMBALAGEM_PLASTICA").toInteger());
    caixa.peso_embalagem_externa = FieldValueOrNull(Q_Tara, "PESO_EMBALAGEM").toFloat();
    caixa.tara_embalagem = FieldValueOrNull(Q_Tara, "TARA_EMBALAGEM").toFloat();

    double descontoPlastico = 0;
    // Example: packaging 0.5 and plastic 0.1 take 0.4 off the base.
    if (caixa.vUtilizaEmbalagemPlastica == 1) {
        caixa.peso_embalagem_agregado =
            FieldValueOrNull(Q_Tara, "PESO_EMBALAGEM_PLASTICA").toFloat();
        caixa.taraAgregada = caixa.peso_embalagem_externa;
        descontoPlastico = caixa.peso_embalagem_externa - caixa.peso_embalagem_agregado;
    }
    const double taraPrograma = FieldValueOrNull(Q_Tara, "TARA_EMBALAGEM_PRG").toFloat();
    // A program tare above 0 wins over TARA_TOTAL.
    const double base =
        taraPrograma > 0 ? taraPrograma : FieldValueOrNull(Q_Tara, "TARA_TOTAL").toFloat();

    if (FieldValueOrNull(Q_DetalhesProduto, "TIPO_CLASSIFICACAO").toText() ==
        QLatin1String("CCO")) {
        caixa.p_pesoCarretilha =
            taraProdutoOuEmpresa(FieldValueOrNull(Q_DetalhesProduto, "TARA_CARRETILHA").toFloat(),
                                 FieldValueOrNull(Q_Parametros, "TARA_CARRETILHA").toFloat());
        if (FieldValueOrNull(Q_DetalhesProduto, "UTILIZA_GANCHEIRA").toInteger() == 1) {
            caixa.p_pesoGancheira = taraProdutoOuEmpresa(
                FieldValueOrNull(Q_DetalhesProduto, "TARA_GANCHEIRA").toFloat(),
                FieldValueOrNull(Q_Parametros, "TARA_GANCHEIRA").toFloat());
        }
    }
    // Example: base 1.2, plastic discount 0.4, reel 0.3 and no hook rack give 1.100.
    caixa.p_tara =
        ArredondarPeso(base - descontoPlastico + caixa.p_pesoCarretilha + caixa.p_pesoGancheira);
}

void VerificarPecasEPeso(DadosCaixa& caixa, const engine::Query& Q_DetalhesProduto) {
    if (!caixa.vERRO.isEmpty()) {
        return;
    }
    // Both piece bounds are inclusive.
    if (caixa.pecas < caixa.peca_minima) {
        caixa.vERRO = console::ERROR_0011();
        return;
    }
    if (caixa.pecas > caixa.peca_maxima) {
        caixa.vERRO = console::ERROR_0012();
        return;
    }

    // Peso_Gravar holds the gross weight before this line and the net weight after it; 20.850 -
    // 0.450 gives 20.400. taraDescontada lets the weighing record store tare and net.
    caixa.Peso_Gravar = ArredondarPeso(caixa.Peso_Gravar - caixa.p_tara);
    caixa.taraDescontada = true;

    // The standard-weight range applies only when the product allows a standard weight and its
    // type is "V".
    if (FieldValueOrNull(Q_DetalhesProduto, "PERMITE_PESO_PADRAO").toInteger() == 1 &&
        FieldValueOrNull(Q_DetalhesProduto, "TIPO_PESO_PADRAO").toText() == QLatin1String("V")) {
        const double pesoLiquido = FieldValueOrNull(Q_DetalhesProduto, "PESO_LIQUIDO").toFloat();
        caixa.vPesoPadraoReal = caixa.Peso_Gravar;
        caixa.pesopadraoMinimo = ArredondarPeso(
            pesoLiquido -
            FieldValueOrNull(Q_DetalhesProduto, "VARIACAO_PESO_PADRAO_MINIMO").toFloat());
        caixa.pesopadraoMaximo = ArredondarPeso(
            pesoLiquido +
            FieldValueOrNull(Q_DetalhesProduto, "VARIACAO_PESO_PADRAO_MAXIMO").toFloat());
        if (caixa.Peso_Gravar < caixa.pesopadraoMinimo ||
            caixa.Peso_Gravar > caixa.pesopadraoMaximo) {
            caixa.vERRO = console::ERROR_0015();
        } else {
            // Example: net 10, variations 0.2 and 0.3 give 9.800 to 10.300; a box of 10.1 is
            // stored as 10.000, and the weighed 10.1 stays in vPesoPadraoReal.
            caixa.Peso_Gravar = ArredondarPeso(pesoLiquido);
        }
    } else if (caixa.Peso_Gravar < caixa.peso_minimo) {
        // Otherwise the product's weight limits apply, bounds accepted.
        caixa.vERRO = console::ERROR_0008();
    } else if (caixa.Peso_Gravar > caixa.peso_maximo) {
        caixa.vERRO = console::ERROR_0009();
    }
}

}  // namespace reading
