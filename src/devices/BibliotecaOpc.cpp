/*
 * Loads the OPC client library from a given folder and puts its entry points behind member
 * functions that convert texts and guard against missing entries. carregar first checks that the
 * file exists, then loads it with QLibrary, then resolves each decorated name into an Entradas
 * table and records the names it could not find. The QLibrary moves into the result only after
 * that, so a failed load returns null before any object exists. Each wrapper tests its pointer and
 * returns a fixed failure value when it is null; otherwise it converts its texts with
 * nomeParaBiblioteca and passes its arguments through. The two free functions move texts between
 * QString and the variant's fixed 256-byte buffer.
 */
#include "devices/BibliotecaOpc.h"

#include "host/PaginaCodigo.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>

namespace devices {
namespace {

// Names and texts reach the library as NUL-terminated 8-bit texts of at most this length.
constexpr qsizetype kTamanhoNome = 100;

// Every text bound for the library, names and variant texts alike, passes through this one
// conversion to the host code page.
QByteArray paraOitoBits(const QString& texto) {
    return host::paraPaginaCodigo(texto);
}

// qstrnlen stops at the first NUL or at tamanhoMaximo, whichever comes first. A 100-byte name
// buffer with no terminator is therefore read as exactly 100 bytes and never beyond.
QString deOitoBits(const char* bytes, qsizetype tamanhoMaximo) {
    return host::daPaginaCodigo(QByteArray(bytes, qstrnlen(bytes, tamanhoMaximo)));
}

// The text as the library takes it: at most 100 characters; the library's copy stops at an
// embedded NUL like any C text.
QByteArray nomeParaBiblioteca(const QString& texto) {
    // The cut happens twice: first on characters, then on the converted bytes, in case the
    // conversion yields more bytes than characters. For example, 150 characters become 100
    // characters and then at most 100 bytes.
    return paraOitoBits(texto.left(kTamanhoNome)).left(kTamanhoNome);
}

// "_ConnectOPC@12" -> "ConnectOPC": the stdcall decoration that ELF symbols do not carry.
QByteArray simboloSimples(const char* decorado) {
    QByteArray simbolo(decorado);
    if (simbolo.startsWith('_')) {
        simbolo.remove(0, 1);
    }
    // Only the last '@' and what follows it are dropped. A name with no leading '_' and no '@'
    // passes through unchanged.
    const qsizetype arroba = simbolo.lastIndexOf('@');
    if (arroba >= 0) {
        simbolo.truncate(arroba);
    }
    return simbolo;
}

}  // namespace

// Each pointer holds null until resolver fills it in. ausentes collects the decorated names in the
// order that carregar resolves them.
struct BibliotecaOpc::Entradas {
    FnConnectOPC connect = nullptr;
    FnAddOPCGroup addGroup = nullptr;
    FnNumberOfOPCItems numberOfItems = nullptr;
    FnGetOPCItemName getItemName = nullptr;
    FnAddOPCItem addItem = nullptr;
    FnReadOPCItem readItem = nullptr;
    FnConvertFileTimeToVBDate convertFileTime = nullptr;
    FnWriteOPCItem writeItem = nullptr;
    FnRemoveOPCItem removeItem = nullptr;
    FnRemoveOPCGroup removeGroup = nullptr;
    FnDisconnectOPC disconnect = nullptr;
    QStringList ausentes;

    // Resolves one entry point by its decorated name; a missing one stays null.
    template <typename Funcao>
    void resolver(QLibrary& biblioteca, const char* decorado, Funcao* destino) {
        *destino = reinterpret_cast<Funcao>(biblioteca.resolve(simboloSimples(decorado)));
        // The decorated name is recorded rather than the plain symbol, so entradasAusentes()
        // reports the names as the station asks for them.
        if (*destino == nullptr) {
            ausentes.append(QString::fromLatin1(decorado));
        }
    }
};

// Only carregar constructs the object, and m_entradas is never null. That is why the wrappers
// dereference it without a check.
BibliotecaOpc::BibliotecaOpc() : m_entradas(std::make_unique<Entradas>()) {}

// The library stays loaded for the process: QLibrary's destructor does not unload it.
BibliotecaOpc::~BibliotecaOpc() = default;

QString BibliotecaOpc::nomeArquivo() {
    return QStringLiteral("WTClient.DLL");
}

std::unique_ptr<BibliotecaOpc> BibliotecaOpc::carregar(const QString& pasta, QString* erro) {
    // The full path: no search path of the system can put another library in its place.
    const QString caminho = QFileInfo(QDir(pasta), nomeArquivo()).absoluteFilePath();
    // A missing file gets a fixed message naming only the file. A load failure below reports
    // QLibrary's own errorString instead.
    if (!QFileInfo::exists(caminho)) {
        if (erro != nullptr) {
            *erro = QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"%1\"!")
                        .arg(nomeArquivo());
        }
        return nullptr;
    }
    auto biblioteca = std::make_unique<QLibrary>(caminho);
    if (!biblioteca->load()) {
        if (erro != nullptr) {
            *erro = biblioteca->errorString();
        }
        return nullptr;
    }

    // The constructor is private, so std::make_unique cannot reach it and plain new is used here.
    std::unique_ptr<BibliotecaOpc> resultado(new BibliotecaOpc);
    Entradas& e = *resultado->m_entradas;
    e.resolver(*biblioteca, "_ConnectOPC@12", &e.connect);
    e.resolver(*biblioteca, "_AddOPCGroup@16", &e.addGroup);
    e.resolver(*biblioteca, "_NumberOfOPCItems@4", &e.numberOfItems);
    e.resolver(*biblioteca, "_GetOPCItemName@16", &e.getItemName);
    e.resolver(*biblioteca, "_AddOPCItem@12", &e.addItem);
    e.resolver(*biblioteca, "_ReadOPCItem@24", &e.readItem);
    e.resolver(*biblioteca, "_ConvertFileTimeToVBDate@8", &e.convertFileTime);
    e.resolver(*biblioteca, "_WriteOPCItem@20", &e.writeItem);
    e.resolver(*biblioteca, "_RemoveOPCItem@12", &e.removeItem);
    e.resolver(*biblioteca, "_RemoveOPCGroup@8", &e.removeGroup);
    e.resolver(*biblioteca, "_DisconnectOPC@4", &e.disconnect);
    // From this point the resolved pointers share the lifetime of m_biblioteca.
    resultado->m_biblioteca = std::move(biblioteca);
    return resultado;
}

QStringList BibliotecaOpc::entradasAusentes() const {
    return m_entradas->ausentes;
}

int32_t BibliotecaOpc::ConnectOPC(const QString& maquina, const QString& servidor,
                                  bool bufferizar) const {
    if (m_entradas->connect == nullptr) {
        return -1;
    }
    // The platform's boolean true is -1.
    return m_entradas->connect(nomeParaBiblioteca(maquina).constData(),
                               nomeParaBiblioteca(servidor).constData(), bufferizar ? -1 : 0);
}

int32_t BibliotecaOpc::AddOPCGroup(int32_t conexao, const QString& nome, int32_t* taxa,
                                   float* bandaMorta) const {
    if (m_entradas->addGroup == nullptr) {
        return 0;
    }
    // The temporary byte array lives until the end of this full expression, so the name pointer is
    // valid only for the duration of the call.
    return m_entradas->addGroup(conexao, nomeParaBiblioteca(nome).constData(), taxa, bandaMorta);
}

int32_t BibliotecaOpc::NumberOfOPCItems(int32_t conexao) const {
    if (m_entradas->numberOfItems == nullptr) {
        return 0;
    }
    return m_entradas->numberOfItems(conexao);
}

QString BibliotecaOpc::GetOPCItemName(int32_t conexao, int32_t indice) const {
    if (m_entradas->getItemName == nullptr) {
        return {};
    }
    // The buffer is zeroed, and its size of 100 goes to the library as the limit. deOitoBits then
    // reads it with that same bound.
    char nome[kTamanhoNome] = {};
    // Any nonzero status counts as failure, and whatever the buffer holds is discarded.
    if (m_entradas->getItemName(conexao, indice, nome, sizeof nome) != 0) {
        return {};
    }
    return deOitoBits(nome, sizeof nome);
}

int32_t BibliotecaOpc::AddOPCItem(int32_t conexao, int32_t grupo, const QString& item) const {
    if (m_entradas->addItem == nullptr) {
        return 0;
    }
    return m_entradas->addItem(conexao, grupo, nomeParaBiblioteca(item).constData());
}

int32_t BibliotecaOpc::ReadOPCItem(int32_t conexao, int32_t grupo, int32_t item, VarianteOpc* valor,
                                   int64_t* horario, int32_t* qualidade) const {
    if (m_entradas->readItem == nullptr) {
        return -1;
    }
    // The output pointers pass straight through, so the caller owns the storage for the value, the
    // time and the quality.
    return m_entradas->readItem(conexao, grupo, item, valor, horario, qualidade);
}

int32_t BibliotecaOpc::ConvertFileTimeToVBDate(const int64_t* horario, double* data) const {
    if (m_entradas->convertFileTime == nullptr) {
        return -1;
    }
    return m_entradas->convertFileTime(horario, data);
}

int32_t BibliotecaOpc::WriteOPCItem(int32_t conexao, int32_t grupo, int32_t item,
                                    const VarianteOpc& valor, int32_t flag) const {
    if (m_entradas->writeItem == nullptr) {
        return -1;
    }
    // The library receives the address of the caller's variant and reads it only during the call.
    return m_entradas->writeItem(conexao, grupo, item, &valor, flag);
}

int32_t BibliotecaOpc::RemoveOPCItem(int32_t conexao, int32_t grupo, int32_t item) const {
    if (m_entradas->removeItem == nullptr) {
        return -1;
    }
    return m_entradas->removeItem(conexao, grupo, item);
}

int32_t BibliotecaOpc::RemoveOPCGroup(int32_t conexao, int32_t grupo) const {
    if (m_entradas->removeGroup == nullptr) {
        return -1;
    }
    return m_entradas->removeGroup(conexao, grupo);
}

int32_t BibliotecaOpc::DisconnectOPC(int32_t conexao) const {
    if (m_entradas->disconnect == nullptr) {
        return -1;
    }
    return m_entradas->disconnect(conexao);
}

VarianteOpc varianteTexto(const QString& texto) {
    // Value-initialisation zeroes the number fields and fills texto with NUL bytes.
    VarianteOpc valor{};
    valor.tipo = OPC_TEXTO;
    // Cutting to 255 bytes leaves texto[255] at zero as the terminator. For example, a 300-byte
    // text copies 255 bytes.
    const QByteArray bytes = paraOitoBits(texto).left(OPC_TAMANHO_TEXTO - 1);
    std::memcpy(valor.texto, bytes.constData(), static_cast<size_t>(bytes.size()));
    return valor;
}

QString textoVariante(const VarianteOpc& valor) {
    switch (valor.tipo) {
        case OPC_INTEIRO:
            return QString::number(valor.inteiro);
        case OPC_REAL:
            // Fifteen significant digits hide the binary noise of a double. For example, 0.1
            // prints as "0.1", not "0.10000000000000001".
            return QString::number(valor.real, 'g', 15);
        case OPC_TEXTO:
            // A library that filled all the room without a NUL still gives a bounded text.
            return deOitoBits(valor.texto, OPC_TAMANHO_TEXTO);
        // OPC_VAZIO and any unknown tag both give empty text.
        default:
            return {};
    }
}

}  // namespace devices
