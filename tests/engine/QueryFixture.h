#pragma once

#include "EngineFixture.h"
#include "engine/Errors.h"
#include "engine/Query.h"

using engine::Query;
using engine::Variant;

// A small server: two schemas, one package keeping a per-session value, one failing
// procedure.
inline std::shared_ptr<const engine::ServerObjects> testServer() {
    auto objects = std::make_shared<engine::ServerObjects>();
    objects->schemas = {QStringLiteral("ORVEX"), QStringLiteral("ORVEX_PCP")};
    objects->functions[QStringLiteral("ORVEX.PKG_ORVEX.SET_EMPRESA")] = {
        1, 1, [](engine::ServerSession& session, const std::vector<Variant>& args) {
            session.setSessionValue(QStringLiteral("EMPRESA"), args[0]);
            return Variant::null();
        }};
    objects->functions[QStringLiteral("ORVEX.PKG_ORVEX.GET_EMPRESA")] = {
        0, 0, [](engine::ServerSession& session, const std::vector<Variant>&) {
            return session.sessionValue(QStringLiteral("EMPRESA"));
        }};
    objects->functions[QStringLiteral("ORVEX.PKG_TESTE.FALHA")] = {
        0, 0, [](engine::ServerSession&, const std::vector<Variant>&) -> Variant {
            throw engine::DatabaseError(QStringLiteral("ORA-20001: falha do servidor"));
        }};
    return objects;
}

// The same server on PostgreSQL.
inline constexpr const char* kTestServerOnPostgres = R"SQL(
CREATE SCHEMA orvex;
CREATE SCHEMA orvex_pcp;
INSERT INTO public.ora_session_settings VALUES ('orvex.empresa');
CREATE FUNCTION orvex.pkg_orvex__set_empresa(empresa numeric) RETURNS void LANGUAGE sql AS
    $$ SELECT set_config('orvex.empresa', empresa::text, false) $$;
CREATE FUNCTION orvex.pkg_orvex__get_empresa() RETURNS numeric LANGUAGE sql AS
    $$ SELECT nullif(current_setting('orvex.empresa', true), '')::numeric $$;
CREATE FUNCTION orvex.pkg_teste__falha() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'ORA-20001: falha do servidor';
END $$;
)SQL";

// Counts what reaches the driver, to see statements prepared once.
class CountingConnection : public engine::Connection {
public:
    explicit CountingConnection(engine::Connection& inner) : m_inner(inner) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void close() override { m_inner.close(); }
    std::unique_ptr<engine::Statement> prepare(const QString& sql) override {
        ++prepared;
        return m_inner.prepare(sql);
    }
    std::recursive_mutex& mutex() override { return m_inner.mutex(); }
    void begin() override { m_inner.begin(); }
    void commit() override { m_inner.commit(); }
    void rollback() override { m_inner.rollback(); }
    int prepared = 0;

private:
    engine::Connection& m_inner;
};

class QueryTest : public EngineFixture {
protected:
    std::shared_ptr<const engine::ServerObjects> objects() override { return testServer(); }
    QString postgresObjects() override { return QString::fromUtf8(kTestServerOnPostgres); }
    void SetUp() override {
        EngineFixture::SetUp();
        exec("CREATE TABLE orvex.caixa (id NUMBER, nome VARCHAR2(40), criada DATE)");
        exec("CREATE SEQUENCE orvex_pcp.sq_numero_caixa");
    }
    void exec(const char* sql) {
        Query query(kBanco);
        query.addLine(QString::fromUtf8(sql));
        query.ExecSQL();
    }
    Variant single(const char* sql) {
        Query query(kBanco);
        query.addLine(QString::fromUtf8(sql));
        query.Open();
        return query.Fields(0).value();
    }
    int rows(const char* table) {
        Query query(kBanco);
        query.addLine(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table)));
        query.Open();
        return int(query.Fields(0).asInteger());
    }
};
