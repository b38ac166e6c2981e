#pragma once

#include "engine/Variant.h"

namespace engine {
class Query;
}

#include <QByteArray>
#include <QString>

// The weighing record: one row per weighing the station takes (a stored box, a box refused
// for its weight or pieces), chained to the station's previous record by an HMAC-SHA256 under
// a key only the station holds. This unit owns what the hash covers, the hash and the key;
// the reading thread writes the records and station-db verifies them, both through it.
namespace host::pesagem {

// The columns a record's hash covers, as stored.
struct Registro {
    QString nomeTerminal;
    qint64 sequencia = 0;  // 1, 2, 3 ... per station
    engine::Variant idLinhaProducao = engine::Variant::null();
    double dataRegistro = 0;  // server time, whole seconds (a day count)
    QString leitura;          // the device's event, coded as formatoLeitura says
    QString formatoLeitura;   // "T" text as received, "B" base64 of its UTF-8 bytes
    engine::Variant pesoBruto = engine::Variant::null();
    engine::Variant tara = engine::Variant::null();
    engine::Variant pesoLiquido = engine::Variant::null();
    engine::Variant idPreEtiqueta = engine::Variant::null();
    QString numeroCaixa;  // empty when the box got none
    engine::Variant idProducaoAutomatica = engine::Variant::null();
    engine::Variant idLoteEntrada = engine::Variant::null();
    QString codigoResultado;  // "Gerado Lote Entrada" or the error's code ("ERROR_0008")
    QString hashAnterior;     // the station's previous HASH; kHashInicial for its first
};

// The record on the current row of a query that selects its columns by their names.
Registro registroDaLinha(const engine::Query& consulta);

// The previous hash of a station's first record.
inline const QString kHashInicial = QString(64, QLatin1Char('0'));

// The bytes the hash covers: every column of the record in a fixed order, each as UTF-8 text
// prefixed by its length (Null written apart from an empty text), numbers in a form that
// reads back the same from either database (weights with 3 decimals, ids as integers, the
// date as yyyy-MM-ddTHH:mm:ss).
QByteArray formaCanonica(const Registro& registro);

// hex(HMAC-SHA256(chave, formaCanonica(registro))): 64 lower-case hex digits.
QString hashDe(const Registro& registro, const QByteArray& chave);

// How an event text is kept: as it is when every character is printable, else base64.
struct Leitura {
    QString texto;
    QString formato;
};
Leitura codificarLeitura(const QString& evento);
// The event text back from its stored form.
QString decodificarLeitura(const QString& texto, const QString& formato);

// The server time of a record: the day count cut to whole seconds.
double segundosInteiros(double diaHora);

// The key file: STATION_WEIGHING_KEY, else the station's data folder.
QString caminhoChave();

// The station's key at caminho, made on first use (32 random bytes, its folder 0700 when made
// here, the file 0600, never over a file another process made meanwhile). Raises engine::Error
// naming the path when the file is not a regular file of this user, can be read or written by
// others, or does not hold a key.
QByteArray chaveDaEstacao(const QString& caminho);

// The key at caminho, as chaveDaEstacao checks it, never made.
QByteArray lerChave(const QString& caminho);

}  // namespace host::pesagem
