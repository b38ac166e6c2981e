#pragma once

#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <gtest/gtest.h>
#include <optional>

// A fresh ERP stand-in registered as the database "Data_Base", with one station's scale
// parameters: station "EST01" of company 1 (id 10, scale on "com3" in lower case), its
// default scale item 100 (PADRAO null, no port of its own, model 5, port detection on)
// and item 101 (PADRAO 0, a TCP/IP scale with its own settings).
class BancoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_banco.emplace();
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
    void TearDown() override { m_banco.reset(); }

    static void executar(const char16_t* sql) { erpdb::teste::executar(QString::fromUtf16(sql)); }
    static QString portaDoItem(int item) {
        return erpdb::teste::valor(
                   QStringLiteral("SELECT porta FROM orvex_pcp.parametro_balanca_item "
                                  "WHERE id_parametro_balanca_item = :item"),
                   {{"item", engine::Variant(item)}})
            .toText();
    }

    std::optional<erpdb::teste::BancoTeste> m_banco;
};
