#pragma once

#include "Connection.h"

#include <QString>
#include <memory>

namespace engine {

// The PostgreSQL driver: an Oracle-dialect connection to a PostgreSQL server with the
// orafce extension. Oracle's functions come from orafce, found before PostgreSQL's own on
// the session's search path; SYSDATE follows the database's server clock (see ServerClock);
// server routines are the database's functions (a package member ORVEX.PKG.F is the
// function orvex.pkg__f). One connection serves every thread of the process, one statement
// at a time.
class PostgresConnection : public Connection {
public:
    // Connects to uri ("postgresql://user@host:port/db"). The password comes from the
    // environment (PGPASSWORD) or the password file, never from the URI: a URI that carries
    // one is refused. Opening writes nothing; a database without the driver's objects is
    // refused and left as it was. With create, the driver's objects (and orafce, when
    // missing) are created in the database, which must not hold them yet. Every session,
    // also one made again after the server ended the last, starts by calling the database's
    // public.ora_session_start(). Raises DatabaseError with the server's message when it
    // cannot.
    explicit PostgresConnection(const QString& uri, bool create = false);
    ~PostgresConnection() override;

    bool isOpen() const override;
    void close() override;
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    std::recursive_mutex& mutex() override;
    // Begins a transaction that holds the database's write lock, as the SQLite driver does:
    // read-decide-write sequences of every station run one after the other.
    void begin() override;
    void commit() override;
    // Undoes the transaction but keeps the session's NLS settings, as Oracle does.
    void rollback() override;

    // How long a statement waits for a lock another connection holds before it fails
    // (10 s unless set).
    void setLockTimeout(int milliseconds);
    // Runs PostgreSQL's own SQL (schema scripts), several statements at once.
    void executeNative(const QString& sql);

    // Whether a database location names a PostgreSQL server rather than a file.
    static bool isUri(const QString& location);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace engine
