#pragma once

#include "engine/Database.h"
#include "engine/SqliteConnection.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
#include "support/QtPrinters.h"

// The name the fixture's database is registered under.
inline constexpr QLatin1StringView kBanco{"Data_Base"};

// A fresh SQLite file registered as the database kBanco.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_connection = std::make_unique<engine::SqliteConnection>(
            path(), QStringLiteral("orvex_teste"), objects(), true);
        m_database.setHandle(m_connection.get());
    }
    void TearDown() override { m_database.setHandle(nullptr); }

    virtual std::shared_ptr<const engine::ServerObjects> objects() { return nullptr; }
    QString path() const { return m_dir.filePath(QStringLiteral("erp.db")); }

    QTemporaryDir m_dir;
    std::unique_ptr<engine::SqliteConnection> m_connection;
    engine::Database m_database{kBanco};
};
