// plc-sim: the PLC of an OPC conveyor line on the loopback, for the demo and by hand.
//
//   plc-sim [--port N] [--server NAME] [--events FILE|-] [--max-seconds N]
//           [--missing-tag NAME] [--ident-errors N] [--non-integer-tag INDEX:N] [--slow-ident N]
//
// Events are read one per line (stdin with "-"); it ends when every event was consumed or
// the time ran out, and prints each consumed event.

#include "ProtocoloPlc.h"
#include "SimuladorPlc.h"

#include <fstream>
#include <iostream>

namespace {

// Every malformed command line ends here, with exit status 2.
int uso() {
    std::cerr << "usage: plc-sim [--port N] [--server NAME] [--events FILE|-] [--max-seconds N]"
                 " [--missing-tag NAME] [--ident-errors N] [--non-integer-tag INDEX:N]"
                 " [--slow-ident N]\n";
    return 2;
}

// Accepts only a decimal that fills the whole text and lies in 0..INT32_MAX, so "-1", "12x" and ""
// all give nothing.
std::optional<int> numero(const std::string& texto) {
    const auto valor = opc::inteiroDecimal(texto);
    if (!valor || *valor < 0 || *valor > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(*valor);
}

}  // namespace

int main(int argc, char** argv) {
    opc::SimuladorPlc::Opcoes opcoes;
    // The port used when --port is not given.
    int porta = 9203;
    std::string arquivoEventos;
    // Every option takes exactly one value, so each pass consumes two arguments. An option in last
    // place, with no value after it, is a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string opcao = argv[i];
        if (i + 1 >= argc) {
            return uso();
        }
        const std::string valor = argv[++i];
        // The value is parsed as a number up front for the numeric options. The text options
        // ignore the result, so "--server 42" is still accepted.
        std::optional<int> n = numero(valor);
        if (opcao == "--server") {
            opcoes.servidor = valor;
        } else if (opcao == "--events") {
            arquivoEventos = valor;
        } else if (opcao == "--missing-tag") {
            opcoes.falhas.tagsAusentes.insert(valor);
        } else if (opcao == "--non-integer-tag") {
            // For example, "3:5" gives index 3 and 5 reads. "3", which has no colon, and "x:5" are
            // usage errors.
            const size_t doisPontos = valor.find(':');
            const auto indice = numero(valor.substr(0, doisPontos));
            n = doisPontos == std::string::npos ? std::nullopt
                                                : numero(valor.substr(doisPontos + 1));
            if (!indice || !n) {
                return uso();
            }
            opcoes.falhas.indiceTagNaoInteira = *indice;
            opcoes.falhas.leiturasTagNaoInteira = *n;
        } else if (!n) {
            return uso();
        } else if (opcao == "--port" && *n <= 65535) {
            porta = *n;
        } else if (opcao == "--max-seconds") {
            opcoes.duracaoMaxima = std::chrono::seconds(*n);
        } else if (opcao == "--ident-errors") {
            opcoes.falhas.leiturasIdentificadorComErro = *n;
        } else if (opcao == "--slow-ident") {
            opcoes.falhas.leiturasIdentificadorLento = *n;
        } else {
            return uso();
        }
    }

    std::vector<std::string> eventos;
    if (!arquivoEventos.empty()) {
        std::ifstream arquivo;
        // With "-", the ifstream stays unopened and standard input is read instead.
        if (arquivoEventos != "-") {
            arquivo.open(arquivoEventos);
            if (!arquivo) {
                std::cerr << "plc-sim: cannot read " << arquivoEventos << '\n';
                return 1;
            }
        }
        std::istream& entrada = arquivoEventos == "-" ? std::cin : arquivo;
        for (std::string linha; std::getline(entrada, linha);) {
            // Strips a trailing CR so that CRLF files give the same events; blank lines are
            // dropped.
            if (!linha.empty() && linha.back() == '\r') {
                linha.pop_back();
            }
            if (!linha.empty()) {
                eventos.push_back(linha);
            }
        }
    }

    const auto duracao = opcoes.duracaoMaxima;
    opc::SimuladorPlc simulador(opcoes);
    std::string erro;
    // A returned port of 0 means the simulator did not start, with the reason in erro.
    const uint16_t escutando = simulador.iniciar(static_cast<uint16_t>(porta), &erro);
    if (escutando == 0) {
        std::cerr << "plc-sim: " << erro << '\n';
        return 1;
    }
    std::cout << "plc-sim: server " << opcoes.servidor << " on 127.0.0.1:" << escutando
              << std::endl;
    for (const auto& evento : eventos) {
        simulador.enfileirar(evento);
    }
    // Without events it serves its tags until the time runs out.
    const bool todos =
        simulador.esperarConsumidos(eventos.empty() ? SIZE_MAX : eventos.size(), duracao);
    simulador.parar();
    // The consumed events are printed even when not all of them were consumed in time.
    for (const auto& evento : simulador.eventosConsumidos()) {
        std::cout << "consumed " << evento << '\n';
    }
    // Exits with 1 only when events were given and not all of them were consumed. A run without
    // events that started exits with 0.
    return todos || eventos.empty() ? 0 : 1;
}
