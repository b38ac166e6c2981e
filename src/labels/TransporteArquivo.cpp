/*
 * Hands a print file to a printer in one of two ways. ImprimirArquivoPorta reads the file as text,
 * converting each line from the station's code page, and writes it back in that code page through
 * a PortaImpressora. The port steps run in the order assign, open, write, close.
 * ImprimirArquivoSpool instead copies the file's bytes unchanged into one raw spooler job through
 * the cups wrapper: check the printer, create the job, start the document, write in blocks,
 * finish. Failures go to the Mensageiro, and port and spooler errors also go to the transport log
 * category.
 */
#include "TransporteArquivo.h"

#include "ImpressoraCups.h"
#include "MensagensEtiqueta.h"
#include "PortaImpressora.h"
#include "host/PaginaCodigo.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace labels {
namespace {

Q_LOGGING_CATEGORY(lcTransporte, "station.labels.transport")

// The file's lines joined without separator. A line ends at LF or CR LF.
bool lerLinhasJuntas(QFile& arquivo, QString& texto) {
    while (!arquivo.atEnd()) {
        QByteArray linha = arquivo.readLine();
        // Only an empty read with the device in error counts as a failure; a bare line break still
        // yields "\n", not an empty array.
        if (linha.isEmpty() && arquivo.error() != QFileDevice::NoError) {
            return false;
        }
        // Only the final LF is stripped, then one CR before it: "AB\r\n" becomes "AB", while a CR
        // elsewhere in the line is kept.
        if (linha.endsWith('\n')) {
            linha.chop(1);
            if (linha.endsWith('\r')) {
                linha.chop(1);
            }
        }
        texto += host::daPaginaCodigo(linha);
    }
    // A failure on the last read shows up here even when no empty line came back.
    return arquivo.error() == QFileDevice::NoError;
}

}  // namespace

bool ImprimirArquivoPorta(const QString& arquivo, const QString& porta,
                          const Mensageiro& mensagem) {
    bool falhou = false;
    // Every message shown also marks the result as failed, so the return value follows what the
    // operator saw.
    const auto avisar = [&](const QString& texto) {
        falhou = true;
        mensagem(texto, mensagens::kFonteGrande, true);
    };
    if (!QFileInfo::exists(arquivo)) {
        return true;
    }

    // What was read before a failure is still sent.
    QString texto;
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly) || !lerLinhasJuntas(entrada, texto)) {
        avisar(mensagens::lerArquivo(arquivo));
    }
    // An empty file, or a failed read that got nothing, sends nothing; falhou tells which of the
    // two it was.
    if (texto.isEmpty()) {
        return falhou;
    }

    PortaImpressora saida(porta);
    if (!saida.atribuir()) {
        qCWarning(lcTransporte) << porta << saida.erro();
        avisar(mensagens::abrirConexaoPorta(porta));
        return falhou;
    }
    if (!saida.abrir()) {
        qCWarning(lcTransporte) << porta << saida.erro();
        avisar(mensagens::abrirPorta(porta));
        return falhou;
    }
    // The CR LF goes once after the joined text, so a file with lines "A" and "B" is sent as
    // "AB\r\n".
    if (!saida.gravar(host::paraPaginaCodigo(texto + QStringLiteral("\r\n")))) {
        qCWarning(lcTransporte) << porta << saida.erro();
        avisar(mensagens::enviarDados());
    }
    // Closing is tried even after a failed write, so the port is released; both failures are then
    // shown.
    if (!saida.fechar()) {
        qCWarning(lcTransporte) << porta << saida.erro();
        avisar(mensagens::fecharConexao());
    }
    return falhou;
}

int ImprimirArquivoSpool(const QString& arquivo, const QString& impressora,
                         const Mensageiro& mensagem) {
    const auto falha = [&](const QString& texto, int codigo) {
        mensagem(texto, mensagens::kFontePequena, true);
        // A step that left no error code still fails: 0 becomes -1, so 0 stays reserved for a
        // scheduled job.
        return codigo != 0 ? codigo : -1;
    };

    const QString nome = impressora.isEmpty() ? cups::impressoraPadrao() : impressora;
    if (nome.isEmpty() || !cups::impressoraExiste(nome)) {
        return falha(mensagens::impressoraPadraoNaoLocalizada(), cups::ultimoCodigoErro());
    }

    cups::TrabalhoBruto trabalho;
    if (!trabalho.criar(nome, QFileInfo(arquivo).fileName())) {
        const int codigo = cups::ultimoCodigoErro();
        qCWarning(lcTransporte) << nome << cups::ultimoTextoErro();
        return falha(mensagens::adicionarNaFila(codigo), codigo);
    }

    QFile entrada(arquivo);
    // Opening the file and starting the document are chained, so a file that cannot be opened
    // never starts a document.
    bool copiou = entrada.open(QIODevice::ReadOnly) && trabalho.iniciarDocumento();
    while (copiou && !entrada.atEnd()) {
        const QByteArray bloco = entrada.read(64 * 1024);
        copiou = entrada.error() == QFileDevice::NoError && trabalho.gravar(bloco);
    }
    if (!copiou) {
        // The file's own error wins when there is one, with its FileError value as the code;
        // otherwise the spooler's last code is used.
        const int codigo = entrada.error() != QFileDevice::NoError
                               ? static_cast<int>(entrada.error())
                               : cups::ultimoCodigoErro();
        qCWarning(lcTransporte) << arquivo << entrada.errorString() << cups::ultimoTextoErro();
        return falha(mensagens::transferirParaFila(codigo), codigo);
    }

    if (!trabalho.concluir()) {
        const int codigo = cups::ultimoCodigoErro();
        qCWarning(lcTransporte) << nome << cups::ultimoTextoErro();
        return falha(mensagens::escalonarNaFila(codigo), codigo);
    }
    return 0;
}

}  // namespace labels
