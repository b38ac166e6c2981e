/*
 * Keeps a process-wide registry of named Database objects, keyed by upper-case name. Each object
 * has an atomically swapped connection handle and a mutex-guarded list of NAME=value parameter
 * lines. A connection calls forget as it is destroyed, which clears every handle still pointing at
 * it. connectionOf resolves a name to an open connection or throws.
 */
#include "Database.h"

#include "Connection.h"
#include "Errors.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace engine {
namespace {

std::mutex g_registryMutex;
QHash<QString, Database*>& registry() {
    static QHash<QString, Database*> databases;
    return databases;
}

}  // namespace

struct Database::State {
    std::atomic<Connection*> handle{nullptr};
    mutable std::mutex paramsMutex;
    QStringList params;
};

Database::Database(const QString& name) : m_name(name), m_state(std::make_unique<State>()) {
    std::lock_guard lock(g_registryMutex);
    // A later database with the same name, in any letter case, replaces the earlier entry.
    registry().insert(name.toUpper(), this);
}

Database::~Database() {
    std::lock_guard lock(g_registryMutex);
    const QString key = m_name.toUpper();
    // Removes the entry only if it still points here, so destroying a replaced database leaves its
    // successor registered.
    if (registry().value(key) == this) {
        registry().remove(key);
    }
}

Connection* Database::handle() const {
    return m_state->handle.load();
}

void Database::setHandle(Connection* connection) {
    m_state->handle.store(connection);
}

bool Database::connected() const {
    return handle() != nullptr;
}

QStringList Database::params() const {
    std::lock_guard lock(m_state->paramsMutex);
    return m_state->params;
}

void Database::setParams(const QStringList& lines) {
    std::lock_guard lock(m_state->paramsMutex);
    m_state->params = lines;
}

QString Database::param(const QString& name) const {
    std::lock_guard lock(m_state->paramsMutex);
    for (const QString& line : m_state->params) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first line whose text before its first '=' matches the name, ignoring case, wins,
        // and everything after that '=' is returned. For example, "port" finds "PORT=1521" and
        // gives "1521". No match gives an empty string.
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(equals + 1);
        }
    }
    return {};
}

void Database::forget(const Connection* connection) {
    std::lock_guard lock(g_registryMutex);
    for (Database* database : std::as_const(registry())) {
        // held is rebuilt on each pass because a failed compare_exchange_strong overwrites it with
        // the handle it found.
        Connection* held = const_cast<Connection*>(connection);
        database->m_state->handle.compare_exchange_strong(held, nullptr);
    }
}

Connection& Database::connectionOf(const QString& name) {
    Database* database = find(name);
    if (!database) {
        throw Error(QStringLiteral("Database '%1' not found").arg(name));
    }
    Connection* handle = database->handle();
    if (!handle || !handle->isOpen()) {
        throw Error(QStringLiteral("Database '%1' is not connected").arg(name));
    }
    return *handle;
}

Database* Database::find(const QString& name) {
    std::lock_guard lock(g_registryMutex);
    return registry().value(name.toUpper(), nullptr);
}

}  // namespace engine
