/*
 * Builds the bytes a weighing record's HMAC covers, hashes them with HMAC-SHA256 under the
 * station's 32-byte key, and reads or creates that key. formaCanonica writes length-prefixed
 * fields in a fixed order, and hashDe hashes them. chaveDaEstacao makes the key file on first use,
 * then reads it through lerChave, whose checks run on the opened file. Any change to a field's
 * order or text form changes every hash, so stored records would no longer verify.
 */
#include "RegistroPesagem.h"

#include "Ajustes.h"
#include "ArquivoPrivado.h"
#include "engine/Errors.h"
#include "engine/ValorCampo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace host::pesagem {
namespace {

constexpr qsizetype kTamanhoChave = 32;
// Names the canonical form, so that a later form can be told apart from this one.
constexpr char kVersaoForma[] = "REGISTRO_PESAGEM/1";

// The prefix is the UTF-8 byte count, not the character count: "ção" is 5 bytes, giving "5:ção".
// The length keeps adjacent fields from running into each other.
void campo(QByteArray& destino, const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    destino += QByteArray::number(bytes.size()) + ':' + bytes;
}

// Null is "~", which no length-prefixed field starts with.
void campo(QByteArray& destino, const engine::Variant& valor, const QString& texto) {
    if (valor.isNull()) {
        destino += '~';
    } else {
        campo(destino, texto);
    }
}

void peso(QByteArray& destino, const engine::Variant& valor) {
    const double kg = valor.isNull() ? 0 : valor.toFloat();
    // Weights use 3 decimals: 12.3456 becomes "12.346", written "6:12.346". A Null weight is "~"
    // whatever kg holds.
    campo(destino, valor, QString::number(kg == 0 ? 0.0 : kg, 'f', 3));  // never "-0.000"
}

void inteiro(QByteArray& destino, const engine::Variant& valor) {
    // Ids go through llround of their float value, so 7.0 and 7 both write "1:7".
    campo(destino, valor,
          valor.isNull() ? QString() : QString::number(std::llround(valor.toFloat())));
}

QString falhaArquivo(const QString& caminho, const QString& motivo) {
    return QStringLiteral("O arquivo da chave do registro de pesagem %1 %2.").arg(caminho, motivo);
}

// The folder of the key, made private (0700) when it is made here.
void providenciarPasta(const QString& pasta) {
    // An existing folder is used as it is; only a folder made here gets 0700.
    if (QFileInfo::exists(pasta)) {
        return;
    }
    if (!QDir().mkpath(pasta) ||
        !QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        throw engine::Error(
            QStringLiteral("Não foi possível criar a pasta da chave do registro de pesagem %1.")
                .arg(pasta));
    }
}

// A new key in a private file of its own, given the key's name only when complete: a second
// process making one at the same time keeps the first one's (link never replaces a file).
void criarChave(const QString& caminho) {
    providenciarPasta(QFileInfo(caminho).absolutePath());
    // The temporary file sits beside the key so link() can give it the key's name on the same file
    // system. QTemporaryFile removes it when this function returns.
    QTemporaryFile temporario(caminho + QStringLiteral(".XXXXXX"));
    if (!temporario.open()) {
        throw engine::Error(falhaArquivo(caminho, QStringLiteral("não pôde ser criado")));
    }
    std::array<quint32, kTamanhoChave / sizeof(quint32)> palavras{};
    QRandomGenerator::system()->fillRange(palavras.data(), palavras.size());
    const QByteArray chave(reinterpret_cast<const char*>(palavras.data()), kTamanhoChave);
    // Flushed and synced before linking, so the key's name never points at a partly written key.
    if (!temporario.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        temporario.write(chave) != kTamanhoChave || !temporario.flush() ||
        ::fsync(temporario.handle()) != 0) {
        throw engine::Error(falhaArquivo(caminho, QStringLiteral("não pôde ser gravado")));
    }
    // EEXIST means another process linked its key first; that key is kept, and the caller reads
    // it.
    if (::link(QFile::encodeName(temporario.fileName()).constData(),
               QFile::encodeName(caminho).constData()) != 0 &&
        errno != EEXIST) {
        throw engine::Error(
            falhaArquivo(caminho, QStringLiteral("não pôde ser criado: ") +
                                      QString::fromLocal8Bit(std::strerror(errno))));
    }
}

}  // namespace

QByteArray formaCanonica(const Registro& r) {
    QByteArray forma;
    // The version tag comes first, so the form's label is covered by the hash too.
    campo(forma, QString::fromLatin1(kVersaoForma));
    campo(forma, r.hashAnterior);
    campo(forma, r.nomeTerminal);
    campo(forma, QString::number(r.sequencia));
    inteiro(forma, r.idLinhaProducao);
    campo(forma,
          engine::fromDayCount(r.dataRegistro).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    campo(forma, r.formatoLeitura);
    campo(forma, r.leitura);
    peso(forma, r.pesoBruto);
    peso(forma, r.tara);
    peso(forma, r.pesoLiquido);
    inteiro(forma, r.idPreEtiqueta);
    campo(forma, r.numeroCaixa);
    inteiro(forma, r.idProducaoAutomatica);
    inteiro(forma, r.idLoteEntrada);
    campo(forma, r.codigoResultado);
    return forma;
}

Registro registroDaLinha(const engine::Query& consulta) {
    const auto campo = [&](const char* nome) { return engine::FieldValueOrNull(consulta, nome); };
    Registro r;
    r.nomeTerminal = campo("NOME_TERMINAL").toText();
    r.sequencia = campo("SEQUENCIA").toInteger();
    r.idLinhaProducao = campo("ID_LINHA_PRODUCAO");
    r.dataRegistro = campo("DATA_REGISTRO").toDateTime();
    r.leitura = campo("LEITURA").toText();
    r.formatoLeitura = campo("FORMATO_LEITURA").toText();
    r.pesoBruto = campo("PESO_BRUTO");
    r.tara = campo("TARA");
    r.pesoLiquido = campo("PESO_LIQUIDO");
    r.idPreEtiqueta = campo("ID_PRE_ETIQUETA");
    r.numeroCaixa = campo("NUMERO_CAIXA").toText();
    r.idProducaoAutomatica = campo("ID_PRODUCAO_AUTOMATICA");
    r.idLoteEntrada = campo("ID_LOTE_ENTRADA");
    r.codigoResultado = campo("CODIGO_RESULTADO").toText();
    r.hashAnterior = campo("HASH_ANTERIOR").toText();
    return r;
}

QString hashDe(const Registro& registro, const QByteArray& chave) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(formaCanonica(registro), chave, QCryptographicHash::Sha256)
            .toHex());
}

Leitura codificarLeitura(const QString& evento) {
    // Any non-printable character, such as a CR or a device control character, sends the whole
    // text to base64; an empty text stays "T".
    const bool imprimivel =
        std::all_of(evento.cbegin(), evento.cend(), [](QChar c) { return c.isPrint(); });
    if (imprimivel) {
        return {evento, QStringLiteral("T")};
    }
    return {QString::fromLatin1(evento.toUtf8().toBase64()), QStringLiteral("B")};
}

QString decodificarLeitura(const QString& texto, const QString& formato) {
    // Any format other than "B" is taken as plain text.
    return formato == QLatin1String("B")
               ? QString::fromUtf8(QByteArray::fromBase64(texto.toLatin1()))
               : texto;
}

double segundosInteiros(double diaHora) {
    constexpr double kSegundosDia = 86400;
    // With 86400 seconds per day, a time 0.4 s after a whole second comes back as that second, and
    // 0.5 s rounds up.
    return std::round(diaHora * kSegundosDia) / kSegundosDia;
}

QString caminhoChave() {
    return ajustes::arquivoChavePesagem();
}

QByteArray lerChave(const QString& caminho) {
    const ArquivoPrivado arquivo = LerArquivoPrivado(caminho);
    switch (arquivo.falha) {
        case ArquivoPrivado::Falha::Nenhuma:
            break;
        case ArquivoPrivado::Falha::Ausente:
            // Ausente covers both a missing path and one that is not a regular file;
            // QFileInfo::exists tells them apart for the message.
            throw engine::Error(falhaArquivo(
                caminho, QFileInfo::exists(caminho)
                             ? QStringLiteral("deve ser um arquivo do usuário da estação")
                             : QStringLiteral("não existe")));
        case ArquivoPrivado::Falha::Exposto:
            // modo tells group or other permission bits apart from a file owned by another user.
            throw engine::Error(falhaArquivo(
                caminho, (arquivo.modo & (S_IRWXG | S_IRWXO)) != 0
                             ? QStringLiteral("pode ser lido por outros usuários: deve ser "
                                              "legível só pelo usuário da estação (chmod 600)")
                             : QStringLiteral("deve ser um arquivo do usuário da estação")));
        case ArquivoPrivado::Falha::Ilegivel:
            throw engine::Error(falhaArquivo(caminho, QStringLiteral("não pôde ser lido")));
    }
    // A key of any other length, including an empty file, is refused.
    if (arquivo.conteudo.size() != kTamanhoChave) {
        throw engine::Error(falhaArquivo(caminho, QStringLiteral("não contém uma chave")));
    }
    return arquivo.conteudo;
}

QByteArray chaveDaEstacao(const QString& caminho) {
    // Only a missing path is created; anything existing there goes straight to lerChave and its
    // checks, as does a key just made.
    if (!QFileInfo::exists(caminho)) {
        criarChave(caminho);
    }
    return lerChave(caminho);
}

}  // namespace host::pesagem
