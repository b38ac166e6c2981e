#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// What the station's command-line tools share: the version, --help and --version, and how a
// command line that cannot run is reported.
namespace ferramentas {

// Arguments that cannot run: the message says which and why, in one line.
class ErroUso : public std::runtime_error {
public:
    explicit ErroUso(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

// The station's version, as the build names it.
QString versaoEstacao();

// The arguments after the program's name, read before any Qt application exists (so that
// --help and a bad option answer at once, without the platform's set-up).
QStringList argumentosDoPrograma(int argc, char** argv);

// A tool's options read with QCommandLineParser, plus --help and --version.
class LinhaComando {
public:
    // sinopse: the usage lines that open the help, before the list of options.
    LinhaComando(QString programa, QString sinopse);

    void adicionar(const QCommandLineOption& opcao);
    void adicionarPosicional(const QString& nome, const QString& descricao);

    // Reads the arguments after the program's name. Returns false when --help or --version
    // was asked: its text is then on stdout and the tool ends with status 0. Raises ErroUso
    // for an unknown option or a missing value.
    bool ler(const QStringList& argumentos);

    const QCommandLineParser& parser() const { return m_parser; }

private:
    bool esperaValor(const QString& argumento) const;

    QString m_programa;
    QString m_sinopse;
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_opcoes;
    QCommandLineOption m_ajuda;
    QCommandLineOption m_versao;
};

// Writes the reason on stderr as one line after the program's name; returns the status of a
// command line that cannot run, 2.
int relatarErroUso(const QString& programa, const std::exception& erro);

}  // namespace ferramentas
