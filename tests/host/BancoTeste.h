#pragma once

#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <gtest/gtest.h>

// A fresh ERP stand-in with the whole schema (no demo plant), its connection adopted as
// "Data_Base", the way the library holds the host's connection.
class BancoHost : public ::testing::Test {
protected:
    engine::Connection& conexao() { return m_banco.conexao(); }
    engine::Database& dataBase() { return m_banco.banco(); }

private:
    erpdb::teste::BancoTeste m_banco;
};
