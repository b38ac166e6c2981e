#pragma once

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

// A fresh ERP stand-in with the whole schema (no demo plant) in a temporary folder, its
// connection adopted as "Data_Base", the way the library holds the host's connection.
class BancoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        conexao = erpdb::abrir(caminho(), QString::fromUtf16(erpdb::usuarioTeste), true);
        erpdb::criarEsquema(*conexao);
        dataBase = std::make_unique<engine::Database>(QStringLiteral("Data_Base"));
        dataBase->setHandle(conexao.get());
    }
    void TearDown() override {
        dataBase.reset();
        conexao.reset();
    }

    QString caminho() const { return m_pasta.filePath(QStringLiteral("erp.db")); }
    QString pasta() const { return m_pasta.path(); }

    // Runs one statement on "Data_Base".
    void executar(const QString& sql) {
        engine::Query query;
        query.setSql(sql);
        query.ExecSQL();
    }
    // The first column of the first row of a statement on "Data_Base"; Null when no row.
    engine::Variant valor(const QString& sql) {
        engine::Query query;
        query.setSql(sql);
        query.Open();
        return query.Eof() ? engine::Variant::null() : query.Fields(0).value();
    }

    std::unique_ptr<engine::SqliteConnection> conexao;
    std::unique_ptr<engine::Database> dataBase;

private:
    QTemporaryDir m_pasta;
};
