/*
 * Turns station-db's arguments into a ComandoBanco. ler declares every option and the three
 * positionals on a LinhaComando, lets it parse (and answer --help or --version), then picks the
 * command by the first positional. Each command's branch checks its count of positionals, refuses
 * the options of other commands through somente, and copies the raw option strings into the
 * result, leaving dates and numbers unparsed. Each refusal is thrown as ErroUso, most of them
 * carrying that command's usage line.
 */
#include "ComandoBanco.h"

#include "LinhaComando.h"

#include <QCommandLineOption>

using ferramentas::ErroUso;

namespace {

// Each usage line serves twice: in the help text built in ler and as the message when that
// command's arguments are wrong.
const QString kCriar = QStringLiteral("station-db create PATH|URI [--demo]");
const QString kSql =
    QStringLiteral("station-db sql PATH|URI STATEMENT [--param NAME=VALUE]... [--user NAME]");
const QString kRelogio = QStringLiteral(
    "station-db clock PATH|URI --offset-minutes N | --freeze \"dd/mm/yyyy hh:mm:ss\" | --clear");
const QString kVerificar = QStringLiteral(
    "station-db verify-weighings PATH|URI [--station NAME] [--from \"dd/mm/yyyy hh:mm:ss\"] "
    "[--key FILE]");
const QString kComandos = QStringLiteral("create, sql, clock or verify-weighings");

// The options a command takes; any other is refused.
void somente(const QCommandLineParser& lido, const QString& comando,
             const QStringList& permitidas) {
    // optionNames lists the names as typed, one entry per occurrence, so every option given is
    // checked, repeats included.
    for (const QString& nome : lido.optionNames()) {
        if (!permitidas.contains(nome)) {
            // For example "create db --user x" is refused with "--user does not go with create".
            throw ErroUso(QStringLiteral("--%1 does not go with %2").arg(nome, comando));
        }
    }
}

}  // namespace

// Every option of every command is declared on one parser; which of them a command may use is
// decided afterwards, per command, by somente.
std::optional<ComandoBanco> ComandoBanco::ler(const QStringList& argumentos) {
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("create: fills the new database with the demo "
                                                 "plant."));
    // --param may be repeated; its values come back in the order given and are bound later by
    // name.
    const QCommandLineOption param(
        QStringLiteral("param"),
        QStringLiteral("sql: binds :NAME; VALUE d:dd/mm/yyyy hh:mm:ss binds a date, n:NUMBER a "
                       "number, anything else text."),
        QStringLiteral("NAME=VALUE"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("sql: the user a SQLite file is opened as "
                                                 "(ORVEX_DEMO); on a server the URI's."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption offset(
        QStringLiteral("offset-minutes"),
        QStringLiteral("clock: the server's clock runs N minutes ahead (behind when negative)."),
        QStringLiteral("N"));
    const QCommandLineOption freeze(QStringLiteral("freeze"),
                                    QStringLiteral("clock: the server's clock stands still at "
                                                   "this moment."),
                                    QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    const QCommandLineOption clear(QStringLiteral("clear"),
                                   QStringLiteral("clock: the server's clock is the machine's "
                                                  "again."));
    const QCommandLineOption station(QStringLiteral("station"),
                                     QStringLiteral("verify-weighings: only this station's "
                                                    "record."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("verify-weighings: each station's walk starts at its first record on or "
                       "after this moment, trusting that record's HASH_ANTERIOR (what came "
                       "before is not checked)."),
        QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    const QCommandLineOption key(
        QStringLiteral("key"),
        QStringLiteral("verify-weighings: the stations' key file (default: STATION_WEIGHING_KEY, "
                       "else the station user's own); it must be readable by its owner only."),
        QStringLiteral("FILE"));
    // The help text is the four usage lines joined by an indent that lines them up under the
    // first, followed by the notes on PATH, URI and verify-weighings.
    ferramentas::LinhaComando comando(
        QStringLiteral("station-db"),
        QStringLiteral("usage: ") + kCriar + QStringLiteral("\n       ") + kSql +
            QStringLiteral("\n       ") + kRelogio + QStringLiteral("\n       ") + kVerificar +
            QStringLiteral(
                "\nPATH is a SQLite file; URI a PostgreSQL database, "
                "postgresql://user@host:port/db, whose\n"
                "password comes from PGPASSWORD or the password file, and whose user is the "
                "URI's.\n"
                "The role password of a new database is taken from STATION_ROLE_PASSWORD when "
                "set.\n"
                "verify-weighings walks each station's weighing record in sequence and checks "
                "each\n"
                "record's hash, its link to the one before, and the box rows it names; it "
                "prints the\n"
                "first fault and exits 1, or each station's count and last hash and exits 0.\n"));
    for (const QCommandLineOption& opcao :
         {demo, param, user, offset, freeze, clear, station, from, key}) {
        comando.adicionar(opcao);
    }
    // The positionals are declared for the help text only; how many each command needs is checked
    // in its own branch below.
    comando.adicionarPosicional(QStringLiteral("COMMAND"), kComandos);
    comando.adicionarPosicional(QStringLiteral("PATH|URI"), QStringLiteral("The database."));
    comando.adicionarPosicional(QStringLiteral("STATEMENT"),
                                QStringLiteral("sql: one Oracle-dialect statement; rows come "
                                               "tab-separated."));
    // False means --help or --version was answered, so the caller exits without running a command.
    if (!comando.ler(argumentos)) {
        return std::nullopt;
    }
    const QCommandLineParser& lido = comando.parser();
    const QStringList posicionais = lido.positionalArguments();
    // value(0) yields an empty string when no positional was given, which the last branch reports
    // as a missing command.
    const QString nome = posicionais.value(0);
    ComandoBanco resultado;
    // Taken before the branch so every command finds it in the same field; each branch's
    // positional count check makes sure it was given.
    resultado.local = posicionais.value(1);
    if (nome == QLatin1String("create")) {
        if (posicionais.size() != 2) {
            throw ErroUso(QStringLiteral("usage: ") + kCriar);
        }
        somente(lido, nome, demo.names());
        resultado.tipo = Tipo::Criar;
        resultado.demo = lido.isSet(demo);
    } else if (nome == QLatin1String("sql")) {
        if (posicionais.size() != 3) {
            throw ErroUso(QStringLiteral("usage: ") + kSql);
        }
        // The allowed names of several options are joined into one list.
        somente(lido, nome, param.names() + user.names());
        resultado.tipo = Tipo::Sql;
        resultado.instrucao = posicionais[2];
        resultado.parametros = lido.values(param);
        resultado.usuario = lido.value(user);
    } else if (nome == QLatin1String("clock")) {
        // somente runs before the count check so that a foreign option gets its own message rather
        // than the usage line.
        somente(lido, nome, offset.names() + freeze.names() + clear.names());
        // Exactly one option: since optionNames counts each occurrence, "--clear --clear" and
        // "--clear --freeze ..." both give two and are refused, and none gives zero.
        if (posicionais.size() != 2 || lido.optionNames().size() != 1) {
            throw ErroUso(QStringLiteral("usage: ") + kRelogio);
        }
        resultado.tipo = Tipo::Relogio;
        // The optionals stay empty unless given, which lets the clock command tell which of the
        // three it was asked for.
        if (lido.isSet(offset)) {
            resultado.deslocamentoMinutos = lido.value(offset);
        }
        if (lido.isSet(freeze)) {
            resultado.congelar = lido.value(freeze);
        }
        resultado.limpar = lido.isSet(clear);
    } else if (nome == QLatin1String("verify-weighings")) {
        if (posicionais.size() != 2) {
            throw ErroUso(QStringLiteral("usage: ") + kVerificar);
        }
        somente(lido, nome, station.names() + from.names() + key.names());
        resultado.tipo = Tipo::VerificarPesagens;
        // value returns an empty string when the option is absent, which means every station.
        resultado.estacao = lido.value(station);
        if (lido.isSet(from)) {
            resultado.desde = lido.value(from);
        }
        // Empty when --key is absent; the key file is then chosen by the caller.
        resultado.arquivoChave = lido.value(key);
    } else {
        // An empty name means no positional at all; any other unknown word is named back with the
        // list of commands.
        throw ErroUso(nome.isEmpty()
                          ? QStringLiteral("a command is wanted: ") + kComandos
                          : QStringLiteral("unknown command %1: %2").arg(nome, kComandos));
    }
    return resultado;
}
