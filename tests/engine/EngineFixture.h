#pragma once

#include "engine/Database.h"
#include "engine/OracleDialect.h"
#include "engine/PostgresConnection.h"
#include "engine/SqliteConnection.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
#include "support/PostgresTestDatabase.h"
#include "support/QtPrinters.h"

// The name the fixture's database is registered under.
inline constexpr QLatin1StringView kBanco{"Data_Base"};

// The backend the suite runs on: each test program is built for one (ENGINE_TEST_BACKEND).
#ifndef ENGINE_TEST_BACKEND
#define ENGINE_TEST_BACKEND Sqlite
#endif
inline constexpr engine::Backend kTestBackend = engine::Backend::ENGINE_TEST_BACKEND;

// A fresh database registered as kBanco: a SQLite file, or a database on the tests'
// PostgreSQL server. A test's server objects are C++ on SQLite (objects()) and the same
// routines in PL/pgSQL on PostgreSQL (postgresObjects()).
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (kTestBackend == engine::Backend::Sqlite) {
            ASSERT_TRUE(m_dir.isValid());
            m_connection = std::make_unique<engine::SqliteConnection>(
                path(), QStringLiteral("orvex_teste"), objects(), true);
        } else {
            m_server = std::make_unique<PostgresTestDatabase>();
            auto connection = std::make_unique<engine::PostgresConnection>(
                m_server->uri(QStringLiteral("orvex_teste")), true);
            const QString setup = postgresObjects();
            if (!setup.isEmpty())
                connection->executeNative(setup);
            m_connection = std::move(connection);
        }
        m_database.setHandle(m_connection.get());
    }
    void TearDown() override { m_database.setHandle(nullptr); }

    virtual std::shared_ptr<const engine::ServerObjects> objects() { return nullptr; }
    virtual QString postgresObjects() { return {}; }
    QString path() const { return m_dir.filePath(QStringLiteral("erp.db")); }

    // Another connection to the same database, logged in as user.
    std::unique_ptr<engine::Connection> connect(const QString& user) {
        if (kTestBackend == engine::Backend::Sqlite)
            return std::make_unique<engine::SqliteConnection>(path(), user, objects());
        return std::make_unique<engine::PostgresConnection>(m_server->uri(user));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PostgresTestDatabase> m_server;
    std::unique_ptr<engine::Connection> m_connection;
    engine::Database m_database{kBanco};
};
