/*
 * Runs SQL on a named database and reads its rows, reusing prepared statements across queries
 * through one process-wide pool keyed by connection identity and statement text. Each run first
 * brings the parameter list in line with the text, then takes a statement from the pool (or
 * prepares one), binds the values by name and keeps the whole result in memory. The cursor methods
 * only walk that stored result. Dropping the taken statement returns it to the pool, and a
 * connection's pooled statements go when dropFreeStatements is called with its identity.
 */
#include "Query.h"

#include "Connection.h"
#include "Database.h"
#include "Errors.h"
#include "IdentidadeConexao.h"
#include "OracleDialect.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// The prepared statements no query holds, per connection and text, so that a text is
// prepared once per connection rather than once per query: a query takes one for itself
// (one thread at a time uses it) and gives it back when it lets it go. A connection's
// statements go with it; past kMaximo texts of a connection the one given back longest
// ago goes, so statements built with varying text cannot pile up.
class InstrucoesLivres {
public:
    // One pool for the whole process, shared by every connection and thread, so all access goes
    // through m_mutex.
    static InstrucoesLivres& todas() {
        static auto* livres = new InstrucoesLivres;  // queries may outlive static objects
        return *livres;
    }

    // Takes the statement most recently given back for this connection and text. On a miss it
    // prepares a new one after the lock is released, so a slow prepare does not hold up other
    // threads; a new statement enters the pool only when it is given back.
    std::shared_ptr<Statement> tomar(Connection& conexao, const QString& texto) {
        const quint64 identidade = connectionIdentity(conexao);
        {
            std::lock_guard lock(m_mutex);
            const auto instrucoes = m_porConexao.find(identidade);
            if (instrucoes != m_porConexao.end()) {
                const auto livre = instrucoes->second.find(texto);
                if (livre != instrucoes->second.end() && !livre->second.instrucoes.empty()) {
                    std::shared_ptr<Statement> instrucao =
                        std::move(livre->second.instrucoes.back());
                    livre->second.instrucoes.pop_back();
                    return instrucao;
                }
            }
        }
        return conexao.prepare(texto);
    }

    void devolver(quint64 identidade, const QString& texto, std::shared_ptr<Statement> instrucao) {
        std::vector<std::shared_ptr<Statement>> descartadas;  // destroyed outside the lock
        std::lock_guard lock(m_mutex);
        // A statement whose connection no longer exists is dropped rather than pooled, so no entry
        // can reappear for a closed connection.
        if (!connectionExists(identidade)) {
            descartadas.push_back(std::move(instrucao));
            return;
        }
        auto& instrucoes = m_porConexao[identidade];
        // Eviction happens only when the text is new and 256 texts are already held. For a 257th
        // text, the entry with the smallest stamp goes with all its statements, so the count stays
        // at 256.
        if (!instrucoes.contains(texto) && instrucoes.size() >= kMaximo) {
            const auto maisAntiga = std::min_element(
                instrucoes.begin(), instrucoes.end(),
                [](const auto& a, const auto& b) { return a.second.quando < b.second.quando; });
            descartadas = std::move(maisAntiga->second.instrucoes);
            instrucoes.erase(maisAntiga);
        }
        Livres& livres = instrucoes[texto];
        // m_relogio is a counter rather than a clock: each give-back stamps its entry with the
        // next value, so the smallest stamp is the text given back longest ago.
        livres.quando = ++m_relogio;
        livres.instrucoes.push_back(std::move(instrucao));
    }

    // Moves the connection's whole map out, so its statements are destroyed after the lock is
    // released.
    void descartar(quint64 identidade) {
        std::unordered_map<QString, Livres> descartadas;  // destroyed outside the lock
        std::lock_guard lock(m_mutex);
        if (const auto item = m_porConexao.find(identidade); item != m_porConexao.end()) {
            descartadas = std::move(item->second);
            m_porConexao.erase(item);
        }
    }

private:
    static constexpr std::size_t kMaximo = 256;
    struct Livres {
        std::vector<std::shared_ptr<Statement>> instrucoes;
        quint64 quando = 0;
    };

    std::mutex m_mutex;
    std::unordered_map<quint64, std::unordered_map<QString, Livres>> m_porConexao;
    quint64 m_relogio = 0;
};

// A statement a query took from the free ones; given back when the query lets it go.
class InstrucaoTomada : public Statement {
public:
    // Only the connection's identity is kept, not a reference, because the destructor may run
    // after the connection is gone; devolver checks that identity.
    InstrucaoTomada(Connection& conexao, const QString& texto)
        : m_conexao(connectionIdentity(conexao)),
          m_texto(texto),
          m_real(InstrucoesLivres::todas().tomar(conexao, texto)) {}
    ~InstrucaoTomada() override {
        InstrucoesLivres::todas().devolver(m_conexao, m_texto, std::move(m_real));
    }
    InstrucaoTomada(const InstrucaoTomada&) = delete;
    InstrucaoTomada& operator=(const InstrucaoTomada&) = delete;

    const QStringList& parameterNames() const override { return m_real->parameterNames(); }
    bool returnsRows() const override { return m_real->returnsRows(); }
    ResultSet execute(const std::vector<std::pair<QString, Variant>>& params) override {
        return m_real->execute(params);
    }

private:
    quint64 m_conexao;
    QString m_texto;
    std::shared_ptr<Statement> m_real;
};

}  // namespace

// Empties the pool entry for a connection identity, destroying its unused statements.
void dropFreeStatements(quint64 identity) {
    InstrucoesLivres::todas().descartar(identity);
}

Query::Query(const QString& databaseName) : m_databaseName(databaseName) {}

// The copy starts closed and unprepared: the statement, result, row and active flag keep their
// defaults, so the copy shares nothing with the original.
Query::Query(const Query& other)
    : m_databaseName(other.m_databaseName),
      m_sql(other.m_sql),
      m_text(other.m_text),
      m_params(other.m_params),
      m_paramsText(other.m_paramsText) {}

// The old prepared statement is released, which returns it to the pool, before the other query's
// text and parameters are copied in.
Query& Query::operator=(const Query& other) {
    if (this != &other) {
        Close();
        m_statement.reset();
        m_preparedOn = nullptr;
        m_preparedText.clear();
        m_databaseName = other.m_databaseName;
        m_sql = other.m_sql;
        m_text = other.m_text;
        m_params = other.m_params;
        m_paramsText = other.m_paramsText;
    }
    return *this;
}

Query::~Query() = default;

void Query::setDatabaseName(const QString& name) {
    Close();
    m_databaseName = name;
}

// Every change to the statement closes the query first, so rows from the old text cannot be read
// under the new one.
void Query::addLine(const QString& line) {
    Close();
    m_sql.append(line);
    m_text = m_sql.join(QLatin1Char('\n'));
}

void Query::setSql(const QString& text) {
    Close();
    // Splitting and joining round-trip: "a\nb" becomes two lines, and text() stays "a\nb".
    m_sql = text.split(QLatin1Char('\n'));
    m_text = text;
}

void Query::clearSql() {
    Close();
    m_sql.clear();
    m_text.clear();
}

// The parameter list is rebuilt only when the text has changed. Values carry over to parameters
// whose names are equal to an old name; new names start with the default value.
void Query::syncParams() {
    const QString& current = text();
    if (current == m_paramsText) {
        return;
    }
    std::vector<Param> rebuilt;
    for (const QString& name : parameterNamesOf(current)) {
        Param param(name);
        for (const Param& old : m_params) {
            if (old.name() == name) {
                param.setValue(old.value());
            }
        }
        rebuilt.push_back(param);
    }
    m_params = std::move(rebuilt);
    m_paramsText = current;
}

// The reference points into m_params, which is replaced when a later call sees changed text, so it
// must not be kept across edits to the statement.
Param& Query::ParamByName(QAnyStringView name) {
    syncParams();
    for (Param& param : m_params) {
        if (QAnyStringView::compare(param.name(), name, Qt::CaseInsensitive) == 0) {
            return param;
        }
    }
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name.toString()));
}

Connection& Query::connection() const {
    return Database::connectionOf(m_databaseName);
}

void Query::run() {
    Close();
    syncParams();
    Connection& target = connection();
    const QString& statementText = text();
    // The held statement is reused only for the same connection object and the same text.
    // Otherwise it is released first, so it goes back to the pool before another is taken.
    if (!m_statement || m_preparedOn != &target || m_preparedText != statementText) {
        m_statement.reset();  // given back before another is taken
        m_statement = std::make_unique<InstrucaoTomada>(target, statementText);
        m_preparedOn = &target;
        m_preparedText = statementText;
    }
    std::vector<std::pair<QString, Variant>> values;
    values.reserve(m_params.size());
    for (const Param& param : m_params) {
        values.emplace_back(param.name(), param.value());
    }
    // The ResultSet holds every row, and rowsAffected is recorded for ExecSQL as well as Open.
    m_result = std::make_unique<ResultSet>(m_statement->execute(values));
    m_rowsAffected = m_result->rowsAffected;
}

void Query::Open() {
    run();
    // The check comes after run, so a statement without rows has already been executed when this
    // error is raised.
    if (!m_statement->returnsRows()) {
        m_result.reset();
        throw Error(QStringLiteral("The statement returns no rows; it cannot be opened"));
    }
    m_row = 0;
    m_active = true;
}

void Query::ExecSQL() {
    run();
    // ExecSQL keeps the affected-row count but no rows, and leaves the query inactive.
    m_result.reset();
}

void Query::Close() {
    m_active = false;
    m_result.reset();
    m_row = 0;
}

// When the query is not open this returns before reading m_result, which may be null.
bool Query::Eof() const {
    return !m_active || m_row >= int(m_result->rows.size());
}

void Query::First() {
    m_row = 0;
}

void Query::Next() {
    if (!Eof()) {
        ++m_row;
    }
}

int Query::RecordCount() const {
    return m_active ? int(m_result->rows.size()) : 0;
}

QStringList Query::fieldNames() const {
    return m_active ? m_result->columns : QStringList();
}

int Query::FieldCount() const {
    return m_active ? int(m_result->columns.size()) : 0;
}

// Column names are compared ignoring case, and the first match wins. The pointer refers into the
// stored result and is valid only until the next Close or run.
const Variant* Query::findField(QAnyStringView name) const {
    if (Eof()) {
        return nullptr;
    }
    const QStringList& columns = m_result->columns;
    for (int i = 0; i < columns.size(); ++i) {
        if (QAnyStringView::compare(columns[i], name, Qt::CaseInsensitive) == 0) {
            return &m_result->rows[size_t(m_row)][size_t(i)];
        }
    }
    return nullptr;
}

Field Query::FieldByName(QAnyStringView name) const {
    if (!m_active) {
        throw Error(
            QStringLiteral("Cannot read field '%1': the query is not open").arg(name.toString()));
    }
    if (Eof()) {
        throw Error(QStringLiteral("Cannot read field '%1': no current row").arg(name.toString()));
    }
    const Variant* value = findField(name);
    if (!value) {
        throw Error(QStringLiteral("Field '%1' not found").arg(name.toString()));
    }
    return Field(name.toString(), *value);
}

// Eof covers both a closed query and a position past the last row, before any index into the
// result.
Field Query::Fields(int index) const {
    if (Eof() || index < 0 || index >= FieldCount()) {
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    }
    return Field(m_result->columns[index], m_result->rows[size_t(m_row)][size_t(index)]);
}

}  // namespace engine
