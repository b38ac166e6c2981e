/*
 * Wraps QCommandLineParser so that each station tool gets --help and --version and reports a bad
 * command line as ErroUso. A tool builds a LinhaComando, registers its options with adicionar and
 * adicionarPosicional, calls ler once, and then reads values through parser(). adicionar also
 * keeps each option in m_opcoes, the list esperaValor scans to tell which trailing option lacked
 * its value.
 */
#include "LinhaComando.h"

#include <QTextStream>

namespace ferramentas {

QString versaoEstacao() {
    return QStringLiteral(STATION_VERSION);
}

QStringList argumentosDoPrograma(int argc, char** argv) {
    QStringList argumentos;
    // Starts at 1 to drop argv[0]; ler puts the program's name back itself.
    for (int i = 1; i < argc; ++i) {
        argumentos << QString::fromLocal8Bit(argv[i]);
    }
    return argumentos;
}

LinhaComando::LinhaComando(QString programa, QString sinopse)
    : m_programa(std::move(programa)),
      m_sinopse(std::move(sinopse)),
      m_ajuda({QStringLiteral("h"), QStringLiteral("help")},
              QStringLiteral("Shows this help and exits.")),
      m_versao(QStringLiteral("version"),
               QStringLiteral("Shows the station's version and exits.")) {
    m_parser.addOption(m_ajuda);
    m_parser.addOption(m_versao);
}

void LinhaComando::adicionar(const QCommandLineOption& opcao) {
    m_parser.addOption(opcao);
    m_opcoes.append(opcao);
}

void LinhaComando::adicionarPosicional(const QString& nome, const QString& descricao) {
    m_parser.addPositionalArgument(nome, descricao);
}

bool LinhaComando::esperaValor(const QString& argumento) const {
    // Drops two dashes or one, so --db and -d both become bare names. For a last argument of --db,
    // the value name is PATH|URI, which is not empty, so ler reports "--db wants a value".
    const QString nome =
        argumento.startsWith(QLatin1String("--")) ? argumento.mid(2) : argumento.mid(1);
    for (const QCommandLineOption& opcao : m_opcoes) {
        if (opcao.names().contains(nome)) {
            return !opcao.valueName().isEmpty();
        }
    }
    return false;
}

bool LinhaComando::ler(const QStringList& argumentos) {
    const QString dica = QStringLiteral(" (%1 --help lists the options)").arg(m_programa);
    // QCommandLineParser takes the first entry as the program's name, hence the prefix.
    if (!m_parser.parse(QStringList{m_programa} + argumentos)) {
        const QStringList desconhecidas = m_parser.unknownOptionNames();
        if (!desconhecidas.isEmpty()) {
            const QString& nome = desconhecidas.first();
            // One-letter names get one dash and longer ones two, so an unknown x reads "unknown
            // option -x".
            throw ErroUso(QStringLiteral("unknown option ") +
                          (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome +
                          dica);
        }
        // The parser stops at a missing value only at the end of the arguments.
        if (!argumentos.isEmpty() && esperaValor(argumentos.last())) {
            throw ErroUso(argumentos.last() + QStringLiteral(" wants a value") + dica);
        }
        throw ErroUso(m_parser.errorText() + dica);
    }
    if (m_parser.isSet(m_ajuda)) {
        // The parser's own first line names the program as it was started; the synopsis
        // says more.
        const QString lista = m_parser.helpText();
        // When the help text has no newline, indexOf gives -1 and mid(0) keeps all of it.
        QTextStream(stdout) << m_sinopse << lista.mid(lista.indexOf(QLatin1Char('\n')) + 1);
        return false;
    }
    if (m_parser.isSet(m_versao)) {
        QTextStream(stdout) << m_programa << ' ' << versaoEstacao() << Qt::endl;
        return false;
    }
    return true;
}

int relatarErroUso(const QString& programa, const std::exception& erro) {
    QTextStream(stderr) << programa << ": " << erro.what() << Qt::endl;
    return 2;
}

}  // namespace ferramentas
