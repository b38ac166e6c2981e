/*
 * Numbers the connections of the process, unregisters them as they are destroyed and implements
 * nested transactions on a shared connection. Numbers come from a process-wide table that is never
 * freed. They grow by one per new connection and are never reused. A Transaction holds the
 * connection's recursive mutex for its whole life, and only the outermost one begins, commits or
 * rolls back. The outermost also passes the time it spent taking the mutex and beginning to the
 * write-lock observer.
 */
#include "Connection.h"

#include "Database.h"
#include "Errors.h"
#include "IdentidadeConexao.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace {

std::mutex& writeLockObserverMutex() {
    static std::mutex mutex;
    return mutex;
}
WriteLockObserver& writeLockObserver() {
    static WriteLockObserver observer;
    return observer;
}
// The observer is copied under the mutex and called outside it, so a slow observer, or one that
// calls setWriteLockObserver, neither holds up nor deadlocks the others.
void notifyWriteLockWait(std::chrono::nanoseconds wait) {
    WriteLockObserver observer;
    {
        std::lock_guard trava(writeLockObserverMutex());
        observer = writeLockObserver();
    }
    if (observer) {
        observer(wait);
    }
}

// The numbers of the connections that exist. Never destroyed: a connection may outlive
// the process's static objects.
struct Identidades {
    std::mutex mutex;
    std::unordered_map<const Connection*, quint64> porConexao;
    std::unordered_set<quint64> existentes;
    quint64 ultima = 0;
};

Identidades& identidades() {
    static auto* todas = new Identidades;
    return *todas;
}

}  // namespace

quint64 connectionIdentity(const Connection& connection) {
    Identidades& todas = identidades();
    std::lock_guard lock(todas.mutex);
    // The first call for a connection takes the next number, 1 for the first connection. Later
    // calls return that same number.
    const auto [item, nova] = todas.porConexao.try_emplace(&connection, todas.ultima + 1);
    if (nova) {
        todas.ultima = item->second;
        todas.existentes.insert(item->second);
    }
    return item->second;
}

bool connectionExists(quint64 identity) {
    Identidades& todas = identidades();
    std::lock_guard lock(todas.mutex);
    return todas.existentes.contains(identity);
}

Connection::~Connection() {
    Database::forget(this);
    quint64 identidade = 0;
    {
        Identidades& todas = identidades();
        std::lock_guard lock(todas.mutex);
        // A connection that was never numbered has no entry, and identidade keeps its initial
        // value.
        if (const auto item = todas.porConexao.find(this); item != todas.porConexao.end()) {
            identidade = item->second;
            todas.existentes.erase(item->second);
            todas.porConexao.erase(item);
        }
    }
    // Those queries still hold are dropped when they give them back.
    dropFreeStatements(identidade);
}

void setWriteLockObserver(WriteLockObserver observer) {
    std::lock_guard trava(writeLockObserverMutex());
    writeLockObserver() = std::move(observer);
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_lock(connection.mutex(), std::defer_lock) {
    const auto start = std::chrono::steady_clock::now();
    m_lock.lock();
    // The depth is read after the mutex is held, so only this thread's transactions count.
    m_outermost = m_connection.m_transactionDepth == 0;
    if (m_outermost) {
        m_connection.begin();
        m_connection.m_innerTransactionFailed = false;
        notifyWriteLockWait(std::chrono::steady_clock::now() - start);
    }
    ++m_connection.m_transactionDepth;
}

Transaction::~Transaction() {
    // The depth drops before any early return, so every path leaves it balanced. m_lock is
    // released only after this body, so a rollback still runs under the mutex.
    --m_connection.m_transactionDepth;
    if (m_done) {
        return;
    }
    if (!m_outermost) {
        m_connection.m_innerTransactionFailed = true;
        return;
    }
    try {
        m_connection.rollback();
    } catch (...) {
        // A failed rollback leaves nothing more to undo; the error that brought us
        // here is the one the caller sees.
    }
}

void Transaction::commit() {
    if (!m_outermost) {
        m_done = true;
        return;
    }
    if (m_connection.m_innerTransactionFailed) {
        // m_done is set before the rollback, so the destructor does not roll back a second time
        // after the error is thrown.
        m_done = true;
        m_connection.rollback();
        throw Error(QStringLiteral(
            "A step inside the transaction ended without committing: everything was undone"));
    }
    m_connection.commit();
    m_done = true;
}

}  // namespace engine
