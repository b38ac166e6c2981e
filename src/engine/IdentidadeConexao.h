#pragma once

#include <QtGlobal>

namespace engine {

class Connection;

// A number that tells a connection apart from every other the process ever had (an
// address is reused once a connection is gone; this number never is).
quint64 connectionIdentity(const Connection& connection);

// Whether the connection of that number still exists.
bool connectionExists(quint64 identity);

// Drops the prepared statements no query holds of the connection of that number, as the
// connection goes: a SQLite file is closed only once its last statement is.
void dropFreeStatements(quint64 identity);

}  // namespace engine
