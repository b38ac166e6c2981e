/*
 * Checks each station's chain of weighing records. verificarPesagens lists the stations, and for
 * each one verificarEstacao runs a single query that yields the station's records in sequence with
 * their stock and event rows left-joined, feeding them one by one to a Caminhada. The walk keeps
 * the last accepted sequence, hash, time and event id, so each record is judged only against the
 * one before it; after the last row, fim compares that state with the station's head row. The
 * first fault ends the whole run, and its message names the kind of change it points to and, for
 * gaps, the stored boxes left without a record.
 */
#include "VerificaPesagens.h"

#include "engine/Query.h"
#include "engine/ValorCampo.h"
#include "host/BancoDados.h"
#include "host/RegistroPesagem.h"

#include <cmath>

namespace verificacao {
namespace {

using engine::FieldValueOrNull;
using host::pesagem::Registro;

// A record as read, with the rows of its box beside it.
struct Linha {
    Registro registro;
    QString hash;
    engine::Variant loteEntrada;  // the stock row's id, Null when there is none
    // Like the other joined values, taken from the stock row and Null when the left join found
    // none.
    engine::Variant pesoLote;
    engine::Variant taraLote;
    QString numeroCaixaLote;
    engine::Variant eventoExiste;  // the event row's id, Null when there is none
    engine::Variant preEtiquetaEvento;
    QString leituraEvento;
    QString mensagemEvento;
};

// The joined columns are read by the aliases montarConsulta gives them (LE_..., PA_...); the
// record's own columns are read by registroDaLinha.
Linha lerLinha(const engine::Query& q) {
    Linha l;
    l.registro = host::pesagem::registroDaLinha(q);
    l.hash = FieldValueOrNull(q, "HASH").toText();
    l.loteEntrada = FieldValueOrNull(q, "LE_ID");
    l.pesoLote = FieldValueOrNull(q, "LE_PESO");
    l.taraLote = FieldValueOrNull(q, "LE_TARA");
    l.numeroCaixaLote = FieldValueOrNull(q, "LE_NUMERO_CAIXA").toText();
    l.eventoExiste = FieldValueOrNull(q, "PA_ID");
    l.preEtiquetaEvento = FieldValueOrNull(q, "PA_PRE_ETIQUETA");
    l.leituraEvento = FieldValueOrNull(q, "PA_STRING_PLC").toText();
    l.mensagemEvento = FieldValueOrNull(q, "PA_MENSAGEM").toText();
    return l;
}

// Rounds to the nearest whole number, so 41.6 gives "42"; Null gives an empty string, so two Nulls
// compare equal wherever ids are compared as text.
QString inteiro(const engine::Variant& valor) {
    return valor.isNull() ? QString() : QString::number(std::llround(valor.toFloat()));
}

// Three decimals, so weights that agree to the gram compare equal: 12.3454 and 12.3451 both give
// "12.345"; Null gives "none", so two Nulls agree too.
QString peso(const engine::Variant& valor) {
    return valor.isNull() ? QStringLiteral("none") : QString::number(valor.toFloat(), 'f', 3);
}

// Which box a record is: its box number, else its pre-label.
QString caixaDe(const Registro& r) {
    const QString preEtiqueta = r.idPreEtiqueta.isNull()
                                    ? QStringLiteral("no pre-label")
                                    : QStringLiteral("pre-label ") + inteiro(r.idPreEtiqueta);
    return r.numeroCaixa.isEmpty() ? QStringLiteral("no box number (%1)").arg(preEtiqueta)
                                   : QStringLiteral("box %1 (%2)").arg(r.numeroCaixa, preEtiqueta);
}

// For example falha("removed", r, m) gives "weighing record removed: station S, sequence 7, box 12
// (pre-label 40): m".
QString falha(const char* tipo, const Registro& r, const QString& motivo) {
    return QStringLiteral("weighing record %1: station %2, sequence %3, %4: %5")
        .arg(QLatin1String(tipo), r.nomeTerminal, QString::number(r.sequencia), caixaDe(r), motivo);
}

// The stored boxes of a station, their event rows between two ids (exclusive; 0 for no
// bound), that have no weighing record: what a removed record leaves behind.
QStringList caixasSemRegistro(const QString& estacao, double depoisDe, double antesDe) {
    // Only event rows with that message and a stock row of this station qualify; NOT EXISTS keeps
    // those that no weighing record points to. Passing 0 as the upper bound makes ":antes = 0"
    // true and drops that bound.
    engine::Query q{host::kBancoDados};
    q.setSql(QStringLiteral(
        "SELECT le.numero_caixa, pa.id_pre_etiqueta\n"
        "  FROM orvex_pcp.producao_automatica pa\n"
        "  JOIN orvex_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada\n"
        " WHERE pa.mensagem_erro = 'Gerado Lote Entrada' AND le.nome_terminal = :estacao\n"
        "   AND pa.id_producao_automatica > :depois\n"
        "   AND (:antes = 0 OR pa.id_producao_automatica < :antes)\n"
        "   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.registro_pesagem r\n"
        "                    WHERE r.id_producao_automatica = pa.id_producao_automatica)\n"
        " ORDER BY pa.id_producao_automatica"));
    q.ParamByName("estacao").setAsString(estacao);
    // The ids are bound as floats because the walk carries them as double.
    q.ParamByName("depois").setAsFloat(depoisDe);
    q.ParamByName("antes").setAsFloat(antesDe);
    q.Open();
    QStringList caixas;
    for (; !q.Eof(); q.Next()) {
        caixas << QStringLiteral("box %1 (pre-label %2)")
                      .arg(q.Fields(0).asString(), inteiro(q.Fields(1).value()));
    }
    return caixas;
}

// An empty result adds nothing to the fault message; otherwise the boxes are appended as one
// suffix.
QString removidas(const QString& estacao, double depoisDe, double antesDe) {
    const QStringList caixas = caixasSemRegistro(estacao, depoisDe, antesDe);
    return caixas.isEmpty()
               ? QString()
               : QStringLiteral("; stored without a record: ") + caixas.join(QStringLiteral(", "));
}

// What the box's rows say against its record; empty when they agree.
QString divergenciaDasLinhas(const Linha& l) {
    // The checks run in a fixed order and the first disagreement is returned, so later columns are
    // not compared once one differs.
    const Registro& r = l.registro;
    // The left join yields a Null id when the event row the record names does not exist.
    if (l.eventoExiste.isNull()) {
        return QStringLiteral("its event row %1 is missing").arg(inteiro(r.idProducaoAutomatica));
    }
    // Compared as rounded text, so a record and event row that both lack a pre-label agree.
    if (inteiro(l.preEtiquetaEvento) != inteiro(r.idPreEtiqueta)) {
        return QStringLiteral("its event row names pre-label %1").arg(inteiro(l.preEtiquetaEvento));
    }
    // The record stores the device reading encoded; it is decoded with its format before being
    // compared with the event row's plain text.
    const QString leitura = host::pesagem::decodificarLeitura(r.leitura, r.formatoLeitura);
    // The event row holds at most the first 200 characters: a decoded reading of 250 characters
    // must match the event text's 200, and one of 50 must match all 50.
    if (l.leituraEvento != leitura.left(l.leituraEvento.size()) ||
        l.leituraEvento.size() != std::min<qsizetype>(leitura.size(), 200)) {
        return QStringLiteral("its event row's device text \"%1\" is not the record's")
            .arg(l.leituraEvento);
    }
    // The event message need only begin with the record's outcome code; text after it is allowed.
    if (!l.mensagemEvento.startsWith(r.codigoResultado)) {
        return QStringLiteral("its event row's outcome \"%1\" is not the record's \"%2\"")
            .arg(l.mensagemEvento, r.codigoResultado);
    }
    // A record that names no stock row has nothing more to check; the stock checks below apply
    // only when it names one.
    if (r.idLoteEntrada.isNull()) {
        return {};
    }
    // The record names a stock row, but the left join found none.
    if (l.loteEntrada.isNull()) {
        return QStringLiteral("its stock row %1 is missing").arg(inteiro(r.idLoteEntrada));
    }
    if (peso(l.pesoLote) != peso(r.pesoLiquido)) {
        return QStringLiteral("its stock row's weight %1 is not the record's net weight %2")
            .arg(peso(l.pesoLote), peso(r.pesoLiquido));
    }
    if (peso(l.taraLote) != peso(r.tara)) {
        return QStringLiteral("its stock row's tare %1 is not the record's %2")
            .arg(peso(l.taraLote), peso(r.tara));
    }
    if (l.numeroCaixaLote != r.numeroCaixa) {
        return QStringLiteral("its stock row's box number %1 is not the record's")
            .arg(l.numeroCaixaLote);
    }
    return {};
}

// One station's walk: the records in sequence, each against the one before it.
class Caminhada {
public:
    // confiarPrimeiro is true when --from was given, since the first record found then has
    // predecessors that are not walked.
    Caminhada(QString estacao, const QByteArray& chave, bool confiarPrimeiro)
        : m_estacao(std::move(estacao)), m_chave(chave), m_confiarPrimeiro(confiarPrimeiro) {}

    // The fault of this record, empty when it is sound.
    QString passo(const Linha& l) {
        const Registro& r = l.registro;
        // The count rises only when a record passes, so it is zero until the first sound record.
        const bool primeiro = m_contagem == 0;
        // Seeding from the first record's own sequence and previous hash makes the sequence and
        // link checks pass for it by construction: a first record with sequence 40 sets
        // m_sequencia to 39. Its hash and rows are still checked.
        if (primeiro && m_confiarPrimeiro) {
            m_sequencia = r.sequencia - 1;
            m_hash = r.hashAnterior;
        }
        // With rows ordered by sequence, this catches a second record carrying a sequence already
        // accepted.
        if (r.sequencia <= m_sequencia) {
            return falha("inserted", r,
                         QStringLiteral("sequence %1 is there already").arg(r.sequencia));
        }
        // Example: last accepted 4, record 7 gives "sequences 5 to 6 are missing", with the
        // unrecorded boxes whose event ids lie between the two records' event ids.
        if (r.sequencia > m_sequencia + 1) {
            return falha("removed", r,
                         QStringLiteral("sequences %1 to %2 are missing before it")
                                 .arg(m_sequencia + 1)
                                 .arg(r.sequencia - 1) +
                             removidas(m_estacao, m_idEvento, r.idProducaoAutomatica.toFloat()));
        }
        // m_hash starts as the initial hash, so without --from the first record must link to it.
        if (r.hashAnterior != m_hash) {
            return falha("removed or inserted", r,
                         QStringLiteral("its previous hash is not the hash of sequence %1")
                             .arg(m_sequencia));
        }
        // The hash is recomputed from the record's columns under the stations' key and must equal
        // the stored one.
        if (host::pesagem::hashDe(r, m_chave) != l.hash) {
            return falha("altered or forged", r,
                         QStringLiteral("its hash does not match its columns"));
        }
        // Skipped for the first record, since m_data still holds 0 then.
        if (!primeiro && r.dataRegistro < m_data) {
            return falha("inserted", r,
                         QStringLiteral("its time goes back from the record before it"));
        }
        if (const QString divergencia = divergenciaDasLinhas(l); !divergencia.isEmpty()) {
            return falha("contradicted by its box's rows", r, divergencia);
        }
        // State advances only after every check passed, so a fault leaves the last sound record as
        // the reference.
        ++m_contagem;
        m_sequencia = r.sequencia;
        m_hash = l.hash;
        m_data = r.dataRegistro;
        m_idEvento = r.idProducaoAutomatica.toFloat();
        return {};
    }

    // The station's head against its last record; empty when they agree.
    QString fim() const {
        // A station without a head row reads as sequence 0 with the initial hash, which is exactly
        // the state of a walk that accepted no record.
        engine::Query q{host::kBancoDados};
        q.setSql(
            QStringLiteral("SELECT sequencia, hash FROM orvex_pcp.registro_pesagem_ultimo\n"
                           " WHERE nome_terminal = :estacao"));
        q.ParamByName("estacao").setAsString(m_estacao);
        q.Open();
        const qint64 sequencia = q.Eof() ? 0 : q.Fields(0).value().toInteger();
        const QString hash = q.Eof() ? host::pesagem::kHashInicial : q.Fields(1).asString();
        // The head is ahead of the walk: records are missing after the last one accepted, and the
        // boxes looked for have no upper event id.
        if (sequencia > m_sequencia) {
            return QStringLiteral(
                       "weighing record removed: station %1, sequences %2 to %3 are missing at "
                       "the end")
                       .arg(m_estacao)
                       .arg(m_sequencia + 1)
                       .arg(sequencia) +
                   removidas(m_estacao, m_idEvento, 0);
        }
        // The head is behind the walk or names another hash, so the records go beyond what the
        // head accounts for.
        if (sequencia != m_sequencia || hash != m_hash) {
            return QStringLiteral(
                       "weighing record inserted: station %1, its records end at sequence %2 but "
                       "its head says %3")
                .arg(m_estacao)
                .arg(m_sequencia)
                .arg(sequencia);
        }
        return {};
    }

    QString resumo() const {
        return QStringLiteral("%1: %2 weighing record(s) verified, last hash %3")
            .arg(m_estacao)
            .arg(m_contagem)
            .arg(m_hash);
    }

private:
    // The walk's state: m_sequencia, m_hash, m_data and m_idEvento describe the last accepted
    // record, or the starting point before any.
    QString m_estacao;
    QByteArray m_chave;
    bool m_confiarPrimeiro;
    qint64 m_contagem = 0;
    qint64 m_sequencia = 0;
    QString m_hash = host::pesagem::kHashInicial;
    double m_data = 0;
    double m_idEvento = 0;
};

// One station's records in sequence, with the rows of their boxes.
void montarConsulta(engine::Query& q, const QString& estacao, const Opcoes& opcoes) {
    q.addLine(QStringLiteral(
        "SELECT r.nome_terminal, r.sequencia, r.id_linha_producao, r.data_registro, r.leitura,\n"
        "       r.formato_leitura, r.peso_bruto, r.tara, r.peso_liquido, r.id_pre_etiqueta,\n"
        "       r.numero_caixa, r.id_producao_automatica, r.id_lote_entrada,\n"
        "       r.codigo_resultado, r.hash_anterior, r.hash,\n"
        "       le.id_lote_entrada le_id, le.peso le_peso, le.tara_total le_tara,\n"
        "       le.numero_caixa le_numero_caixa, pa.id_producao_automatica pa_id,\n"
        "       pa.id_pre_etiqueta pa_pre_etiqueta, pa.string_plc pa_string_plc,\n"
        "       pa.mensagem_erro pa_mensagem\n"
        "  FROM orvex_pcp.registro_pesagem r\n"
        "  LEFT JOIN orvex_pcp.lote_entrada le ON le.id_lote_entrada = r.id_lote_entrada\n"
        "  LEFT JOIN orvex_pcp.producao_automatica pa\n"
        "    ON pa.id_producao_automatica = r.id_producao_automatica\n"
        " WHERE r.nome_terminal = :estacao"));
    // The date arrives as a day count and is bound as a date-time value.
    if (opcoes.desde) {
        q.addLine(QStringLiteral("   AND r.data_registro >= :desde"));
        q.ParamByName("desde").setValue(engine::Variant::dateTime(*opcoes.desde));
    }
    q.addLine(QStringLiteral(" ORDER BY r.sequencia, r.id_registro_pesagem"));
    q.ParamByName("estacao").setAsString(estacao);
}

// The stations that have records or a head: a station's records all removed still leave
// its head, a forged station's records have none.
QStringList estacoes(const Opcoes& opcoes) {
    if (!opcoes.estacao.isEmpty()) {
        return {opcoes.estacao};
    }
    engine::Query q{host::kBancoDados};
    q.setSql(
        QStringLiteral("SELECT nome_terminal FROM orvex_pcp.registro_pesagem_ultimo\n"
                       "UNION SELECT nome_terminal FROM orvex_pcp.registro_pesagem\n"
                       "ORDER BY 1"));
    q.Open();
    QStringList nomes;
    for (; !q.Eof(); q.Next()) {
        nomes << q.Fields(0).asString();
    }
    return nomes;
}

// The first fault of a station's records, or its count and last hash.
std::pair<bool, QString> verificarEstacao(const QString& estacao, const Opcoes& opcoes) {
    engine::Query q{host::kBancoDados};
    montarConsulta(q, estacao, opcoes);
    q.Open();
    // The walk trusts its first record only when a --from date narrowed the query.
    Caminhada caminhada(estacao, opcoes.chave, opcoes.desde.has_value());
    for (; !q.Eof(); q.Next()) {
        // The first fault returns at once; the remaining rows and the head are not examined.
        if (const QString falhaPasso = caminhada.passo(lerLinha(q)); !falhaPasso.isEmpty()) {
            return {false, falhaPasso};
        }
    }
    // fim runs only after every row passed.
    if (const QString falhaFim = caminhada.fim(); !falhaFim.isEmpty()) {
        return {false, falhaFim};
    }
    return {true, caminhada.resumo()};
}

}  // namespace

// A faulty station ends the run with its fault as the only line, dropping the summaries of
// stations already verified. With no stations at all the result stays sound and has no lines.
Resultado verificarPesagens(const Opcoes& opcoes) {
    Resultado resultado;
    for (const QString& estacao : estacoes(opcoes)) {
        const auto [integra, linha] = verificarEstacao(estacao, opcoes);
        if (!integra) {
            return {false, {linha}};
        }
        resultado.linhas << linha;
    }
    return resultado;
}

}  // namespace verificacao
