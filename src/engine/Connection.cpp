#include "Connection.h"

#include "Database.h"

namespace engine {

Connection::~Connection() {
    Database::forget(this);
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_lock(connection.mutex()) {
    m_connection.begin();
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // A failed rollback leaves nothing more to undo; the error that brought us
            // here is the one the caller sees.
        }
    }
}

void Transaction::commit() {
    m_connection.commit();
    m_done = true;
}

}  // namespace engine
