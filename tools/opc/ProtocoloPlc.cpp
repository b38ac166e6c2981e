/*
 * Formats and parses the text lines of the PLC loopback protocol: READ answers as "<type>
 * <filetime> [<value>]", and WRITE values as "I <int>" or "S <text>". Parsing splits at one blank
 * at a time with separar, and accepts a number only when from_chars consumes the whole field. Text
 * values go through varianteDeTexto, which cuts them to the variant's fixed buffer and keeps a
 * terminating zero.
 */
#include "ProtocoloPlc.h"

#include <charconv>
#include <chrono>
#include <cstring>

namespace opc {
namespace {

// 100 ns intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpocaUnixEmHorarioArquivo = 116444736000000000LL;

std::string textoDaVariante(const VarianteOpc& valor) {
    // strnlen bounds the length, since the buffer may be full with no NUL.
    return std::string(valor.texto, strnlen(valor.texto, OPC_TAMANHO_TEXTO));
}

// Splits "<first> <rest>" at the first blank; rest is empty when there is none.
std::pair<std::string_view, std::string_view> separar(std::string_view texto) {
    // Only the first blank splits. For example, "S 5 a b" gives "S" and "5 a b", and a second call
    // gives "5" and "a b", so texts keep their inner blanks.
    const size_t espaco = texto.find(' ');
    if (espaco == std::string_view::npos) {
        return {texto, {}};
    }
    return {texto.substr(0, espaco), texto.substr(espaco + 1)};
}

// from_chars takes no leading blank or "+", and ignores the locale.
std::optional<double> realDecimal(std::string_view texto) {
    double valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        return std::nullopt;
    }
    return valor;
}

}  // namespace

bool cabeNaLinha(std::string_view texto) {
    // The explicit length 3 puts the NUL in the set; a plain literal would end at it.
    return texto.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Microseconds times 10 gives 100 ns units, so the result has microsecond precision.
int64_t horarioArquivoAgora() {
    const auto desdeUnix = std::chrono::system_clock::now().time_since_epoch();
    return kEpocaUnixEmHorarioArquivo +
           std::chrono::duration_cast<std::chrono::microseconds>(desdeUnix).count() * 10;
}

// For example, "-5" is accepted, while "+5", " 5", "5 " and "" are refused.
std::optional<int64_t> inteiroDecimal(std::string_view texto) {
    int64_t valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        return std::nullopt;
    }
    return valor;
}

VarianteOpc varianteDeTexto(std::string_view texto) {
    VarianteOpc valor{};
    valor.tipo = OPC_TEXTO;
    // Keeps at least the last byte zero, from valor{}, so longer texts are cut to
    // OPC_TAMANHO_TEXTO - 1 bytes.
    const size_t tamanho = std::min(texto.size(), size_t{OPC_TAMANHO_TEXTO - 1});
    std::memcpy(valor.texto, texto.data(), tamanho);
    return valor;
}

VarianteOpc varianteDeInteiro(int32_t inteiro) {
    VarianteOpc valor{};
    valor.tipo = OPC_INTEIRO;
    valor.inteiro = inteiro;
    return valor;
}

std::string formatarLeitura(const VarianteOpc& valor, int64_t horario) {
    const std::string tempo = std::to_string(horario);
    switch (valor.tipo) {
        case OPC_INTEIRO:
            return "I " + tempo + ' ' + std::to_string(valor.inteiro);
        case OPC_REAL: {
            char numero[32];
            // 32 chars hold the shortest round-trip form of any double.
            const auto fim = std::to_chars(numero, numero + sizeof numero, valor.real).ptr;
            return "R " + tempo + ' ' + std::string(numero, fim);
        }
        case OPC_TEXTO:
            return "S " + tempo + ' ' + textoDaVariante(valor);
        default:
            // An empty variant, or any other type, is answered as "E <time>" with no value.
            return "E " + tempo;
    }
}

bool interpretarLeitura(std::string_view linha, VarianteOpc* valor, int64_t* horario) {
    const auto [tipo, resto] = separar(linha);
    const auto [tempo, conteudo] = separar(resto);
    const auto instante = inteiroDecimal(tempo);
    if (!instante) {
        return false;
    }
    VarianteOpc lido{};
    // Only "E <time>" with nothing after the time is accepted; "E 123 " has a blank in resto and
    // is refused.
    if (tipo == "E" && conteudo.empty() && resto.find(' ') == std::string_view::npos) {
        lido.tipo = OPC_VAZIO;
    } else if (tipo == "I") {
        const auto inteiro = inteiroDecimal(conteudo);
        // The range check is needed because inteiroDecimal yields int64.
        if (!inteiro || *inteiro < INT32_MIN || *inteiro > INT32_MAX) {
            return false;
        }
        lido = varianteDeInteiro(static_cast<int32_t>(*inteiro));
    } else if (tipo == "R") {
        const auto real = realDecimal(conteudo);
        if (!real) {
            return false;
        }
        lido.tipo = OPC_REAL;
        lido.real = *real;
    } else if (tipo == "S" && resto.find(' ') != std::string_view::npos) {
        lido = varianteDeTexto(conteudo);
    } else {
        return false;
    }
    *valor = lido;
    *horario = *instante;
    return true;
}

std::string formatarValorEscrita(const VarianteOpc& valor) {
    if (valor.tipo == OPC_INTEIRO) {
        return "I " + std::to_string(valor.inteiro);
    }
    if (valor.tipo == OPC_TEXTO) {
        const std::string texto = textoDaVariante(valor);
        // textoDaVariante already stops at the first NUL, so only a CR or LF can make the value
        // unwritable (empty).
        return cabeNaLinha(texto) ? "S " + texto : std::string();
    }
    return {};
}

std::optional<VarianteOpc> interpretarValorEscrita(std::string_view texto) {
    const auto [tipo, conteudo] = separar(texto);
    // "S" alone is refused, and "S " is the shortest accepted form, giving an empty text.
    if (tipo == "S" && texto.size() >= 2) {
        return varianteDeTexto(conteudo);
    }
    // "I" alone leaves an empty content, which inteiroDecimal refuses.
    if (tipo == "I") {
        const auto inteiro = inteiroDecimal(conteudo);
        if (inteiro && *inteiro >= INT32_MIN && *inteiro <= INT32_MAX) {
            return varianteDeInteiro(static_cast<int32_t>(*inteiro));
        }
    }
    return std::nullopt;
}

}  // namespace opc
