// station-db: the ERP stand-in from the command line, for integrators and checks.
//   station-db create PATH|URI [--demo]
//   station-db sql PATH|URI STATEMENT [--param NAME=VALUE]... [--user NAME]
//   station-db clock PATH|URI --offset-minutes N | --freeze "dd/mm/yyyy hh:mm:ss" | --clear
//   station-db verify-weighings PATH|URI [--station NAME] [--from DATE] [--key FILE]
#include "ComandoBanco.h"
#include "LinhaComando.h"
#include "VerificaPesagens.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "host/RegistroPesagem.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

namespace {

// Built on first use and then shared by every writer to standard output.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

using ferramentas::ErroUso;

// The patterns are tried from the longest, so "dd/mm/yyyy hh:mm" fails the first and matches the
// second; the matched moment is returned as the engine's day count.
double parseDate(const QString& text) {
    for (const QString& pattern :
         {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"),
          QStringLiteral("dd/MM/yyyy")}) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), pattern);
        if (moment.isValid())
            return engine::toDayCount(moment);
    }
    throw ErroUso(QStringLiteral("not a date (dd/mm/yyyy hh:mm:ss): %1").arg(text));
}

// A comma is taken as the decimal point, so "2,5" gives 2.5; text that does not parse, or parses
// to infinity or NaN, is refused.
double parseNumber(const QString& text) {
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ErroUso(QStringLiteral("not a number: %1").arg(text));
    return value;
}

// The prefix is stripped before parsing, so "n:2,5" binds 2.5 and "n:x" is refused; anything
// without "d:" or "n:" is bound as text, unchanged.
engine::Variant parseValue(const QString& text) {
    if (text.startsWith(QLatin1String("d:")))
        return engine::Variant::dateTime(parseDate(text.mid(2)));
    if (text.startsWith(QLatin1String("n:")))
        return engine::Variant(parseNumber(text.mid(2)));
    return engine::Variant(text);
}

// A file, opened as user; or a server database, whose user is the URI's (user empty).
std::unique_ptr<engine::Connection> openExisting(const QString& location, const QString& user) {
    // A server connection takes its user from the URI, so a separate user is refused there.
    if (engine::PostgresConnection::isUri(location) && !user.isEmpty())
        throw ErroUso(QStringLiteral("--user: on a server the user is the URI's"));
    if (!engine::PostgresConnection::isUri(location) && !QFileInfo::exists(location))
        throw ErroUso(QStringLiteral("no database at %1").arg(location));
    // A file opened without --user is opened as ORVEX_DEMO.
    return erpdb::conectar(location, user.isEmpty() ? QStringLiteral("ORVEX_DEMO") : user);
}

// The schema (and the role password) in an existing, empty server database.
void createOnServer(const QString& uri, bool demo) {
    engine::PostgresConnection connection(uri, true);
    erpdb::criarEsquema(connection);
    // The role password is set only when the variable holds a non-empty value.
    const QString password = qEnvironmentVariable("STATION_ROLE_PASSWORD");
    if (!password.isEmpty())
        erpdb::definirSenhaPapel(connection, password);
    if (demo) {
        erpdb::criarPlantaDemo(connection);
        out() << erpdb::resumo(connection) << Qt::endl;
    }
}

// The files of a database being built: the file itself and SQLite's journals beside it.
// Kept as plain C strings so that a signal handler may remove them.
struct FilesBeingBuilt {
    static constexpr int kCount = 4;
    std::array<QByteArray, kCount> names;
};
// Global so that the signal handler, which takes no argument, can reach the names.
FilesBeingBuilt g_building;

void removeFilesBeingBuilt() {
    // Empty names are skipped, so once g_building is reset, nothing is removed.
    for (const QByteArray& name : g_building.names) {
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
}

// Exits with 128 plus the signal number, for example 143 for SIGTERM; _exit skips destructors and
// atexit handlers.
void removeAndExit(int signal) {
    removeFilesBeingBuilt();
    ::_exit(128 + signal);
}

// Removes the files being built unless the build was completed.
class BuildGuard {
public:
    // The names are stored before the handlers are installed, so a signal arriving at any point
    // after installation finds them.
    explicit BuildGuard(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        g_building.names = {name, name + "-wal", name + "-shm", name + "-journal"};
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, removeAndExit);
    }
    // The default handlers come back first, so a signal arriving during cleanup ends the program
    // without running removal a second time.
    ~BuildGuard() {
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        if (!m_done)
            removeFilesBeingBuilt();
        g_building = {};
    }
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;
    void done() { m_done = true; }

private:
    bool m_done = false;
};

// Gives the finished file its name: never over a file that appeared meanwhile, and durably.
void publish(const QString& built, const QString& path) {
    // link fails when the target name already exists, so a file that appeared meanwhile is never
    // replaced; the error carries errno's text.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(path).constData()) != 0) {
        throw std::runtime_error(QStringLiteral("cannot create %1: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    }
    ::unlink(QFile::encodeName(built).constData());
    // The folder is synced so the new name survives a crash; this step is skipped when the folder
    // cannot be opened.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Builds the database in a file of its own beside PATH and names it PATH only when it is
// complete: a failed or interrupted create leaves no file behind.
int create(const ComandoBanco& comando) {
    const QString& path = comando.local;
    const bool demo = comando.demo;
    // On a server the schema goes into an existing database, so no temporary file is involved.
    if (engine::PostgresConnection::isUri(path)) {
        createOnServer(path, demo);
        return 0;
    }
    if (QFileInfo::exists(path))
        throw ErroUso(QStringLiteral("%1 already exists").arg(path));
    const QString built = path + QStringLiteral(".creating");
    // A leftover build file is refused rather than reused or removed.
    if (QFileInfo::exists(built)) {
        throw ErroUso(QStringLiteral("%1 exists: another create is running, or one was "
                                     "interrupted (then remove it)")
                          .arg(built));
    }
    QString summary;
    {
        BuildGuard guard(built);
        {
            // The inner scope closes the connection before publish, so the file is complete when
            // it gets its name.
            auto connection = erpdb::abrir(built, QStringLiteral("ORVEX_DEMO"), true);
            erpdb::criarEsquema(*connection);
            const QString password = qEnvironmentVariable("STATION_ROLE_PASSWORD");
            if (!password.isEmpty())
                erpdb::definirSenhaPapel(*connection, password);
            if (demo) {
                erpdb::criarPlantaDemo(*connection);
                summary = erpdb::resumo(*connection);
            }
        }  // closed: the journal is folded into the file
        // If publish throws, done is never reached and the guard removes the build files on
        // unwinding.
        publish(built, path);
        guard.done();
    }
    // The summary is printed only after the file has its final name.
    if (demo)
        out() << summary << Qt::endl;
    return 0;
}

int sql(const ComandoBanco& comando) {
    std::vector<std::pair<QString, engine::Variant>> params;
    // Parameters are parsed before any connection is opened, so a malformed --param fails first.
    for (const QString& binding : comando.parametros) {
        const qsizetype equals = binding.indexOf(QLatin1Char('='));
        // indexOf gives -1 without '=' and 0 for "=x"; both are refused.
        if (equals <= 0)
            throw ErroUso(QStringLiteral("--param wants NAME=VALUE, not %1").arg(binding));
        // Only the first '=' splits: "a=b=c" binds "b=c" to a.
        params.emplace_back(binding.left(equals), parseValue(binding.mid(equals + 1)));
    }
    auto connection = openExisting(comando.local, comando.usuario);
    // Query objects reach the connection through the database named kBancoDados, which this
    // Database hands the connection to.
    engine::Database database(host::kBancoDados);
    database.setHandle(connection.get());
    engine::Query query(host::kBancoDados);
    query.setSql(comando.instrucao);
    for (const auto& [name, value] : params)
        query.ParamByName(name).setValue(value);
    // The statement is prepared separately to learn whether it yields rows: if not, it is executed
    // and the affected count printed; if so, its rows are listed.
    const bool rows = connection->prepare(comando.instrucao)->returnsRows();
    if (!rows) {
        query.ExecSQL();
        out() << QStringLiteral("%1 row(s) affected").arg(query.RowsAffected()) << Qt::endl;
        return 0;
    }
    query.Open();
    // A header line of field names comes first, tab-separated like the rows.
    out() << query.fieldNames().join(QLatin1Char('\t')) << Qt::endl;
    for (; !query.Eof(); query.Next()) {
        QStringList values;
        for (int c = 0; c < query.FieldCount(); ++c)
            values << query.Fields(c).asString();
        out() << values.join(QLatin1Char('\t')) << Qt::endl;
    }
    return 0;
}

int clock(const ComandoBanco& comando) {
    // ler guarantees exactly one of the three options, so the final else means --clear.
    auto connection = openExisting(comando.local, QString());
    if (comando.deslocamentoMinutos) {
        engine::ServerClock::setOffsetMinutes(*connection,
                                              parseNumber(*comando.deslocamentoMinutos));
    } else if (comando.congelar) {
        engine::ServerClock::freeze(*connection, parseDate(*comando.congelar));
    } else {
        engine::ServerClock::clear(*connection);
    }
    return 0;
}

// Walks the weighing records: 0 when every one is sound, 1 at the first fault.
int verifyWeighings(const ComandoBanco& comando) {
    verificacao::Opcoes opcoes;
    // The station name is trimmed and upper-cased before it is matched against the stored names.
    opcoes.estacao = comando.estacao.trimmed().toUpper();
    if (comando.desde)
        opcoes.desde = parseDate(*comando.desde);
    // The key is read before the database is opened; without --key, the default path comes from
    // caminhoChave.
    opcoes.chave = host::pesagem::lerChave(
        comando.arquivoChave.isEmpty() ? host::pesagem::caminhoChave() : comando.arquivoChave);
    auto connection = openExisting(comando.local, QString());
    engine::Database database(host::kBancoDados);
    database.setHandle(connection.get());
    const verificacao::Resultado resultado = verificacao::verificarPesagens(opcoes);
    // The lines are empty only when no station was found.
    if (resultado.linhas.isEmpty())
        out() << "no weighing records" << Qt::endl;
    for (const QString& linha : resultado.linhas)
        out() << linha << Qt::endl;
    return resultado.integro ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        const std::optional<ComandoBanco> comando =
            ComandoBanco::ler(application.arguments().mid(1));
        if (!comando)
            return 0;
        switch (comando->tipo) {
            case ComandoBanco::Tipo::Criar:
                return create(*comando);
            case ComandoBanco::Tipo::Sql:
                return sql(*comando);
            case ComandoBanco::Tipo::VerificarPesagens:
                return verifyWeighings(*comando);
            // The clock command leaves the switch and runs below.
            case ComandoBanco::Tipo::Relogio:
                break;
        }
        return clock(*comando);
    } catch (const ErroUso& error) {
        // Usage errors are reported by relatarErroUso, whose value becomes the exit code; any
        // other exception prints its message and exits 1.
        return ferramentas::relatarErroUso(QStringLiteral("station-db"), error);
    } catch (const std::exception& error) {
        err() << error.what() << Qt::endl;
        return 1;
    }
}
