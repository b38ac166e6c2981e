/*
 * Station-level helpers: the server clock, the machine name and one settings column. Each database
 * read uses one local query on kBancoDados. NomeMaquina combines nomeComputador with the
 * ClientName environment variable through escolherNomeMaquina, which is separate so that the
 * choice can be run on given strings.
 */
#include "RotinasEstacao.h"

#include "BancoDados.h"
#include "engine/Query.h"

#include <unistd.h>
#include <climits>

namespace host {
namespace {

constexpr int kTamanhoNomeComputador = 15;
// Three hours over 24 is 0.125 of a day, the unit the day-count clocks use.
constexpr double kTresHoras = 0.125;  // of a day

}  // namespace

double DataHoraServidor() {
    engine::Query query(host::kBancoDados);
    query.addLine(QStringLiteral("SELECT SYSDATE"));
    query.addLine(QStringLiteral("\"Data\""));
    query.addLine(QStringLiteral("FROM DUAL"));
    query.Open();
    return query.FieldByName(QStringLiteral("Data")).asDateTime();
}

QString nomeComputador() {
    char nome[HOST_NAME_MAX + 1] = {};
    // The buffer is zero-filled and gethostname gets one byte less than its size, so the name
    // stays terminated even when cut short.
    if (gethostname(nome, sizeof nome - 1) != 0) {
        return QString();
    }
    return QString::fromLocal8Bit(nome).left(kTamanhoNomeComputador);
}

QString escolherNomeMaquina(const QString& clientName, const QString& nomeComputadorLocal) {
    const QString aparado = clientName.trimmed();
    // An undecodable byte (the terminal-services filler 0xFF arrives as one) counts as "ÿ".
    const bool caracterInvalido = clientName.contains(QLatin1Char('?')) ||
                                  clientName.contains(QChar(0xFF)) ||
                                  clientName.contains(QChar::ReplacementCharacter);
    // Example: "AB" is shorter than 4, and "  Console " trims to "Console", so both give the local
    // computer's name.
    const bool usarComputador = aparado.isEmpty() || aparado == QLatin1String("Console") ||
                                aparado == QLatin1String("MS Sans Serif") || aparado.size() < 4 ||
                                caracterInvalido;
    return (usarComputador ? nomeComputadorLocal : clientName).toUpper();
}

QString NomeMaquina() {
    return escolherNomeMaquina(qEnvironmentVariable("ClientName"), nomeComputador());
}

engine::Variant LerConfiguracao(NomeSql coluna) {
    engine::Query query(host::kBancoDados);
    query.addLine(QStringLiteral("SELECT ") + coluna.texto() +
                  QStringLiteral(" FROM ORVEX.CONFIG_ORVEX"));
    query.Open();
    if (query.Eof()) {
        return engine::Variant::null();
    }
    return query.FieldByName(coluna.texto()).value();
}

bool relogiosMuitoDiferentes(double dataHoraServidor, double dataHoraLocal) {
    // The comparisons are strict: a difference of exactly 0.125 is not flagged, while 0.2 of a day
    // (4.8 hours) is.
    return dataHoraServidor - kTresHoras > dataHoraLocal ||
           dataHoraServidor + kTresHoras < dataHoraLocal;
}

}  // namespace host
