#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

// Base of every error the engine raises; the message is what the operator or the
// integrator reads, so it is always complete on its own.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A failure reported by the database server; the message is the server's own.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// The session with the database server ended (the server restarted or went away) before the
// statement's reply came: the statement and the transaction it was in did not take effect (only
// a commit whose reply was lost may have). The next statement opens a new session.
class ConnectionLost : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The sequence a statement takes a value from does not exist (Oracle's ORA-02289).
class SequenceMissing : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A statement uses an Oracle construct the dialect does not translate.
class UnsupportedConstruct : public Error {
public:
    using Error::Error;
};

// A value that cannot be converted to the type asked for.
class ConversionError : public Error {
public:
    using Error::Error;
};

}  // namespace engine
