#pragma once

#include "Variant.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace engine {

class Connection;
class Statement;
struct ResultSet;

// A named parameter of a query, found in its statement outside literals and comments.
class Param {
public:
    explicit Param(const QString& name) : m_name(name) {}
    QString name() const { return m_name; }
    void setValue(const Variant& value) { m_value = value; }
    void setAsFloat(double value) { m_value = Variant(value); }
    void setAsInteger(qint64 value) { m_value = Variant(value); }
    void setAsString(const QString& value) { m_value = Variant(value); }
    void setAsDateTime(double dayCount) { m_value = Variant::dateTime(dayCount); }
    void setAsBoolean(bool value) { m_value = Variant(value); }
    void clear() { m_value = Variant::null(); }
    const Variant& value() const { return m_value; }

private:
    QString m_name;
    Variant m_value;
};

// A column of the current row.
class Field {
public:
    Field(const QString& name, const Variant& value) : m_name(name), m_value(value) {}
    QString name() const { return m_name; }
    const Variant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    QString asString() const { return m_value.toText(); }
    double asFloat() const { return m_value.toFloat(); }
    qint64 asInteger() const { return m_value.toInteger(); }
    double asDateTime() const { return m_value.toDateTime(); }
    bool asBoolean() const { return m_value.toBoolean(); }
    QByteArray asBytes() const { return m_value.toBytes(); }

private:
    QString m_name;
    Variant m_value;
};

// A query on a named database: its statement is built line by line, its parameters are
// bound by name, it is opened (rows) or executed (no rows), and its fields are read by
// name. Open reads every row at once, so no statement stays busy on the shared
// connection. A text is prepared once per connection: a query that lets its prepared
// statement go leaves it to the next query of that text. A query belongs to one thread at a
// time; a copy has the statement and parameter values but no rows and no prepared statement.
class Query {
public:
    explicit Query(const QString& databaseName);
    Query(const Query& other);
    Query& operator=(const Query& other);
    ~Query();

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);

    // The statement, one entry per line; lines are joined with line breaks.
    const QStringList& sql() const { return m_sql; }
    void addLine(const QString& line);
    void setSql(const QString& text);
    void clearSql();
    const QString& text() const { return m_text; }

    // Raises Error when the statement has no parameter of that name (any case). The name
    // may be a literal ("ID"), a QLatin1StringView or a QString.
    Param& ParamByName(QAnyStringView name);
    // The statement's parameters, in order of first use.
    const std::vector<Param>& params() {
        syncParams();
        return m_params;
    }

    void Open();     // runs a statement that returns rows; raises on failure
    void ExecSQL();  // runs a statement without rows; raises on failure
    void Close();
    bool active() const { return m_active; }

    bool Eof() const;
    bool Bof() const { return m_row == 0; }
    void First();
    void Next();
    int RecordCount() const;
    bool isEmpty() const { return RecordCount() == 0; }
    qint64 RowsAffected() const { return m_rowsAffected; }

    QStringList fieldNames() const;
    int FieldCount() const;
    // Raises Error when the query is not open, is past its last row or has no such field.
    Field FieldByName(QAnyStringView name) const;
    Field Fields(int index) const;
    // Null when there is no such field.
    const Variant* findField(QAnyStringView name) const;

private:
    void syncParams();
    Connection& connection() const;
    void run();

    QString m_databaseName;
    QStringList m_sql;
    QString m_text;  // m_sql joined, kept with it
    std::vector<Param> m_params;
    QString m_paramsText;  // the statement text the parameter list was built from
    std::unique_ptr<Statement> m_statement;
    QString m_preparedText;
    Connection* m_preparedOn = nullptr;
    std::unique_ptr<ResultSet> m_result;
    int m_row = 0;
    bool m_active = false;
    qint64 m_rowsAffected = 0;
};

}  // namespace engine
