#pragma once

#include "Variant.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// The rows a statement returned, read in full when it ran.
struct ResultSet {
    QStringList columns;
    std::vector<std::vector<Variant>> rows;
    qint64 rowsAffected = 0;
};

// One prepared statement of a connection. Owned by one Query; used by one thread at a
// time. Parameter names are upper case, without the colon.
class Statement {
public:
    virtual ~Statement() = default;
    virtual const QStringList& parameterNames() const = 0;
    // True for a statement that returns rows (a SELECT).
    virtual bool returnsRows() const = 0;
    // Runs the statement with one value per parameter name (missing names are an error).
    virtual ResultSet execute(const std::vector<std::pair<QString, Variant>>& params) = 0;
};

// The driver interface. Its pointer is the host's database handle. One connection is
// shared by every thread of the process: it serializes its own use. Destroying it detaches
// every database that still holds it, so no query reaches a connection its owner dropped.
class Connection {
public:
    virtual ~Connection();
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Translates and prepares an Oracle-dialect statement; raises on a syntax error or an
    // unsupported construct.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    // Held by a Transaction for its whole life, so no other thread's statement lands
    // inside it. Recursive: the owning thread's own statements pass.
    virtual std::recursive_mutex& mutex() = 0;
    virtual void begin() = 0;  // takes the write lock at once
    virtual void commit() = 0;
    virtual void rollback() = 0;

private:
    friend class Transaction;
    // The owning thread's open transactions, guarded by mutex(): an inner one joins the
    // outermost, which alone begins, commits or rolls back.
    int m_transactionDepth = 0;
    // An inner transaction ended without its commit: the outermost may only roll back.
    bool m_innerTransactionFailed = false;
};

// Told how long each outermost transaction waited for the write lock (the connection's and
// the database's), on the thread that waited. Set at start-up; an empty one tells nobody.
using WriteLockObserver = std::function<void(std::chrono::nanoseconds)>;
void setWriteLockObserver(WriteLockObserver observer);

// A transaction that takes the database's write lock when it starts and rolls back in its
// destructor unless committed. Must not be shared between threads.
//
// A transaction started while the same thread holds one on the connection joins it: its
// commit only marks its own part done, and the outermost transaction commits everything
// or nothing. An inner transaction ended without its commit dooms the outermost, whose
// commit then rolls back and raises.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_outermost = false;
    bool m_done = false;
};

}  // namespace engine
