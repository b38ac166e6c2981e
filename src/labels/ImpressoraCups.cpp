/*
 * Thin wrappers over the CUPS C API on the default connection, CUPS_HTTP_DEFAULT. TrabalhoBruto
 * drives one raw job through fixed steps: criar, iniciarDocumento, gravar any number of times,
 * then concluir. Its flags m_documentoAberto and m_concluido tell the destructor whether a
 * document is still open and whether a created job must be cancelled.
 */
#include "ImpressoraCups.h"

#include <cups/cups.h>

namespace labels::cups {

QString impressoraPadrao() {
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (destino == nullptr) {
        return {};
    }
    const QString nome = QString::fromUtf8(destino->name);
    // cupsGetNamedDest allocated a single destination, so it is freed with a count of 1 after its
    // name is copied.
    cupsFreeDests(1, destino);
    return nome;
}

bool impressoraExiste(const QString& nome) {
    const QByteArray nomeUtf8 = nome.toUtf8();
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nomeUtf8.constData(), nullptr);
    if (destino == nullptr) {
        return false;
    }
    cupsFreeDests(1, destino);
    return true;
}

int ultimoCodigoErro() {
    return static_cast<int>(cupsLastError());
}

QString ultimoTextoErro() {
    return QString::fromUtf8(cupsLastErrorString());
}

TrabalhoBruto::~TrabalhoBruto() {
    // m_id is above 0 only after criar succeeded, and m_concluido is set only by a successful
    // concluir.
    if (m_id > 0 && !m_concluido) {
        if (m_documentoAberto) {
            // An open document is finished first so the streamed request on the connection ends
            // before the cancel request goes out.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, m_impressora.constData());
        }
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_impressora.constData(), m_id, 0);
    }
}

bool TrabalhoBruto::criar(const QString& impressora, const QString& titulo) {
    m_impressora = impressora.toUtf8();
    m_id = cupsCreateJob(CUPS_HTTP_DEFAULT, m_impressora.constData(), titulo.toUtf8().constData(),
                         0, nullptr);
    return m_id > 0;
}

bool TrabalhoBruto::iniciarDocumento() {
    const http_status_t estado = cupsStartDocument(CUPS_HTTP_DEFAULT, m_impressora.constData(),
                                                   m_id, nullptr, CUPS_FORMAT_RAW, 1);
    m_documentoAberto = estado == HTTP_STATUS_CONTINUE;
    return m_documentoAberto;
}

bool TrabalhoBruto::gravar(const QByteArray& dados) {
    // Empty data counts as written without any call to the server.
    if (dados.isEmpty()) {
        return true;
    }
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(),
                                static_cast<size_t>(dados.size())) == HTTP_STATUS_CONTINUE;
}

bool TrabalhoBruto::concluir() {
    // Cleared before the call, so the destructor never finishes the document a second time even
    // when this call fails.
    m_documentoAberto = false;
    const ipp_status_t estado = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_impressora.constData());
    // The IPP success codes are the lowest ones, ending at IPP_STATUS_OK_EVENTS_COMPLETE; any
    // higher status is a failure.
    m_concluido = estado <= IPP_STATUS_OK_EVENTS_COMPLETE;
    return m_concluido;
}

}  // namespace labels::cups
