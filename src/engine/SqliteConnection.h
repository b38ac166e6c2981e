#pragma once

#include "Connection.h"
#include "ServerObjects.h"

#include <QString>
#include <memory>

namespace engine {

// The SQLite driver: an Oracle-dialect connection to a SQLite file. Besides the server
// objects it is given, it offers Oracle's built-ins: DUAL, sequences, SYSDATE (on the
// database's server clock, see ServerClock), USER, NVL, DECODE, TRUNC, TO_CHAR, LPAD,
// RPAD, SUBSTR, INSTR.
class SqliteConnection : public Connection {
public:
    // Opens the file, or with create makes a new one (never over an existing file),
    // readable by its owner only. Opening reads only: a file that is not a database made
    // by this driver is refused and left as it was. Raises DatabaseError when it cannot.
    // Commits reach the disk before they return. userName is what USER returns.
    SqliteConnection(const QString& path, const QString& userName,
                     std::shared_ptr<const ServerObjects> serverObjects, bool create = false);
    ~SqliteConnection() override;

    bool isOpen() const override;
    void close() override;
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    std::recursive_mutex& mutex() override;
    void begin() override;
    void commit() override;
    void rollback() override;

    // How long a statement waits for another connection's write to end before it fails
    // (10 s unless set).
    void setBusyTimeout(int milliseconds);
    // Runs SQLite's own SQL (schema scripts of the stand-in), several statements at once.
    void executeNative(const QString& sql);
    QString path() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// The stand-in server's clock, kept in the database file so that every process using it
// agrees: SYSDATE is the workstation's clock plus an offset, or a frozen moment.
namespace ServerClock {
void setOffsetMinutes(Connection& connection, double minutes);
void freeze(Connection& connection, double dayCount);
void clear(Connection& connection);
}  // namespace ServerClock

}  // namespace engine
