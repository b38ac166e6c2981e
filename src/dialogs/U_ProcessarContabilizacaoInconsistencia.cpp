/*
 * Lists the rows of ORVEX_FIS.INCONSISTENCIA_CONTABILIZACAO, ordered by date and species, in a
 * read-only grid with a row count, and prints them as a table report. The constructor builds the
 * form inside the TF_Single_Form5 frame, works out the company and period header texts and opens
 * Q_Inconsistencia. carregarGrade and montarRelatorio each walk the open query from its first row,
 * one into the grid model and the other into a RelatorioTabela. exibir then runs the form modally,
 * or under the offscreen platform only reports the total.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "engine/FormatSettings.h"
#include "engine/Variant.h"
#include "host/BancoDados.h"
#include "host/Formatos.h"
#include "host/Operador.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"
#include "host/TratadorErros.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace dialogs {
namespace {

// One grid column: its header title and the query field it shows. kColunas sets the order of both
// the headers and the cells.
struct ColunaInconsistencia {
    const char16_t* titulo;
    const char16_t* campo;
};
constexpr ColunaInconsistencia kColunas[] = {
    {u"Empresa", u"CODIGO_EMPRESA"}, {u"Data", u"DATA"},           {u"Chave", u"CHAVE"},
    {u"Espécie", u"ESPECIE"},        {u"Documento", u"DOCUMENTO"}, {u"Descrição", u"DESCRICAO"},
};

// Turns a day count into text in the current short date format.
QString dataCurta(double dia) {
    return engine::fromDayCount(dia).toString(engine::FormatSettings::current().shortDateFormat);
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent),
      Q_Inconsistencia(host::kBancoDados),
      B_Imprime(new QPushButton(QStringLiteral("&Imprime"))),
      cxGrid1(new QTableView),
      lblTotal(new QLabel),
      m_linhas(new QStandardItemModel(this)) {
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setFlat(true);
    B_Imprime->setAutoDefault(false);
    // Placed at position 1 of the toolbar the base form provides. Its click runs B_ImprimeClick
    // under host::executarProtegido.
    barraFerramentas()->insertWidget(1, B_Imprime);
    connect(B_Imprime, &QPushButton::clicked, this,
            [this] { host::executarProtegido([this] { B_ImprimeClick(); }); });

    QStringList titulos;
    for (const ColunaInconsistencia& coluna : kColunas) {
        titulos << QString::fromUtf16(coluna.titulo);
    }
    m_linhas->setHorizontalHeaderLabels(titulos);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_linhas);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    areaCliente()->addWidget(cxGrid1, 1);
    areaCliente()->addWidget(lblTotal);

    // FormCreate
    sEmpresaContabil = host::NomeEmpresa(host::EmpresaAtual().toFloat());
    sPeriodoContabil = dataCurta(host::DataHoraServidor()) + QStringLiteral(" a ") +
                       dataCurta(host::DataHoraServidor());
    // DESCRICAO is the error text cut to 250 characters for the grid. The report prints the full
    // DESCRICAO_ERRO instead.
    Q_Inconsistencia.addLine(
        QStringLiteral("SELECT IC.*, SUBSTR(IC.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
    Q_Inconsistencia.addLine(QStringLiteral("  FROM ORVEX_FIS.INCONSISTENCIA_CONTABILIZACAO IC"));
    Q_Inconsistencia.addLine(QStringLiteral(" ORDER BY IC.DATA, IC.ESPECIE"));
    Q_Inconsistencia.Open();
}

void TF_ProcessarContabilizacaoInconsistencia::carregarGrade() {
    // The model is cleared first, so a second call reloads the rows instead of appending another
    // copy.
    m_linhas->removeRows(0, m_linhas->rowCount());
    int total = 0;
    for (Q_Inconsistencia.First(); !Q_Inconsistencia.Eof(); Q_Inconsistencia.Next()) {
        QList<QStandardItem*> linha;
        for (const ColunaInconsistencia& coluna : kColunas) {
            const engine::Field campo =
                Q_Inconsistencia.FieldByName(QString::fromUtf16(coluna.campo));
            // Date-time fields show as short dates. Every other type goes through asString.
            const QString texto = campo.value().type() == engine::Variant::Type::DateTime
                                      ? dataCurta(campo.asDateTime())
                                      : campo.asString();
            linha << new QStandardItem(texto);
        }
        m_linhas->appendRow(linha);
        ++total;
    }
    // "Total:,0" under "Empresa"
    lblTotal->setText(QStringLiteral("Total:") + host::formatarNumero(total, 0));
}

void TF_ProcessarContabilizacaoInconsistencia::exibir() {
    // Under the offscreen platform, exec is skipped and the title, total and company go to the
    // operator as an information message.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        host::Operador::atual().mensagem(
            windowTitle(), QStringLiteral("%1 %2").arg(lblTotal->text(), sEmpresaContabil),
            host::Operador::Icone::Informacao);
        return;
    }
    exec();
}

RelatorioTabela TF_ProcessarContabilizacaoInconsistencia::montarRelatorio() {
    RelatorioTabela relatorio;
    // The page size is in millimetres. The margins follow QMarginsF's left, top, right, bottom
    // order, so the bottom margin is the larger one.
    relatorio.papel = QPageSize(QSizeF(210.1, 296.9), QPageSize::Millimeter);
    relatorio.margensMm = QMarginsF(6.35, 6.35, 6.35, 19.05);
    relatorio.titulo = QStringLiteral("Relação Inconsistências Contabilização");
    // Column widths are fractions of the line that add up to 1.00 (0.08 + 0.10 + 0.14 + 0.08 +
    // 0.12 + 0.48). Only Descrição sets the fourth value.
    relatorio.colunas = {
        {QStringLiteral("Empresa"), 0.08, Qt::AlignRight},
        {QStringLiteral("Data"), 0.10, Qt::AlignCenter},
        {QStringLiteral("Chave"), 0.14},
        {QStringLiteral("Espécie"), 0.08},
        {QStringLiteral("Documento"), 0.12},
        {QStringLiteral("Descrição"), 0.48, Qt::AlignLeft, true},
    };
    // Reads sEmpresaContabil and sPeriodoContabil when the report is printed, not when it is
    // built, and fills its two header lines with them.
    relatorio.antesDeImprimir = [this](RelatorioTabela& impresso) {
        // RelatorioBeforePrint: pplbEmpresa and pplbPeriodo
        impresso.linhasCabecalho = {QStringLiteral("Empresa: ") + sEmpresaContabil,
                                    QStringLiteral("Período: ") + sPeriodoContabil};
    };
    for (Q_Inconsistencia.First(); !Q_Inconsistencia.Eof(); Q_Inconsistencia.Next()) {
        const auto texto = [this](const char* campo) {
            const engine::Field f = Q_Inconsistencia.FieldByName(QLatin1String(campo));
            return f.value().type() == engine::Variant::Type::DateTime ? dataCurta(f.asDateTime())
                                                                       : f.asString();
        };
        relatorio.linhas.push_back({texto("CODIGO_EMPRESA"), texto("DATA"), texto("CHAVE"),
                                    texto("ESPECIE"), texto("DOCUMENTO"), texto("DESCRICAO_ERRO")});
    }
    // The issue date is taken once, when the report is built, and copied into the footer. The
    // footer ignores its second argument and shows the page number it receives.
    const QString emissao = dataCurta(engine::toDayCount(QDateTime::currentDateTime()));
    relatorio.rodape = [emissao](int pagina, int) -> std::array<QString, 3> {
        return {QStringLiteral("Produção Automatizada - Sistema ERP"),
                QStringLiteral("Emissão: ") + emissao,
                QStringLiteral("Pag.: ") + QString::number(pagina)};
    };
    return relatorio;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    RelatorioTabela relatorio = montarRelatorio();
    imprimirNaImpressora(relatorio);
}

}  // namespace dialogs
