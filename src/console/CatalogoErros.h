#pragma once

#include <QString>
#include <vector>

// The coded messages of the station: "ERROR_", four digits (always characters 7 to 10),
// a colon, a blank and the text. A failed box is recorded, shown, answered to the conveyor
// and printed with one of these; the console and the reading thread share them.
namespace console {

inline QString ERROR_0001() {
    return QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança");
}
inline QString ERROR_0002() {
    return QStringLiteral("ERROR_0002: Não leitura de peso na balança");
}
inline QString ERROR_0003() {
    return QStringLiteral("ERROR_0003: Peso fora do range ou diferente com o primário");
}
inline QString ERROR_0004() {
    return QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
}
inline QString ERROR_0005() {
    return QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
}
inline QString ERROR_0006() {
    return QStringLiteral("ERROR_0006: Código sem ordem de produção");
}
inline QString ERROR_0007() {
    return QStringLiteral("ERROR_0007: Peso médio não coincide com pesagem");
}
inline QString ERROR_0008() {
    return QStringLiteral("ERROR_0008: Peso abaixo do permitido");
}
inline QString ERROR_0009() {
    return QStringLiteral("ERROR_0009: Peso acima do permitido");
}
inline QString ERROR_0010() {
    return QStringLiteral("ERROR_0010: Não leitura de quantidade de peças");
}
inline QString ERROR_0011() {
    return QStringLiteral("ERROR_0011: Quantidade de peças abaixo do permitido");
}
inline QString ERROR_0012() {
    return QStringLiteral("ERROR_0012: Quantidade de peças acima do permitido");
}
inline QString ERROR_0013() {
    return QStringLiteral("ERROR_0013: Quantidade de OP acima do permitido");
}
inline QString ERROR_0014() {
    return QStringLiteral(
        "ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática");
}
inline QString ERROR_0015() {
    return QStringLiteral(
        "ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos");
}
inline QString ERROR_0016() {
    return QStringLiteral("ERROR_0016: Item já concluído!");
}
inline QString ERROR_0017() {
    return QStringLiteral(
        "ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante possível em "
        "relação a matéria prima que entrou na produção!");
}
inline QString ERROR_0018() {
    return QStringLiteral("ERROR_0018: Coleta de amostra não realizada!");
}
inline QString ERROR_0019() {
    return QStringLiteral(
        "ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.");
}
inline QString ERROR_0020() {
    return QStringLiteral("ERROR_0020: Caixa selecionada para amostra.");
}
inline QString ERROR_0021() {
    return QStringLiteral(
        "ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!");
}
inline QString ERROR_0022() {
    return QStringLiteral("ERROR_0022: Falta pesar o restante da O.P");
}
inline QString ERROR_9992() {
    return QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira");
}
inline QString ERROR_9993() {
    return QStringLiteral(
        "ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente");
}
inline QString ERROR_9994() {
    return QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros");
}
inline QString ERROR_9995() {
    return QStringLiteral("ERROR_9995: Tag referente ao servidor divergente ou não parametrizada");
}
inline QString ERROR_9996() {
    return QStringLiteral(
        "ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada");
}
inline QString ERROR_9997() {
    return QStringLiteral(
        "ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada");
}
inline QString ERROR_9998() {
    return QStringLiteral(
        "ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada");
}
inline QString ERROR_9999() {
    return QStringLiteral("ERROR_9999: Erro geral");
}

// One entry of the catalogue: the code ("ERROR_0020"), the recorded text, and the
// description the error table report prints.
struct ErroCatalogado {
    QString codigo;
    QString textoGravado;
    QString textoTabela;
};

// The 30 codes in code order.
const std::vector<ErroCatalogado>& catalogoErros();

// The message recorded when an order of the same product still has weight to produce:
// the order id as the standard number text, the weight as "#,##0.00" with the process's
// separators.
QString ERROR_0022_Composto(double idOrdemProducao, double pesoRestante);

// The four code digits of a message (characters 7 to 10) as a number; 0 when they are not
// a number or the text holds no "ERROR".
int codigoDoErro(const QString& mensagem);

}  // namespace console
