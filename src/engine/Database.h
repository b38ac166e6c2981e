#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace engine {

class Connection;

// A named database of the process: the name queries give ("Data_Base"), the connection it
// currently holds (the host's handle, not owned) and its parameter list (lines NAME=VALUE).
class Database {
public:
    explicit Database(const QString& name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString name() const { return m_name; }
    // The connection queries of this name run on; null while detached.
    Connection* handle() const;
    void setHandle(Connection* connection);
    bool connected() const;

    QStringList params() const;
    void setParams(const QStringList& lines);
    // The value of parameter NAME in the list, empty when absent.
    QString param(const QString& name) const;

    // Registered databases; names compare without regard to case. A Database registers
    // itself on construction and unregisters on destruction. Returns null when unknown.
    static Database* find(const QString& name);
    // The open connection of the database of that name; raises Error when the name is
    // unknown or its database holds no open connection.
    static Connection& connectionOf(const QString& name);
    // Detaches every registered database that holds the connection.
    static void forget(const Connection* connection);

private:
    QString m_name;
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace engine
