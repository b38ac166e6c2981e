#pragma once

#include "Variant.h"

#include <QString>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace engine {

// What a server object sees of the session that calls it: per-session values (the
// current company, for example) and statements on the same connection. Statements are
// Oracle dialect, positional parameters :1, :2, ...
class ServerSession {
public:
    virtual ~ServerSession() = default;
    virtual Variant sessionValue(const QString& key) const = 0;
    virtual void setSessionValue(const QString& key, const Variant& value) = 0;
    virtual std::vector<std::vector<Variant>> select(const QString& sql,
                                                     const std::vector<Variant>& args = {}) = 0;
    virtual void execute(const QString& sql, const std::vector<Variant>& args = {}) = 0;
};

// A server-side function or procedure (a package member, a stand-alone function) that
// statements call by its qualified name. A procedure returns Null. Throwing DatabaseError
// fails the calling statement with that message.
struct ServerFunction {
    int minArgs = 0;
    int maxArgs = 0;
    std::function<Variant(ServerSession&, const std::vector<Variant>&)> call;
    // A routine that writes to the database: a statement calling it takes the write lock
    // before it reads, so that contention waits instead of failing.
    bool writes = false;
};

// The server objects a database offers, keyed by upper-case qualified name
// ("ORVEX.PKG_ORVEX.GET_EMPRESA"), the upper-case names of its schemas (the prefixes a
// statement may put before a table, a sequence or a package), plus the statements that set up each
// new session (temporary tables private to the session) and the check of "SET ROLE ... IDENTIFIED
// BY".
struct ServerObjects {
    std::map<QString, ServerFunction> functions;
    std::set<QString> schemas;
    std::vector<QString> sessionSetup;
    // Returns normally when the role may be enabled; throws DatabaseError otherwise.
    std::function<void(ServerSession&, const QString& role, const QString& password)> setRole;

    const ServerFunction* find(const QString& qualifiedName) const;
};

}  // namespace engine
