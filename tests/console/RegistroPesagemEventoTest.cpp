// The console's view of a box's weighing record: the record of an event read back from the
// stand-in as the station wrote it, and its fields as the operator reads them.
#include "GravarRegistroPesagem.h"
#include "console/RegistroPesagemEvento.h"
#include "erpdb/BancoTeste.h"
#include "support/SeparadoresNumero.h"

#include <gtest/gtest.h>

using console::RegistroPesagemDoEvento;
using host::pesagem::Registro;

namespace {

// The same fixed 32-byte key is used to write each record's hash and to check it again.
const QByteArray kChave(32, '\x5a');

// A box refused for its weight: its device text carried control characters, it got no box
// number and no stock row.
Registro caixaRecusada() {
    Registro r = registroPesagemExemplo();
    r.sequencia = 42;
    // The encoded text and its format are stored as given, so the control characters must come
    // back unchanged when the record is read.
    const host::pesagem::Leitura leitura =
        host::pesagem::codificarLeitura(QStringLiteral("\x02"
                                                       "0001001050 Peso = 00000g\r\n"));
    r.leitura = leitura.texto;
    r.formatoLeitura = leitura.formato;
    // A refused box has a zero gross weight, a negative net weight, no box number and a null entry
    // batch, and its result holds the error code instead of a success text.
    r.pesoBruto = engine::Variant(0.0);
    r.pesoLiquido = engine::Variant(-0.45);
    r.numeroCaixa.clear();
    r.idProducaoAutomatica = engine::Variant(32.0);
    r.idLoteEntrada = engine::Variant::null();
    r.codigoResultado = QStringLiteral("ERROR_0002");
    return r;
}

// Compares the fields the operator sees one by one, but idLoteEntrada only by whether it is null.
// formaCanonica then covers every hashed column at once.
void esperarIgual(const Registro& lido, const Registro& gravado) {
    EXPECT_EQ(lido.nomeTerminal, gravado.nomeTerminal);
    EXPECT_EQ(lido.sequencia, gravado.sequencia);
    EXPECT_EQ(lido.leitura, gravado.leitura);
    EXPECT_EQ(lido.formatoLeitura, gravado.formatoLeitura);
    EXPECT_EQ(lido.numeroCaixa, gravado.numeroCaixa);
    EXPECT_EQ(lido.codigoResultado, gravado.codigoResultado);
    EXPECT_EQ(lido.idLoteEntrada.isNull(), gravado.idLoteEntrada.isNull());
    EXPECT_EQ(lido.hashAnterior, gravado.hashAnterior);
    // Every column the hash covers, in the form it covers them.
    EXPECT_EQ(host::pesagem::formaCanonica(lido), host::pesagem::formaCanonica(gravado));
}

TEST(RegistroPesagemEvento, TheRecordOfAnEventReadsBackAsWrittenAndItsHashHolds) {
    erpdb::teste::BancoTeste banco;
    // Both records are written into a fresh BancoTeste and read back by their
    // idProducaoAutomatica. Each must match field by field, carry the stored hash, and recompute
    // to that hash with kChave.
    for (const Registro& gravado : {registroPesagemExemplo(), caixaRecusada()}) {
        SCOPED_TRACE(gravado.codigoResultado.toStdString());
        const QString hash = gravarRegistroPesagem(gravado, kChave);
        const auto lido = RegistroPesagemDoEvento(gravado.idProducaoAutomatica.toFloat());
        ASSERT_TRUE(lido.has_value());
        esperarIgual(lido->registro, gravado);
        EXPECT_EQ(lido->hash, hash);
        EXPECT_EQ(host::pesagem::hashDe(lido->registro, kChave), lido->hash)
            << "the record as read is the record that was hashed";
    }
    // An event id with no written record gives an empty optional, not an error.
    EXPECT_FALSE(RegistroPesagemDoEvento(33).has_value()) << "an event without a record";
}

// Returns the first field with the given title. A missing title fails the test and yields an empty
// string.
QString valorDe(const std::vector<console::CampoRegistro>& campos, const QString& titulo) {
    for (const console::CampoRegistro& campo : campos) {
        if (campo.titulo == titulo) {
            return campo.valor;
        }
    }
    ADD_FAILURE() << "no field " << titulo.toStdString();
    return {};
}

TEST(RegistroPesagemEvento, TheFieldsShowTheDevicesTextAsReceivedAndTheWeightsAsTheGrid) {
    // The expected weights use ',' as the decimal separator and '.' for thousands, with three
    // decimals; for example, the refused box's net weight of -0.45 shows as "-0,450".
    const SeparadoresNumero separadores(QLatin1Char(','), QLatin1Char('.'));
    const console::RegistroPesagemLido armazenada{registroPesagemExemplo(),
                                                  QString(64, QLatin1Char('a'))};
    const auto campos = console::camposDoRegistro(armazenada);
    QStringList titulos;
    for (const console::CampoRegistro& campo : campos) {
        titulos << campo.titulo;
        // Only the "Leitura" field is marked long.
        EXPECT_EQ(campo.longo, campo.titulo == QStringLiteral("Leitura"))
            << campo.titulo.toStdString();
    }
    // Eleven titles in a fixed order; the hash comes last.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Estação"), QStringLiteral("Sequência"),
                                    QStringLiteral("Data e hora"), QStringLiteral("Leitura"),
                                    QStringLiteral("Peso Bruto"), QStringLiteral("Tara"),
                                    QStringLiteral("Peso Liquido"), QStringLiteral("Pré-etiqueta"),
                                    QStringLiteral("Número da caixa"), QStringLiteral("Resultado"),
                                    QStringLiteral("Hash")}));
    struct Caso {
        const char* titulo;
        QString armazenada;
        QString recusada;
    };
    const Caso casos[] = {
        {"Estação", QStringLiteral("ESTACAO01"), QStringLiteral("ESTACAO01")},
        {"Sequência", QStringLiteral("41"), QStringLiteral("42")},
        {"Data e hora", QStringLiteral("15/12/2026 08:30:05"),
         QStringLiteral("15/12/2026 08:30:05")},
        {"Leitura", QStringLiteral("000100105041000011001012000g"),
         QStringLiteral("<STX>0001001050 Peso = 00000g<CR><LF>")},
        {"Peso Bruto", QStringLiteral("1.234,500"), QStringLiteral("0,000")},
        {"Tara", QStringLiteral("0,450"), QStringLiteral("0,450")},
        {"Peso Liquido", QStringLiteral("1.234,050"), QStringLiteral("-0,450")},
        {"Pré-etiqueta", QStringLiteral("4100001"), QStringLiteral("4100001")},
        {"Número da caixa", QStringLiteral("000123"), QString()},
        {"Resultado", QStringLiteral("Gerado Lote Entrada"), QStringLiteral("ERROR_0002")},
        {"Hash", QString(64, QLatin1Char('a')), QString(64, QLatin1Char('b'))},
    };
    // The refused box is shown with a different hash; its cleared box number shows as an empty
    // value.
    const auto recusada =
        console::camposDoRegistro({caixaRecusada(), QString(64, QLatin1Char('b'))});
    for (const Caso& caso : casos) {
        const QString titulo = QString::fromUtf8(caso.titulo);
        EXPECT_EQ(valorDe(campos, titulo), caso.armazenada) << caso.titulo;
        EXPECT_EQ(valorDe(recusada, titulo), caso.recusada) << caso.titulo;
    }
}

// textoVisivel keeps printable text, accents included, unchanged. It names C0 control characters
// and DEL in angle brackets, writes other invisible code points such as U+200B and U+0085 as
// <U+XXXX> with four uppercase hex digits, and leaves empty text empty.
TEST(RegistroPesagemEvento, CharactersThatDoNotPrintAreNamed) {
    struct Caso {
        QString texto;
        QString visivel;
    };
    const Caso casos[] = {
        {QStringLiteral("CB1_Balanza = 1234 Peso = 12345g"),
         QStringLiteral("CB1_Balanza = 1234 Peso = 12345g")},
        {QStringLiteral("ção 12,5 kg"), QStringLiteral("ção 12,5 kg")},
        {QStringLiteral("\x02"
                        "12\x03\r\n"),
         QStringLiteral("<STX>12<ETX><CR><LF>")},
        {QString(QChar(0)) + QStringLiteral("a\tb\x1f\x7f"),
         QStringLiteral("<NUL>a<HT>b<US><DEL>")},
        {QStringLiteral("1") + QChar(0x200b) + QChar(0x85) + QStringLiteral("2"),
         QStringLiteral("1<U+200B><U+0085>2")},
        {QString(), QString()},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(console::textoVisivel(caso.texto), caso.visivel) << caso.visivel.toStdString();
    }
}

}  // namespace
