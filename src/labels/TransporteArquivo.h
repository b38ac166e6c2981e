#pragma once

#include <QString>
#include <functional>

namespace labels {

// Shows one message to the operator: text, font size, error sound. The label job passes
// its MostrarMensagem, which waits until the operator has closed the box.
using Mensageiro = std::function<void(const QString& texto, int tamanhoFonte, bool somErro)>;

// Sends a print file to a printer port: the file's lines (station's 8-bit code page) are
// joined without separator, followed by CR LF. "TSPRN" and "PRN" (exact case) are the
// default printer; any other name is a port as PortaImpressora reads it. Every failure is
// shown (font 20, error sound). Returns true when it FAILED, false when sent or when there
// was nothing to send; a missing file fails without a message.
bool ImprimirArquivoPorta(const QString& arquivo, const QString& porta, const Mensageiro& mensagem);

// Hands a print file unchanged to the spooler as one raw job of the printer (the default
// printer when the name is empty). Every failure is shown (font 9, error sound). Returns 0
// when the job was scheduled, otherwise the failing step's error code (never 0).
int ImprimirArquivoSpool(const QString& arquivo, const QString& impressora,
                         const Mensageiro& mensagem);

}  // namespace labels
