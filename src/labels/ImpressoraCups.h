#pragma once

#include <QByteArray>
#include <QString>

namespace labels::cups {

// The spooler and the system's default printer, reached through CUPS (the server that
// CUPS_SERVER or the client configuration names). Every call works on the calling
// thread's own connection, so label jobs on different threads never share one.

// Name of the default destination; empty when none is defined or the server is unreachable.
QString impressoraPadrao();
// True when the server knows a destination of that name.
bool impressoraExiste(const QString& nome);

// CUPS's code and text of the last failure on this thread (ipp_status_t in decimal).
int ultimoCodigoErro();
QString ultimoTextoErro();

// One raw job: the bytes reach the printer as they are, without filters. The steps are
// separate so that the caller can tell which one failed; a job not finished when the
// object is destroyed is cancelled.
class TrabalhoBruto {
public:
    TrabalhoBruto() = default;
    ~TrabalhoBruto();
    TrabalhoBruto(const TrabalhoBruto&) = delete;
    TrabalhoBruto& operator=(const TrabalhoBruto&) = delete;

    // Adds a job to the printer's queue; false when the server refuses it.
    bool criar(const QString& impressora, const QString& titulo);
    // Starts the job's only document; false on failure.
    bool iniciarDocumento();
    bool gravar(const QByteArray& dados);
    // Ends the document, which schedules the job; false when the server refuses it.
    bool concluir();

    int id() const { return m_id; }

private:
    QByteArray m_impressora;
    int m_id = 0;
    bool m_documentoAberto = false;
    bool m_concluido = false;
};

}  // namespace labels::cups
