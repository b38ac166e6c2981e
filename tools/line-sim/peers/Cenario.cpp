/*
 * Plans the sends of a run and how each one fails. Each line kind has a list of error cases. A
 * case may alter the box, its bytes or the scale's mode, or it may drop the connection, take the
 * printer off line, make the PLC fail, or swap in a special box taken from the database. planejar
 * keeps only the cases that the given special boxes allow, then walks the pending boxes. It picks
 * a good send or the next case according to the scenario, and moves on to a new box only after a
 * case that leaves the box storable.
 */
#include "Cenario.h"

namespace linesim {
namespace {

enum class Substituta { Nenhuma, Produzida, LinhaInativa };

// One error case: what it changes in the box, in the peer's bytes or at the peer.
struct Caso {
    // The label printed for the send.
    const char* nome;
    // Both hooks are optional: naCaixa changes the box before its bytes are built, naMensagem
    // changes the built bytes.
    void (*naCaixa)(Caixa&) = nullptr;
    void (*naMensagem)(QByteArray&) = nullptr;
    ModoBalanca modo = ModoBalanca::Normal;
    bool desconectar = false;
    // Replaces the box with a special one from CaixasEspeciais before any hook runs.
    Substituta substituta = Substituta::Nenhuma;
    bool impressoraFora = false;
    FalhaPlc falhaPlc = FalhaPlc::Nenhuma;

    // Neither the box, nor its bytes, nor the scale change: the station may store the box.
    bool caixaBoa() const {
        // desconectar, impressoraFora and falhaPlc are ignored here, so those cases still use up a
        // pending box.
        return !naCaixa && !naMensagem && modo == ModoBalanca::Normal &&
               substituta == Substituta::Nenhuma;
    }
};

// Every line kind plays it: the box is stored, its label cannot be printed.
const Caso kImpressoraFora{"impressora fora do ar (ERROR_9992)",
                           nullptr,
                           nullptr,
                           ModoBalanca::Normal,
                           false,
                           Substituta::Nenhuma,
                           true};

// Used with idAlfa "Z999999" so the box carries ids that should match no pending pre-label.
constexpr qint64 kPreEtiquetaDesconhecida = 999999999;
// With 12.48 kg, the light box weighs 4.992 kg and the heavy box 31.2 kg.
constexpr double kFatorLeve = 0.4;
constexpr double kFatorPesado = 2.5;

void desconhecida(Caixa& caixa) {
    caixa.idAlfa = QStringLiteral("Z999999");
    caixa.idPreEtiqueta = kPreEtiquetaDesconhecida;
}
void pesoZero(Caixa& caixa) {
    caixa.pesoKg = 0;
}
void leve(Caixa& caixa) {
    caixa.pesoKg *= kFatorLeve;
}
void pesado(Caixa& caixa) {
    caixa.pesoKg *= kFatorPesado;
}
void semPecas(Caixa& caixa) {
    caixa.pecas = 0;
}
void pecasDemais(Caixa& caixa) {
    // Sent as "041" by pecasTexto.
    caixa.pecas = 41;
}

// The event string's weight: what follows "%".
void pesoEventoNaoNumerico(QByteArray& evento) {
    // If there is no '%', indexOf gives -1, so inicio is 0 and the whole string is replaced.
    // "...%12480g" becomes "...%12x80g".
    const qsizetype inicio = evento.indexOf('%') + 1;
    evento.replace(inicio, evento.size() - inicio, "12x80g");
}

// The cases both socket conveyors play on the box's data.
std::vector<Caso> casosDeDadosDaEsteira() {
    // Members not listed keep the defaults from Caso, so these cases change only the box or pick a
    // substitute.
    return {
        {"pré-etiqueta desconhecida (ERROR_0004)", desconhecida},
        {"pré-etiqueta de linha inativa (ERROR_0014)", nullptr, nullptr, ModoBalanca::Normal, false,
         Substituta::LinhaInativa},
        {"peso zero (ERROR_0002)", pesoZero},
        {"caixa leve (ERROR_0008)", leve},
        {"caixa pesada (ERROR_0009)", pesado},
        {"peças 00 (ERROR_0011)", semPecas},
        {"peças 41 (ERROR_0012)", pecasDemais},
        {"caixa já produzida (ERROR_0005)", nullptr, nullptr, ModoBalanca::Normal, false,
         Substituta::Produzida},
    };
}

// The conveyor's own cases first, then the data cases, then the connection's.
std::vector<Caso> casosEsteira(std::vector<Caso> proprios, const Caso& conexao) {
    const std::vector<Caso> dados = casosDeDadosDaEsteira();
    // Appends the data cases after the conveyor's own cases, with the connection case last, so the
    // cases rotate in a fixed order.
    proprios.insert(proprios.end(), dados.begin(), dados.end());
    proprios.push_back(conexao);
    return proprios;
}

std::vector<Caso> casosAplipack() {
    return casosEsteira(
        {
            {"identificador em branco (ERROR_0001)", nullptr,
             [](QByteArray& m) { m.replace(2, 7, "       "); }},
            {"identificador 0000000 (ERROR_0001)", nullptr,
             [](QByteArray& m) { m.replace(2, 7, "0000000"); }},
            {"peso que não é número (ERROR_0002)", nullptr,
             [](QByteArray& m) { m.replace(20, 5, "1x.48"); }},
        },
        {"conexão caída e de volta", nullptr, nullptr, ModoBalanca::Normal, true});
}

std::vector<Caso> casosTorfresma() {
    return casosEsteira(
        {
            {"pré-etiqueta em branco (ERROR_0001)", nullptr,
             [](QByteArray& m) { m.replace(9, 10, "          "); }},
            {"pré-etiqueta zerada (ERROR_0001)", nullptr,
             [](QByteArray& m) { m.replace(9, 10, "0000000000"); }},
            {"peso que não é número (ERROR_0002)", nullptr, pesoEventoNaoNumerico},
        },
        {"desconexão antes da resposta", nullptr, nullptr, ModoBalanca::Normal, true});
}

// A case where the PLC errs while handing a sound box over.
Caso casoDoPlc(const char* nome, FalhaPlc falha) {
    // The box and its bytes stay sound, so caixaBoa holds and the box is used up.
    return {nome, nullptr, nullptr, ModoBalanca::Normal, false, Substituta::Nenhuma, false, falha};
}

// The PLC line checks only the pieces of the box's data itself; the rest is the handshake.
std::vector<Caso> casosPlc() {
    return {
        {"peças 00 (ERROR_0010)", semPecas},
        casoDoPlc("identificador ilegível (ERROR_9996)", FalhaPlc::IdentificadorIlegivel),
        casoDoPlc("tag de leitura não inteira (ERROR_9997)", FalhaPlc::TagNaoInteira),
        casoDoPlc("identificador lento para baixar (nenhuma caixa dobrada)",
                  FalhaPlc::IdentificadorLento),
    };
}

// The reader's cases, then the scale's.
std::vector<Caso> casosLeitorBalanca(TipoLinha tipo) {
    // The code is 25 characters: offsets 3 to 5 fall inside the 9-digit product code, and 13 to 15
    // inside the pre-label id.
    std::vector<Caso> casos{
        {"código de 24 caracteres (ERROR_0019)", nullptr, [](QByteArray& m) { m.chop(1); }},
        {"código de 26 caracteres (ERROR_0019)", nullptr, [](QByteArray& m) { m.append('0'); }},
        {"pré-etiqueta zerada (ERROR_0001)", nullptr,
         [](QByteArray& m) { m.replace(9, 10, "0000000000"); }},
        {"pré-etiqueta desconhecida (ERROR_0004)", desconhecida},
        {"letras no código do produto (ERROR_0001)", nullptr,
         [](QByteArray& m) { m.replace(3, 3, "ABC"); }},
        {"letras na pré-etiqueta (ERROR_0001)", nullptr,
         [](QByteArray& m) { m.replace(13, 3, "XYZ"); }},
        {"balança muda (ERROR_0002)", nullptr, nullptr, ModoBalanca::Silenciosa},
    };
    // The truncated and zero readings apply only to serial scales; the missing start character
    // applies only to IP frames.
    if (tipo == TipoLinha::LeitorBalancaSerial) {
        casos.push_back({"leitura truncada (ERROR_0002)", nullptr, nullptr, ModoBalanca::Truncada});
        casos.push_back({"balança zerada (ERROR_0002)", nullptr, nullptr, ModoBalanca::Zero});
    } else {
        casos.push_back({"frames sem caractere de início (ERROR_0002)", nullptr, nullptr,
                         ModoBalanca::SemInicio});
    }
    return casos;
}

std::vector<Caso> casos(TipoLinha tipo) {
    switch (tipo) {
        case TipoLinha::Aplipack:
            return casosAplipack();
        case TipoLinha::Torfresma:
            return casosTorfresma();
        case TipoLinha::Plc:
            return casosPlc();
        case TipoLinha::LeitorBalancaSerial:
        case TipoLinha::LeitorBalancaIp:
            break;
    }
    // Both reader lines fall through to the same list, which branches on the scale kind inside.
    return casosLeitorBalanca(tipo);
}

QByteArray mensagem(TipoLinha tipo, const Caixa& caixa) {
    switch (tipo) {
        case TipoLinha::Aplipack:
            return mensagemAplipack(caixa);
        case TipoLinha::Torfresma:
        case TipoLinha::Plc:
            return eventoCaixa(caixa);
        case TipoLinha::LeitorBalancaSerial:
        case TipoLinha::LeitorBalancaIp:
            break;
    }
    return codigoLeitor(caixa);
}

Envio envioBom(TipoLinha tipo, const Caixa& caixa) {
    return Envio{caixa, QString(), mensagem(tipo, caixa)};
}

std::optional<Envio> envioComErro(TipoLinha tipo, const Caso& caso, Caixa caixa,
                                  const CaixasEspeciais& especiais) {
    // When the database offers no such box, the result is nullopt; planejar uses this to drop the
    // case.
    if (caso.substituta != Substituta::Nenhuma) {
        const std::optional<Caixa>& outra =
            caso.substituta == Substituta::Produzida ? especiais.produzida : especiais.linhaInativa;
        if (!outra) {
            return std::nullopt;
        }
        caixa = *outra;
    }
    if (caso.naCaixa) {
        caso.naCaixa(caixa);
    }
    QByteArray bytes = mensagem(tipo, caixa);
    if (caso.naMensagem) {
        caso.naMensagem(bytes);
    }
    return Envio{caixa,
                 QString::fromUtf8(caso.nome),
                 bytes,
                 caso.modo,
                 caso.desconectar,
                 caso.impressoraFora,
                 caso.falhaPlc};
}

}  // namespace

std::optional<Cenario> cenarioDoTexto(const QString& texto) {
    if (texto == QLatin1String("good")) {
        return Cenario::Bom;
    }
    if (texto == QLatin1String("errors")) {
        return Cenario::Erros;
    }
    if (texto == QLatin1String("mixed")) {
        return Cenario::Misto;
    }
    return std::nullopt;
}

std::vector<Envio> planejar(TipoLinha tipo, Cenario cenario, const std::vector<Caixa>& pendentes,
                            const CaixasEspeciais& especiais, int quantidade) {
    std::vector<Caso> todos = casos(tipo);
    todos.push_back(kImpressoraFora);
    std::vector<Caso> aplicaveis;
    for (const Caso& caso : todos) {
        // The empty box only probes for substitutes; every case without a substitute always yields
        // an Envio.
        if (envioComErro(tipo, caso, Caixa{}, especiais)) {
            aplicaveis.push_back(caso);
        }
    }
    std::vector<Envio> envios;
    std::size_t proxima = 0;  // the next pending box not used up
    std::size_t proximoCaso = 0;
    // A negative quantity counts as 0, and the plan ends early when the pending boxes run out.
    while (envios.size() < std::size_t(std::max(quantidade, 0)) && proxima < pendentes.size()) {
        // In Misto, odd positions are errors: send 0 is good, 1 is an error, 2 is good, and so on.
        const bool erro =
            cenario == Cenario::Erros || (cenario == Cenario::Misto && envios.size() % 2 == 1);
        // With no playable case, an error slot becomes a good send.
        if (!erro || aplicaveis.empty()) {
            envios.push_back(envioBom(tipo, pendentes[proxima++]));
            continue;
        }
        // The cases rotate: with 5 playable cases, the sixth error send uses the first case again.
        const Caso& caso = aplicaveis[proximoCaso++ % aplicaveis.size()];
        // Dereferenced without a check, because only cases that yielded an Envio in the probe are
        // in aplicaveis.
        envios.push_back(*envioComErro(tipo, caso, pendentes[proxima], especiais));
        // A case the station rejects reuses the same pending box for the next send. For example,
        // on a PLC line in Erros mode, "peças 00" sends box A, and then the PLC case also sends A
        // and uses it up.
        if (caso.caixaBoa()) {
            ++proxima;
        }
    }
    return envios;
}

}  // namespace linesim
