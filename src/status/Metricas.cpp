/*
 * Formats a copy of the station's counters as two answers: the Prometheus text exposition format
 * and a JSON document for the status page. textoMetricas writes one metric family at a time
 * through Escritor, which streams into a QString. Each family gets its HELP and TYPE header once,
 * followed by a sample for every line. The helpers above build and escape labels and write numbers
 * in shortest round-trip form. jsonEstado gives one object per line with its outcomes, device
 * states, a 60-entry per-minute series and its last events with the console's colour.
 */
#include "Metricas.h"

#include "console/ModeloConsole.h"
#include "engine/Variant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextStream>

namespace status {
namespace {

// A label value with backslash, double quote and line feed escaped.
QString escaparRotulo(QString valor) {
    // Backslashes are escaped first; otherwise the backslashes added by the next two replacements
    // would be escaped again.
    valor.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    valor.replace(QLatin1Char('"'), QLatin1String("\\\""));
    valor.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return valor;
}

QString rotulos(const ChaveLinha& chave, const QString& extra = {}) {
    QString texto = QStringLiteral("station=\"%1\",line=\"%2\"")
                        .arg(escaparRotulo(chave.estacao), escaparRotulo(chave.linha));
    if (!extra.isEmpty()) {
        texto += QLatin1Char(',') + extra;
    }
    return QLatin1Char('{') + texto + QLatin1Char('}');
}

// Builds one already-formatted label; a caller needing two joins them with a comma, as the device
// state does.
QString rotulo(const char* nome, const QString& valor) {
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(nome), escaparRotulo(valor));
}

// The shortest text that reads back as the same double.
QString numero(double valor) {
    // 0.1 prints as 0.1 and 30 as 30, with no padding or extra digits.
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

class Escritor {
public:
    // The stream writes into the caller's string, but its buffer reaches the string only when the
    // stream is flushed or destroyed.
    explicit Escritor(QString* texto) : m_saida(texto) {}
    void cabecalho(const char* nome, const char* tipo, const char* ajuda) {
        m_saida << "# HELP " << nome << ' ' << ajuda << '\n'
                << "# TYPE " << nome << ' ' << tipo << '\n';
    }
    void amostra(const QString& nome, const QString& rotulosAmostra, const QString& valor) {
        m_saida << nome << rotulosAmostra << ' ' << valor << '\n';
    }

    // Bucket samples carry the cumulative counts, and the +Inf bucket equals contagem since every
    // observation counts there. With bounds 0.5 and 1 and observations 0.3 and 2, the output is le
    // 0.5 giving 1, le 1 giving 1, +Inf giving 2, sum 2.3 and count 2.
    void histograma(const QString& nome, const ChaveLinha& chave, const Histograma& h) {
        for (std::size_t i = 0; i < h.limites.size(); ++i) {
            amostra(nome + QStringLiteral("_bucket"),
                    rotulos(chave, rotulo("le", numero(h.limites[i]))),
                    QString::number(h.cumulativos[i]));
        }
        amostra(nome + QStringLiteral("_bucket"),
                rotulos(chave, rotulo("le", QStringLiteral("+Inf"))), QString::number(h.contagem));
        amostra(nome + QStringLiteral("_sum"), rotulos(chave), numero(h.soma));
        amostra(nome + QStringLiteral("_count"), rotulos(chave), QString::number(h.contagem));
    }

private:
    QTextStream m_saida;
};

}  // namespace

QByteArray textoMetricas(const std::map<ChaveLinha, EstadoLinha>& linhas) {
    QString texto;
    {
        Escritor escrita(&texto);
        // Each family's header is written once, then every line's samples, so a family's samples
        // stay together.
        escrita.cabecalho("station_boxes_total", "counter",
                          "Rows recorded for boxes, by outcome code.");
        for (const auto& [chave, linha] : linhas) {
            // A line with no recorded rows yet writes no sample here.
            for (const auto& [codigo, quantidade] : linha.desfechos) {
                escrita.amostra(QStringLiteral("station_boxes_total"),
                                rotulos(chave, rotulo("outcome", codigo)),
                                QString::number(quantidade));
            }
        }
        escrita.cabecalho("station_box_cycle_seconds", "histogram",
                          "Time from a box's event to the box stored and its label printed.");
        for (const auto& [chave, linha] : linhas) {
            escrita.histograma(QStringLiteral("station_box_cycle_seconds"), chave,
                               linha.cicloCaixa);
        }
        escrita.cabecalho("station_box_stored_seconds", "histogram",
                          "Time from a box's event to its stock and success rows committed.");
        for (const auto& [chave, linha] : linhas) {
            escrita.histograma(QStringLiteral("station_box_stored_seconds"), chave,
                               linha.caixaArmazenada);
        }
        escrita.cabecalho("station_db_write_lock_wait_seconds", "histogram",
                          "Time a transaction of the line waited for the database's write lock.");
        for (const auto& [chave, linha] : linhas) {
            escrita.histograma(QStringLiteral("station_db_write_lock_wait_seconds"), chave,
                               linha.esperaTravaEscrita);
        }
        escrita.cabecalho("station_label_failures_total", "counter",
                          "Stored boxes whose label did not print.");
        // Every known line gets a sample, zero included.
        for (const auto& [chave, linha] : linhas) {
            escrita.amostra(QStringLiteral("station_label_failures_total"), rotulos(chave),
                            QString::number(linha.falhasEtiqueta));
        }
        escrita.cabecalho("station_production_running", "gauge",
                          "1 while the line's production runs, 0 when stopped.");
        for (const auto& [chave, linha] : linhas) {
            escrita.amostra(QStringLiteral("station_production_running"), rotulos(chave),
                            QString::number(linha.producaoRodando ? 1 : 0));
        }
        escrita.cabecalho("station_device_state", "gauge",
                          "1 for each device's current connection state.");
        for (const auto& [chave, linha] : linhas) {
            // Each device gives one sample, value 1, with its current state as a label; the
            // device's other states are not written.
            for (Dispositivo dispositivo : kDispositivos) {
                const EstadoDispositivo estado = linha.dispositivos[std::size_t(dispositivo)];
                escrita.amostra(
                    QStringLiteral("station_device_state"),
                    rotulos(chave, rotulo("device", nomeDispositivo(dispositivo)) +
                                       QLatin1Char(',') + rotulo("state", nomeEstado(estado))),
                    QStringLiteral("1"));
            }
        }
        escrita.cabecalho("station_last_box_timestamp_seconds", "gauge",
                          "Unix time of the line's last box.");
        for (const auto& [chave, linha] : linhas) {
            // A line with no box yet has an invalid time and gets no sample.
            if (linha.ultimaCaixa.isValid()) {
                escrita.amostra(QStringLiteral("station_last_box_timestamp_seconds"),
                                rotulos(chave),
                                numero(double(linha.ultimaCaixa.toMSecsSinceEpoch()) / 1000.0));
            }
        }
    }
    return texto.toUtf8();
}

// agora is passed in, so the minute series lines up with the caller's moment.
QByteArray jsonEstado(const std::map<ChaveLinha, EstadoLinha>& linhas, const QDateTime& agora) {
    QJsonArray listaLinhas;
    for (const auto& [chave, linha] : linhas) {
        QJsonObject desfechos;
        for (const auto& [codigo, quantidade] : linha.desfechos) {
            desfechos.insert(codigo, qint64(quantidade));
        }
        QJsonObject dispositivos;
        for (Dispositivo dispositivo : kDispositivos) {
            dispositivos.insert(nomeDispositivo(dispositivo),
                                nomeEstado(linha.dispositivos[std::size_t(dispositivo)]));
        }
        // One count per minute of the last hour, oldest first, the current minute last.
        QDateTime minutoAtual = agora;
        // Cut to the minute the same way registrarCaixa cuts a box's time, so the equality test
        // below finds its pair.
        minutoAtual.setTime(QTime(agora.time().hour(), agora.time().minute()));
        QJsonArray porMinuto;
        // i runs from 59 down to 0, giving 60 entries from 59 minutes ago to the current minute:
        // at 10:42:30 the first is 09:43 and the last 10:42. A minute with no stored pair gives 0.
        for (int i = Contadores::kMinutosGuardados - 1; i >= 0; --i) {
            const QDateTime minuto = minutoAtual.addSecs(-60 * i);
            qint64 quantidade = 0;
            // A plain scan of the stored pairs for each minute; a matching start sets the count.
            for (const auto& [inicio, caixas] : linha.caixasPorMinuto) {
                if (inicio == minuto) {
                    quantidade = qint64(caixas);
                }
            }
            porMinuto.append(quantidade);
        }
        QJsonArray eventos;
        for (const EventoRegistrado& evento : linha.ultimosEventos) {
            // The colour the console's grid gives the row, if any.
            const std::optional<QColor> cor =
                console::corDaMensagem(engine::Variant(evento.mensagem));
            // The colour goes out as its name, or as JSON null when the console has none for the
            // message.
            eventos.append(
                QJsonObject{{QStringLiteral("quando"), evento.quando.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("mensagem"), evento.mensagem},
                            {QStringLiteral("cor"), cor ? QJsonValue(cor->name()) : QJsonValue()}});
        }
        // ultimaCaixa is null until the line's first box.
        listaLinhas.append(QJsonObject{
            {QStringLiteral("estacao"), chave.estacao},
            {QStringLiteral("linha"), chave.linha},
            {QStringLiteral("producaoRodando"), linha.producaoRodando},
            {QStringLiteral("ultimaCaixa"),
             linha.ultimaCaixa.isValid() ? QJsonValue(linha.ultimaCaixa.toString(Qt::ISODateWithMs))
                                         : QJsonValue()},
            {QStringLiteral("falhasEtiqueta"), qint64(linha.falhasEtiqueta)},
            {QStringLiteral("desfechos"), desfechos},
            {QStringLiteral("dispositivos"), dispositivos},
            {QStringLiteral("caixasPorMinuto"), porMinuto},
            {QStringLiteral("ultimosEventos"), eventos},
        });
    }
    // agora is written without milliseconds, unlike the events and ultimaCaixa.
    return QJsonDocument(QJsonObject{{QStringLiteral("agora"), agora.toString(Qt::ISODate)},
                                     {QStringLiteral("linhas"), listaLinhas}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace status
