#include "OpcoesHost.h"

#include <stdexcept>

namespace {

[[noreturn]] void falhar(const QString& motivo) {
    throw std::invalid_argument((motivo + QLatin1Char('\n') + OpcoesHost::uso()).toStdString());
}

int inteiro(const QString& opcao, const QString& texto) {
    bool numero = false;
    const int valor = texto.toInt(&numero);
    if (!numero || valor < 0) {
        falhar(opcao + QStringLiteral(" wants a whole number, not ") + texto);
    }
    return valor;
}

// The host's languages: 1 Portuguese, 2 Spanish, 3 English.
QString idiomaDoHost(const QString& opcao, const QString& texto) {
    bool numero = false;
    const int valor = texto.toInt(&numero);
    if (!numero || valor < 1 || valor > 3) {
        falhar(opcao + QStringLiteral(" wants 1 (Portuguese), 2 (Spanish) or 3 (English), not ") +
               texto);
    }
    return QString::number(valor);
}

}  // namespace

QString OpcoesHost::uso() {
    return QStringLiteral(
        "usage: erp-host [--db PATH|URI] [--language N] [--company N] [--modal | --non-modal]\n"
        "                [--screenshot FILE] [--close-after MS] [--library PATH]\n"
        "                [--line ID] [--date DD/MM/YYYY] [--error-table-pdf FILE]\n"
        "                [--start [--stop-after-boxes N] [--run-ms MS]]\n"
        "       erp-host [--db PATH] --test-label LAYOUT_ID --port PORT\n"
        "       erp-host [--db PATH] --preview-label LAYOUT_ID --png FILE\n"
        "  --db PATH|URI      the ERP stand-in database: a file, created with the demo plant when\n"
        "                     missing, or a PostgreSQL database, postgresql://user@host:port/db\n"
        "                     (made by station-db create URI --demo; the password comes from\n"
        "                     PGPASSWORD or the password file)\n"
        "  --language N       the host's LANGUAGE (1 Portuguese, 2 Spanish, 3 English)\n"
        "  --company N        the host's company (DEFAULT COMPANY)\n"
        "  --modal            open the console modally (default); --non-modal does not wait\n"
        "  --screenshot FILE  write the console as PNG once it shows\n"
        "  --close-after MS   close the console MS milliseconds after it shows\n"
        "  --library PATH     the station library to load (default: the one built with "
        "erp-host)\n"
        "  --line ID          choose the line ID in the console once it opens and load its grid\n"
        "  --date DD/MM/YYYY  the console's production date (with --line, or today's line list)\n"
        "  --start            press \"Iniciar\" on the --line; \"Parar\", then close, 1.5 s after\n"
        "                     the --stop-after-boxes Nth box was recorded or after --run-ms\n"
        "                     MS, or on SIGTERM or SIGINT; status 0 when the line ran until\n"
        "                     then, 1 when it stopped on its own or never started;\n"
        "                     --screenshot is taken at the end\n"
        "  --error-table-pdf FILE  write the console's error table report to FILE as PDF and "
        "exit\n"
        "  --test-label ID    print one label of layout ID through a label job on --port PORT\n"
        "                     (a file or device, LPTn, HOST:PORT for a network printer, PRN)\n"
        "                     and exit with status 0 when it printed\n");
}

OpcoesHost OpcoesHost::ler(const QStringList& argumentos) {
    OpcoesHost opcoes;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& opcao = argumentos[i];
        const auto valor = [&]() -> QString {
            if (i + 1 >= argumentos.size()) {
                falhar(opcao + QStringLiteral(" wants a value"));
            }
            return argumentos[++i];
        };
        if (opcao == QLatin1String("--db")) {
            opcoes.banco = valor();
        } else if (opcao == QLatin1String("--language")) {
            opcoes.idioma = idiomaDoHost(opcao, valor());
        } else if (opcao == QLatin1String("--company")) {
            opcoes.empresa = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--modal")) {
            opcoes.modal = true;
        } else if (opcao == QLatin1String("--non-modal")) {
            opcoes.modal = false;
        } else if (opcao == QLatin1String("--line")) {
            opcoes.linha = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--date")) {
            const QString texto = valor();
            opcoes.data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
            if (!opcoes.data.isValid()) {
                falhar(opcao + QStringLiteral(" wants a date dd/mm/yyyy, not ") + texto);
            }
        } else if (opcao == QLatin1String("--start")) {
            opcoes.iniciar = true;
        } else if (opcao == QLatin1String("--stop-after-boxes")) {
            opcoes.pararAposCaixas = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--run-ms")) {
            opcoes.rodarMs = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--error-table-pdf")) {
            opcoes.tabelaErrosPdf = valor();
        } else if (opcao == QLatin1String("--screenshot")) {
            opcoes.capturaTela = valor();
        } else if (opcao == QLatin1String("--close-after")) {
            opcoes.fecharAposMs = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--library")) {
            opcoes.biblioteca = valor();
        } else if (opcao == QLatin1String("--test-label")) {
            opcoes.layoutTeste = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--preview-label")) {
            opcoes.layoutPrevia = inteiro(opcao, valor());
        } else if (opcao == QLatin1String("--png")) {
            opcoes.pngPrevia = valor();
        } else if (opcao == QLatin1String("--port")) {
            opcoes.portaTeste = valor();
        } else if (opcao == QLatin1String("--help") || opcao == QLatin1String("-h")) {
            falhar(QString());
        } else {
            falhar(QStringLiteral("unknown option ") + opcao);
        }
    }
    if (opcoes.iniciar && !opcoes.linha) {
        falhar(QStringLiteral("--start wants --line"));
    }
    if ((opcoes.pararAposCaixas || opcoes.rodarMs) && !opcoes.iniciar) {
        falhar(QStringLiteral("--stop-after-boxes and --run-ms go with --start"));
    }
    if (opcoes.layoutTeste && opcoes.portaTeste.isEmpty()) {
        falhar(QStringLiteral("--test-label wants --port"));
    }
    if (opcoes.layoutPrevia && opcoes.pngPrevia.isEmpty()) {
        falhar(QStringLiteral("--preview-label wants --png"));
    }
    return opcoes;
}
