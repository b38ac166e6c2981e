/*
 * Writes a weighing record into `orvex_pcp.registro_pesagem` the way the station does, hashed with
 * `host::pesagem::hashDe` under a given key, and returns that hash so a test can compare it with
 * what a window shows. It also builds a fixed sample record of a stored box for tests to adjust
 * before writing.
 */
#pragma once

#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/RegistroPesagem.h"

#include <QDateTime>

// Writes a weighing record into "Data_Base" as the station leaves it, hashed under chave;
// returns its hash.
inline QString gravarRegistroPesagem(const host::pesagem::Registro& r, const QByteArray& chave) {
    // The hash is computed from the record before the insert and is stored in the row and
    // returned, so the stored and returned values are the same.
    const QString hash = host::pesagem::hashDe(r, chave);
    engine::Query inserir(host::kBancoDados);
    inserir.setSql(QStringLiteral(
        "INSERT INTO orvex_pcp.registro_pesagem (id_registro_pesagem, nome_terminal, sequencia, "
        "id_linha_producao, data_registro, leitura, formato_leitura, peso_bruto, tara, "
        "peso_liquido, id_pre_etiqueta, numero_caixa, id_producao_automatica, id_lote_entrada, "
        "codigo_resultado, hash_anterior, hash) VALUES (orvex_pcp.sq_registro_pesagem.NEXTVAL, "
        ":terminal, :sequencia, :linha, :data, :leitura, :formato, :bruto, :tara, :liquido, "
        ":pre, :caixa, :evento, :lote, :resultado, :anterior, :hash)"));
    // This returns a reference so each parameter can be bound in place by name.
    const auto param = [&](const char* nome) -> engine::Param& {
        return inserir.ParamByName(QLatin1String(nome));
    };
    // A null Variant binds SQL NULL by clearing the parameter; any other value is bound as is.
    const auto valor = [&](const char* nome, const engine::Variant& v) {
        if (v.isNull()) {
            param(nome).clear();
        } else {
            param(nome).setValue(v);
        }
    };
    param("terminal").setAsString(r.nomeTerminal);
    param("sequencia").setAsInteger(r.sequencia);
    valor("linha", r.idLinhaProducao);
    param("data").setAsDateTime(r.dataRegistro);
    param("leitura").setAsString(r.leitura);
    param("formato").setAsString(r.formatoLeitura);
    valor("bruto", r.pesoBruto);
    valor("tara", r.tara);
    valor("liquido", r.pesoLiquido);
    valor("pre", r.idPreEtiqueta);
    // An empty box number is stored as NULL, while the text fields below are bound as strings even
    // when empty.
    if (r.numeroCaixa.isEmpty()) {
        param("caixa").clear();
    } else {
        param("caixa").setAsString(r.numeroCaixa);
    }
    valor("evento", r.idProducaoAutomatica);
    valor("lote", r.idLoteEntrada);
    param("resultado").setAsString(r.codigoResultado);
    param("anterior").setAsString(r.hashAnterior);
    param("hash").setAsString(hash);
    // Only one row is inserted per call; the sequence gives it its id.
    inserir.ExecSQL();
    return hash;
}

// A stored box's record: station ESTACAO01, line 4, its device text plain, weights 1234.5
// gross, 0.45 tare, 1234.05 net, pre-label 4100001, box 000123, event 31, stock row 17.
inline host::pesagem::Registro registroPesagemExemplo() {
    host::pesagem::Registro r;
    r.nomeTerminal = QStringLiteral("ESTACAO01");
    r.sequencia = 41;
    r.idLinhaProducao = engine::Variant(4.0);
    // The record time is kept as a day count with a fractional part, as `toDayCount` returns.
    r.dataRegistro = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
    r.leitura = QStringLiteral("000100105041000011001012000g");
    r.formatoLeitura = QStringLiteral("T");
    r.pesoBruto = engine::Variant(1234.5);
    r.tara = engine::Variant(0.45);
    r.pesoLiquido = engine::Variant(1234.05);
    // Numeric ids are held as double Variants, as the database layer binds numbers.
    r.idPreEtiqueta = engine::Variant(4100001.0);
    r.numeroCaixa = QStringLiteral("000123");
    r.idProducaoAutomatica = engine::Variant(31.0);
    r.idLoteEntrada = engine::Variant(17.0);
    r.codigoResultado = QStringLiteral("Gerado Lote Entrada");
    // The previous hash is a fixed 64-character string, so the sample does not depend on any
    // earlier row.
    r.hashAnterior = QString(64, QLatin1Char('7'));
    return r;
}
