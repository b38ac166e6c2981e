#pragma once

#include "dialogs/Relatorio.h"
#include "engine/Query.h"

#include <QImage>
#include <functional>
#include <optional>

namespace console {

// The error table report ppRListError on the rows of Q_ListError: Letter paper, the title
// "Tabela de Erros do PLC / ERP" and the company logo in the header, one row per code with
// its description and the two sample barcode texts. The logo is read once in the life of
// this object (one per console). Main thread; database errors raise.
class RelatorioTabelaErros {
public:
    RelatorioTabelaErros();

    // Closes and opens Q_ListError and takes its rows into the report.
    void abrirQ_ListError();
    const engine::Query& Q_ListError() const { return m_Q_ListError; }
    dialogs::RelatorioTabela& ppRListError() { return m_relatorio; }

    // Loads the logo into the header once; a failure leaves the report without a logo.
    void ppRListErrorBeforePrint();
    // Where the logo comes from (LogotipoEmpresa by default).
    std::function<std::optional<QImage>()> lerLogotipo;

private:
    engine::Query m_Q_ListError;
    dialogs::RelatorioTabela m_relatorio;
    bool m_logoCarregado = false;
};

// Writes the error table of a fresh report to a PDF file. Raises on failure.
void gerarTabelaErrosPdf(const QString& arquivo);

}  // namespace console
