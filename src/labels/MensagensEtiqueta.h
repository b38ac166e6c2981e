/*
 * Builds the Portuguese texts the label subsystem shows to the operator, as inline functions that
 * join identifiers, port names, file names and numeric codes into fixed phrases. The messages fall
 * into four groups: layouts and ZPL, printer ports, spooler and rendering. The spooler errors all
 * go through codigoTecnico, which puts a numeric error code under the text. CR separates the lines
 * inside a message, and two constants hold font sizes.
 */
#pragma once

#include <QString>

// Every text the label subsystem shows to the operator or raises, in one place.
namespace labels::mensagens {

// A bare carriage return with no line feed; impressoraPadraoNaoLocalizada and codigoTecnico use it
// to split their lines.
inline constexpr QChar CR = u'\r';

// Layouts and ZPL.
inline QString layoutZplNaoLocalizado(const QString& id) {
    return QStringLiteral("Layout Etiqueta (") + id +
           QStringLiteral(") não localizado. Por favor verifique.");
}
inline QString comandoSqlVazio(const QString& id) {
    return QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id +
           QStringLiteral(") está vazio. Por favor verifique.");
}
// dpi is "203", "300" or "600".
inline QString codigoZplVazio(const QString& dpi, const QString& id) {
    // codigoZplVazio("300", "12") gives "O campo Código ZPL 300 dpi do Layout Etiqueta (12) está
    // vazio. Por favor verifique."
    return QStringLiteral("O campo Código ZPL ") + dpi +
           QStringLiteral(" dpi do Layout Etiqueta (") + id +
           QStringLiteral(") está vazio. Por favor verifique.");
}
inline QString resolucaoDesconhecida(const QString& resolucao, const QString& id) {
    return QStringLiteral("Resolução de impressora (") + resolucao +
           QStringLiteral(") sem Código ZPL no Layout Etiqueta (") + id +
           QStringLiteral("). Por favor verifique.");
}
inline QString parametroNaoPrevisto(const QString& nome, const QString& id) {
    return QStringLiteral("Parâmetro (") + nome +
           QStringLiteral(") informado no SQL do Layout de Etiqueta (") + id +
           QStringLiteral(") não previsto na Rotina de Impressão");
}
// The data type arrives as a number and is written as its digits, not as a type name.
inline QString problemaParametro(const QString& nome, const QString& valor, int tipo) {
    return QStringLiteral("Atenção Problemas no parâmetro ") + nome +
           QStringLiteral(" com valor ") + valor + QStringLiteral(" e tipo de dados ") +
           QString::number(tipo);
}

// Printer ports.
inline QString abrirConexaoPorta(const QString& porta) {
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta +
           QStringLiteral(" da impressora !");
}
inline QString abrirPorta(const QString& porta) {
    return QStringLiteral("Problemas ao abrir a porta ") + porta +
           QStringLiteral(" da impressora !");
}
inline QString enviarDados() {
    return QStringLiteral("Problemas ao enviar dados para a impressora !");
}
inline QString fecharConexao() {
    return QStringLiteral("Problemas ao fechar a conexão com a impressora !");
}
inline QString lerArquivo(const QString& arquivo) {
    return QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo +
           QStringLiteral("\"!");
}

// Spooler.
inline QString impressoraPadraoNaoLocalizada() {
    return QStringLiteral("Impressora Padrão não localizada !") + CR +
           QStringLiteral(
               "Caso não exista impressora Padrão Instale uma ou use impressão diretamente para "
               "porta da Impressora selecionando por exemplo a porta \"LPT1\"!");
}
inline QString codigoTecnico(const QString& texto, int codigo) {
    // Two CRs leave an empty line before the code: codigoTecnico("Falha", 5) gives "Falha", a
    // blank line, then "Código Técnico do Erro => 5".
    return texto + CR + CR + QStringLiteral("Código Técnico do Erro => ") + QString::number(codigo);
}
inline QString adicionarNaFila(int codigo) {
    return codigoTecnico(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!"),
                         codigo);
}
inline QString transferirParaFila(int codigo) {
    return codigoTecnico(
        QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!"),
        codigo);
}
inline QString escalonarNaFila(int codigo) {
    return codigoTecnico(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!"),
                         codigo);
}

// Rendering.
inline QString layoutInexistente(const QString& id) {
    return QStringLiteral("Verifique a existência do Layout Informado(") + id +
           QStringLiteral(")!");
}
inline QString layoutInativo(const QString& id) {
    return QStringLiteral("O Layout Informado(") + id +
           QStringLiteral(") encontra-se inativo! Por favor, verifique!");
}
// The text ends with "Parametros: " and keeps its trailing space.
inline QString semDadosInicio(const QString& id) {
    return QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + id +
           QStringLiteral(") ! Parametros: ");
}
inline QString totalParametros(int total) {
    return QStringLiteral("Total parametros: ") + QString::number(total);
}
inline QString numeroCaixaNaoGerado() {
    return QStringLiteral(
        "Número da caixa não gerado. Etiqueta não impressa, verifique a "
        "numeração de caixas!");
}
inline QString erroImprimirEtiqueta() {
    return QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !");
}
// The text of an operation that was aborted on purpose (an inactive layout).
inline QString operacaoAbortada() {
    // Unlike every other text here, this one is in English.
    return QStringLiteral("Operation aborted");
}

// Font sizes of the standard message.
inline constexpr int kFonteGrande = 20;
inline constexpr int kFontePequena = 9;

}  // namespace labels::mensagens
