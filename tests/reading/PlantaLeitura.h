#pragma once

#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <gtest/gtest.h>

// The demo plant as "Data_Base", with a few pre-labels the demo does not have: a sample on
// the inactive line 06, a box on line 07 (not automated) and a collected sample on line 04.
// The row without nulls comes first: PostgreSQL types a union's columns by its first rows.
class PlantaLeitura : public ::testing::Test {
protected:
    PlantaLeitura() : banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo) {
        erpdb::teste::executar(QStringLiteral(
            "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,\n"
            "    sequencial_produto, id_tabela_pcp, amostra, data_coleta_amostra)\n"
            "SELECT 4000008, 4, 101, 1004, 'S', SYSDATE FROM DUAL\n"
            "UNION ALL SELECT 6000002, 6, 101, NULL, 'S', NULL FROM DUAL\n"
            "UNION ALL SELECT 7000001, 7, 101, NULL, 'N', NULL FROM DUAL"));
    }

    erpdb::teste::BancoTeste banco;
};

// Pre-labels of the fixture and the demo plant.
inline constexpr char kPreEtiquetaLinha04[] = "0004000001";
inline constexpr char kPreEtiquetaAsuan[] = "0003000001";
inline constexpr char kPreEtiquetaProduzida[] = "0001000101";  // has a stock entry
inline constexpr char kPreEtiquetaLinhaInativa[] = "0006000001";
inline constexpr char kAmostraLinhaInativa[] = "0006000002";
inline constexpr char kPreEtiquetaLinhaManual[] = "0007000001";
inline constexpr char kAmostraSemColeta[] = "0004000007";
inline constexpr char kAmostraColetada[] = "0004000008";
inline constexpr char kPreEtiquetaInexistente[] = "0009999999";
