#pragma once

#include "engine/Query.h"
#include "host/BancoDados.h"

#include <QString>

// Writes box events of today on a line of the stand-in as the reading thread leaves them:
// a stored box (its own pre-label, stock row and "Gerado Lote Entrada" row), an error row
// with or without a pre-label, and a failed label (the stored box plus its ERROR_9992 row).
// Each statement is prepared once, so many events can be written in one transaction.
class EventosCaixa {
public:
    explicit EventosCaixa(double idLinha, qint64 primeiraPreEtiqueta = 9000001)
        : m_idLinha(idLinha), m_proximaPreEtiqueta(primeiraPreEtiqueta) {
        m_preEtiqueta.setSql(
            QStringLiteral("INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, "
                           "id_linha_producao, sequencial_produto, id_tabela_pcp, peso_liquido, "
                           "data_criacao) VALUES (:id, :linha, 101, 1001, 12.03, SYSDATE)"));
        m_lote.setSql(QStringLiteral(
            "INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
            "sequencial_produto, peso, quantidade, tara_total, id_tabela_pcp, id_linha_producao, "
            "data_etiqueta) VALUES (orvex_pcp.sq_lote_entrada.NEXTVAL, :numero, TRUNC(SYSDATE), "
            "101, 12.03, 12, 0.45, 1001, :linha, SYSDATE)"));
        m_sucesso.setSql(QStringLiteral(
            "INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, "
            "id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_criacao, "
            "mensagem_erro) SELECT orvex_pcp.sq_producao_automatica.NEXTVAL, :linha, :pre, "
            "MAX(id_lote_entrada), 1001, SYSDATE, 'Gerado Lote Entrada' "
            "FROM orvex_pcp.lote_entrada"));
        m_erro.setSql(QStringLiteral(
            "INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica, "
            "id_linha_producao, id_pre_etiqueta, data_criacao, mensagem_erro) VALUES "
            "(orvex_pcp.sq_producao_automatica.NEXTVAL, :linha, :pre, SYSDATE, :mensagem)"));
    }

    // A stored box; returns its pre-label.
    qint64 caixaBoa() {
        const qint64 pre = novaPreEtiqueta();
        m_lote.ParamByName(QStringLiteral("numero")).setAsString(QString::number(pre));
        m_lote.ParamByName(QStringLiteral("linha")).setAsFloat(m_idLinha);
        m_lote.ExecSQL();
        m_sucesso.ParamByName(QStringLiteral("linha")).setAsFloat(m_idLinha);
        m_sucesso.ParamByName(QStringLiteral("pre")).setAsFloat(double(pre));
        m_sucesso.ExecSQL();
        return pre;
    }

    // An error row of a box with a fresh pre-label.
    void erroComPreEtiqueta(const QString& mensagem) { erro(double(novaPreEtiqueta()), mensagem); }

    // An error row of a box whose pre-label could not be read.
    void erroSemPreEtiqueta(const QString& mensagem) { erro(-1, mensagem); }

    // A stored box whose label did not print: its success row, then its error row.
    void etiquetaFalhou(const QString& mensagem) { erro(double(caixaBoa()), mensagem); }

    // An error row naming a pre-label some earlier row already names.
    void erro(double preEtiqueta, const QString& mensagem) {
        m_erro.ParamByName(QStringLiteral("linha")).setAsFloat(m_idLinha);
        if (preEtiqueta < 0) {
            m_erro.ParamByName(QStringLiteral("pre")).clear();
        } else {
            m_erro.ParamByName(QStringLiteral("pre")).setAsFloat(preEtiqueta);
        }
        m_erro.ParamByName(QStringLiteral("mensagem")).setAsString(mensagem);
        m_erro.ExecSQL();
    }

private:
    qint64 novaPreEtiqueta() {
        const qint64 pre = m_proximaPreEtiqueta++;
        m_preEtiqueta.ParamByName(QStringLiteral("id")).setAsFloat(double(pre));
        m_preEtiqueta.ParamByName(QStringLiteral("linha")).setAsFloat(m_idLinha);
        m_preEtiqueta.ExecSQL();
        return pre;
    }

    double m_idLinha;
    qint64 m_proximaPreEtiqueta;
    engine::Query m_preEtiqueta{host::kBancoDados};
    engine::Query m_lote{host::kBancoDados};
    engine::Query m_sucesso{host::kBancoDados};
    engine::Query m_erro{host::kBancoDados};
};
