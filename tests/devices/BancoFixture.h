#pragma once

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

// A fresh ERP stand-in registered as the database "Data_Base", with one station's scale
// parameters: station "EST01" of company 1 (id 10, scale on "com3" in lower case), its
// default scale item 100 (PADRAO null, no port of its own, model 5, port detection on)
// and item 101 (PADRAO 0, a TCP/IP scale with its own settings).
class BancoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        m_conexao = erpdb::abrir(m_pasta.filePath(QStringLiteral("erp.db")),
                                 QString::fromUtf16(erpdb::usuarioTeste), true);
        erpdb::criarEsquema(*m_conexao);
        m_banco.setHandle(m_conexao.get());
        executar(
            u"INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, "
            u"forma_envio_peso) VALUES (5, 'toledo 9091', 'g', 2)");
        executar(
            u"INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, "
            u"estacao, balanca, porta, bits_segundos, bits_dados, bits_parada, paridade, "
            u"controle_fluxo, caracter_estab, numero_decimais, posicoes_peso, tamanho_string, "
            u"utiliza_estabilizacao_balanca, variacao_verificacao_peso, porta_leitor, "
            u"string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, paridade_leitor, "
            u"porta_impressora_1, terminal_sem_porta_serial, usa_spool_impressao_etiqueta) "
            u"VALUES (10, 1, 'EST01', 'modelo da estacao', 'com3', 9600, 8, 1.5, 'ímpar', "
            u"'hardware', 'ST', 3, 2, 7, 1, 2, 'com1', 'A', 'B', 4800, 'nenhum', "
            u"'/dev/usb/lp0', 0, 1)");
        executar(
            u"INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            u"id_parametro_balanca, id_balanca, padrao, comunicacao, detectar_porta_serial, "
            u"bits_segundos, protocolo_captura_peso) VALUES (100, 10, 5, NULL, 'S', 1, "
            u"19200, 1)");
        executar(
            u"INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, "
            u"id_parametro_balanca, padrao, comunicacao, ip, ip_porta, porta, paridade, "
            u"tamanho_buffer, numero_decimais) VALUES (101, 10, 0, 'I', '10.0.0.5', 4001, "
            u"'com9', 'impar', 17, 2)");
    }
    void TearDown() override { m_banco.setHandle(nullptr); }

    void executar(const char16_t* sql) {
        engine::Query consulta;
        consulta.setSql(QString::fromUtf16(sql));
        consulta.ExecSQL();
    }
    QString portaDoItem(int item) {
        engine::Query consulta;
        consulta.setSql(
            QStringLiteral("SELECT porta FROM orvex_pcp.parametro_balanca_item "
                           "WHERE id_parametro_balanca_item = :item"));
        consulta.ParamByName(QStringLiteral("item")).setAsInteger(item);
        consulta.Open();
        return consulta.FieldByName(QStringLiteral("PORTA")).asString();
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<engine::SqliteConnection> m_conexao;
    engine::Database m_banco{QStringLiteral("Data_Base")};
};
