/*
 * Builds the printable table of PLC/ERP error codes. The constructor fixes paper, margins,
 * columns, footer and the pre-print hook. abrirQ_ListError copies the query's rows into the
 * report, and the hook loads the logo the first time the report is about to print.
 * gerarTabelaErrosPdf runs these steps on a fresh object.
 */
#include "RelatorioTabelaErros.h"

#include "ConsultasConsole.h"
#include "host/BancoDados.h"
#include "host/RotinasBanco.h"

#include <QDateTime>

namespace console {

RelatorioTabelaErros::RelatorioTabelaErros()
    : lerLogotipo(&host::LogotipoEmpresa), m_Q_ListError(host::kBancoDados) {
    montarQ_ListError(m_Q_ListError);
    m_relatorio.papel = QPageSize(QPageSize::Letter);  // "Carta", 215.9 x 279.4 mm
    m_relatorio.margensMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    m_relatorio.titulo = QStringLiteral("Tabela de Erros do PLC / ERP");
    // The three width fractions add up to 1.0; the last column has no caption and holds both
    // barcode texts.
    m_relatorio.colunas = {
        {QStringLiteral("Código DataMatrix"), 0.15, Qt::AlignHCenter},
        {QStringLiteral("Descrição do Erro"), 0.38, Qt::AlignLeft, true},
        {QString(), 0.47, Qt::AlignHCenter, true},
    };
    m_relatorio.antesDeImprimir = [this](dialogs::RelatorioTabela&) { ppRListErrorBeforePrint(); };
    m_relatorio.rodape = [](int pagina, int total) -> std::array<QString, 3> {
        return {QStringLiteral("Página %1 de %2").arg(pagina).arg(total),
                QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                QStringLiteral("Produção Automatizada - Sistema ERP")};
    };
}

void RelatorioTabelaErros::abrirQ_ListError() {
    m_Q_ListError.Close();
    m_Q_ListError.Open();
    // Cleared first, so reopening replaces the rows instead of adding to them.
    m_relatorio.linhas.clear();
    for (; !m_Q_ListError.Eof(); m_Q_ListError.Next()) {
        const QString label1 = m_Q_ListError.FieldByName(QStringLiteral("LABEL1")).asString();
        const QString label2 = m_Q_ListError.FieldByName(QStringLiteral("LABEL2")).asString();
        m_relatorio.linhas.push_back(
            {m_Q_ListError.FieldByName(QStringLiteral("CODIGO")).asString(),
             m_Q_ListError.FieldByName(QStringLiteral("DESCRICAO")).asString(),
             label1.isEmpty() && label2.isEmpty() ? QString()
                                                  : label1 + QLatin1Char('\n') + label2});
    }
    // Leaves the query back on its first row for readers of Q_ListError().
    m_Q_ListError.First();
}

void RelatorioTabelaErros::ppRListErrorBeforePrint() {
    if (m_logoCarregado) {
        return;
    }
    // Set before reading, so a read that throws is not tried again on the next print.
    m_logoCarregado = true;
    try {
        m_relatorio.logo = lerLogotipo();
    } catch (...) {
        // The logo is decoration: the report prints without it.
        m_relatorio.logo.reset();
    }
}

void gerarTabelaErrosPdf(const QString& arquivo) {
    RelatorioTabelaErros relatorio;
    relatorio.abrirQ_ListError();
    dialogs::imprimirEmPdf(relatorio.ppRListError(), arquivo);
}

}  // namespace console
