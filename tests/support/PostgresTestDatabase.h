#pragma once

#include <libpq-fe.h>
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <stdexcept>

// A fresh database on the tests' private PostgreSQL cluster (started by the ctest fixture
// "postgres", see tests/support/pg-cluster.sh), copied from its template that holds orafce,
// and dropped at the end. When the cluster is not there, construction fails with the reason:
// a test that needs the server never passes without it.
class PostgresTestDatabase {
public:
    PostgresTestDatabase() {
        static QAtomicInteger<int> created;
        m_name = QStringLiteral("teste_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(created.fetchAndAddRelaxed(1));
        admin("CREATE DATABASE " + m_name.toUtf8() + " TEMPLATE station_template");
    }
    ~PostgresTestDatabase() {
        try {
            admin("DROP DATABASE IF EXISTS " + m_name.toUtf8() + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The cluster went away; its folder goes with it.
        }
    }
    PostgresTestDatabase(const PostgresTestDatabase&) = delete;
    PostgresTestDatabase& operator=(const PostgresTestDatabase&) = delete;

    QString name() const { return m_name; }

    // Makes the server log every statement of this database and every failed one, with their
    // parameters in full: for the tests of what must stay out of the log.
    void logEverything() const {
        for (const char* setting :
             {"log_statement = 'all'", "log_parameter_max_length = -1",
              "log_parameter_max_length_on_error = -1", "log_min_error_statement = 'info'"})
            admin("ALTER DATABASE " + m_name.toUtf8() + " SET " + setting);
    }

    // The connection URI of this database for user, a login role made on first use.
    QString uri(const QString& user) const { return uriOf(m_name, user); }

    static QString uriOf(const QString& database, const QString& user) {
        const QString role = user.toLower();
        try {
            admin("CREATE ROLE " + role.toUtf8() + " LOGIN SUPERUSER");
        } catch (const std::runtime_error& error) {
            // Another test made it first.
            if (!QString::fromUtf8(error.what()).contains(QLatin1String("already exists")))
                throw;
        }
        return QStringLiteral("postgresql://%1@%2/%3")
            .arg(role, QString::fromLatin1(QUrl::toPercentEncoding(socketFolder())), database);
    }

    // Runs sql as the cluster's administrator on its maintenance database.
    static void admin(const QByteArray& sql) {
        const QByteArray conninfo =
            "host=" + socketFolder().toUtf8() + " user=postgres dbname=postgres";
        PGconn* conn = PQconnectdb(conninfo.constData());
        QString error;
        if (PQstatus(conn) != CONNECTION_OK) {
            error = QStringLiteral("The tests' PostgreSQL server does not answer: %1")
                        .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        } else {
            PGresult* result = PQexec(conn, sql.constData());
            if (PQresultStatus(result) != PGRES_COMMAND_OK &&
                PQresultStatus(result) != PGRES_TUPLES_OK)
                error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            PQclear(result);
        }
        PQfinish(conn);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }

    // The cluster's socket folder, written by the fixture that started it.
    static QString socketFolder() {
        const QString state = qEnvironmentVariable("STATION_TEST_PG_STATE");
        QFile file(state);
        if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(
                QStringLiteral("The tests' PostgreSQL server is not running: no state file '%1' "
                               "(run the tests through ctest, whose fixture starts it; see "
                               "postgres_cluster_start)")
                    .arg(state)
                    .toStdString());
        }
        return QString::fromUtf8(file.readAll()).trimmed();
    }

private:
    QString m_name;
};
