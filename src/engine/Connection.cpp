#include "Connection.h"

#include "Database.h"
#include "Errors.h"

namespace engine {

Connection::~Connection() {
    Database::forget(this);
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_lock(connection.mutex()) {
    m_outermost = m_connection.m_transactionDepth == 0;
    if (m_outermost) {
        m_connection.begin();
        m_connection.m_innerTransactionFailed = false;
    }
    ++m_connection.m_transactionDepth;
}

Transaction::~Transaction() {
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
        m_done = true;
        m_connection.rollback();
        throw Error(QStringLiteral(
            "A step inside the transaction ended without committing: everything was undone"));
    }
    m_connection.commit();
    m_done = true;
}

}  // namespace engine
