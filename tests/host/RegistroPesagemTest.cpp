// The weighing record's hash and key: the bytes the hash covers, the HMAC itself, and the
// key file only the station's user may read.
#include "engine/Errors.h"
#include "host/RegistroPesagem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>

using namespace host::pesagem;

namespace {

// A record with every field set, including fractional weights and a box number with leading zeros;
// the other tests alter it one field at a time.
Registro registroExemplo() {
    Registro r;
    r.nomeTerminal = QStringLiteral("ESTACAO01");
    r.sequencia = 7;
    r.idLinhaProducao = engine::Variant(4.0);
    r.dataRegistro = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
    r.leitura = QStringLiteral("000100105041000011001012000g");
    r.formatoLeitura = QStringLiteral("T");
    r.pesoBruto = engine::Variant(12.0);
    r.tara = engine::Variant(0.45);
    r.pesoLiquido = engine::Variant(11.55);
    r.idPreEtiqueta = engine::Variant(4100001.0);
    r.numeroCaixa = QStringLiteral("000123");
    r.idProducaoAutomatica = engine::Variant(31.0);
    r.idLoteEntrada = engine::Variant(17.0);
    r.codigoResultado = QStringLiteral("Gerado Lote Entrada");
    r.hashAnterior = kHashInicial;
    return r;
}

TEST(RegistroPesagem, TheCanonicalFormIsFixedAndKeepsNullApartFromEmpty) {
    const Registro r = registroExemplo();
    // Each field is written as its length, a colon and its text, after a version tag and the
    // previous hash. Weights get three decimals (12 becomes 12.000), identifiers get none (4.0
    // becomes 4), the date is ISO text to the second, and the reading's format comes before the
    // reading.
    EXPECT_EQ(formaCanonica(r), QByteArray("18:REGISTRO_PESAGEM/1"
                                           "64:" +
                                           QByteArray(64, '0') +
                                           "9:ESTACAO01"
                                           "1:7"
                                           "1:4"
                                           "19:2026-12-15T08:30:05"
                                           "1:T"
                                           "28:000100105041000011001012000g"
                                           "6:12.000"
                                           "5:0.450"
                                           "6:11.550"
                                           "7:4100001"
                                           "6:000123"
                                           "2:31"
                                           "2:17"
                                           "19:Gerado Lote Entrada"));

    Registro semCaixa = r;
    semCaixa.numeroCaixa.clear();
    semCaixa.idLoteEntrada = engine::Variant::null();
    semCaixa.pesoLiquido = engine::Variant(-0.0);
    const QByteArray forma = formaCanonica(semCaixa);
    // Negative zero is written as 0.000, the same bytes as positive zero.
    EXPECT_TRUE(forma.contains("5:0.000")) << "no -0.000: the database keeps no sign of 0";
    // An empty box number is written as 0: and a null entry lot as a lone ~ with no length, so an
    // empty field and a null field never give the same bytes.
    EXPECT_TRUE(forma.contains("0:2:31~19:Gerado")) << forma.constData();

    // A value moved from one field to the next gives other bytes.
    Registro deslocado = r;
    // Without lengths these two records would read alike: 000123 followed by 31, and 0001233
    // followed by 1, both make 00012331. The prefixes turn them into 6:000123 2:31 and 7:0001233
    // 1:1.
    deslocado.numeroCaixa = QStringLiteral("0001233");
    deslocado.idProducaoAutomatica = engine::Variant(1.0);
    EXPECT_NE(formaCanonica(deslocado), formaCanonica(r));
}

TEST(RegistroPesagem, TheHashIsTheHmacSha256OfTheCanonicalFormUnderTheKey) {
    // RFC 4231, test case 2: a known answer of the HMAC itself.
    Registro vazio;
    const QByteArray esperadoRfc =
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    // Checks the library's HMAC-SHA256 against a published known answer before hashDe is compared
    // with that same function.
    EXPECT_EQ(QMessageAuthenticationCode::hash("what do ya want for nothing?", "Jefe",
                                               QCryptographicHash::Sha256)
                  .toHex(),
              esperadoRfc);

    const QByteArray chave(32, '\x0b');
    const Registro r = registroExemplo();
    // The hash is the lowercase hex of the HMAC, so the 32-byte digest becomes 64 characters.
    const QString hash = hashDe(r, chave);
    EXPECT_EQ(hash, QString::fromLatin1(QMessageAuthenticationCode::hash(formaCanonica(r), chave,
                                                                         QCryptographicHash::Sha256)
                                            .toHex()));
    EXPECT_EQ(hash.size(), 64);
    EXPECT_NE(hashDe(r, QByteArray(32, '\x0c')), hash) << "another key, another hash";
    Registro alterado = r;
    // A change in the third decimal alters the canonical text (11.551 instead of 11.550), and so
    // the hash changes too.
    alterado.pesoLiquido = engine::Variant(11.551);
    EXPECT_NE(hashDe(alterado, chave), hash);
}

TEST(RegistroPesagem, AnEventWithControlCharactersIsKeptAsBase64) {
    struct Caso {
        QString evento;
        QString formato;
    };
    // Readable text, accented letters included, stays as it is with format T. Any control
    // character, here STX, CR, LF or NUL, switches the reading to format B.
    const Caso casos[] = {
        {QStringLiteral("000100105041000011001012000g"), QStringLiteral("T")},
        {QStringLiteral("ção 12,5 kg"), QStringLiteral("T")},
        {QStringLiteral("\x02"
                        "0001001050\r\n"),
         QStringLiteral("B")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("B")},
    };
    for (const Caso& caso : casos) {
        const Leitura leitura = codificarLeitura(caso.evento);
        EXPECT_EQ(leitura.formato, caso.formato) << caso.evento.toStdString();
        // Whatever the format, decoding must give back exactly the original event.
        EXPECT_EQ(decodificarLeitura(leitura.texto, leitura.formato), caso.evento);
    }
}

// Reads a file's permission bits; the mask 07777 drops the file-type bits that stat also puts in
// st_mode.
mode_t modo(const QString& caminho) {
    struct stat estado {};
    EXPECT_EQ(::stat(QFile::encodeName(caminho).constData(), &estado), 0);
    return estado.st_mode & 07777;
}

TEST(RegistroPesagem, TheKeyIsMadeOnFirstUseReadableByItsOwnerOnly) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("nova/pesagem.key"));
    // The first call makes both the key file and its missing parent directory.
    const QByteArray chave = chaveDaEstacao(caminho);
    EXPECT_EQ(chave.size(), 32);
    EXPECT_EQ(modo(caminho), mode_t(0600));
    // The directory made for the key is also closed to everyone but its owner.
    EXPECT_EQ(modo(pasta.filePath(QStringLiteral("nova"))), mode_t(0700));
    EXPECT_EQ(chaveDaEstacao(caminho), chave) << "the key is made once";
    EXPECT_EQ(lerChave(caminho), chave);
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("nova"))).entryList(QDir::Files).size(), 1)
        << "no temporary file is left beside the key";
}

TEST(RegistroPesagem, AKeyOthersCanReadOrThatIsNoKeyIsRefusedNamingItsPath) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("pesagem.key"));
    chaveDaEstacao(caminho);
    struct Caso {
        mode_t modo;
        qint64 tamanho;
        const char* motivo;
    };
    // Any group or other permission bit is refused, even write-only 0620. A private file of 16
    // bytes is refused for its size, since a key is 32 bytes.
    const Caso casos[] = {
        {0640, 32, "pode ser lido por outros"},
        {0604, 32, "pode ser lido por outros"},
        {0620, 32, "pode ser lido por outros"},
        {0600, 16, "não contém uma chave"},
    };
    for (const Caso& caso : casos) {
        // The same key file is reshaped for each case, size first and then mode. The last case
        // restores 0600, so only its size is wrong.
        ASSERT_TRUE(QFile::resize(caminho, caso.tamanho));
        ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), caso.modo), 0);
        try {
            chaveDaEstacao(caminho);
            ADD_FAILURE() << "accepted mode " << std::oct << caso.modo;
        } catch (const engine::Error& erro) {
            // Each refusal is an engine::Error whose message holds both the path and the reason.
            EXPECT_TRUE(erro.message().contains(caminho)) << erro.message().toStdString();
            EXPECT_TRUE(erro.message().contains(QString::fromUtf8(caso.motivo)))
                << erro.message().toStdString();
        }
    }
    // lerChave on a missing file throws instead of creating one, as the next line confirms.
    EXPECT_THROW(lerChave(pasta.filePath(QStringLiteral("outra.key"))), engine::Error)
        << "the verifier never makes a key";
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("outra.key"))));
}

}  // namespace
