/*
 * Tests the console's catalogue of error messages and the number formatting that composed messages
 * use. The catalogue is compared with a hand-written list of recorded texts, each entry's code is
 * checked against the digits inside its text, and codigoDoErro is tried on catalogue and other
 * messages. The Formatos fixture saves the process-wide FormatSettings in SetUp and restores them
 * in TearDown. Tests that switch the separators, directly or through STATION_NUMBER_LOCALE,
 * therefore leave the next test unchanged.
 */
#include "console/CatalogoErros.h"
#include "engine/FormatSettings.h"
#include "host/Formatos.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

// The recorded texts as the plant knows them, written out here on their own so that a
// slip in a constant shows.
const QStringList kTextosGravados = {
    QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança"),
    QStringLiteral("ERROR_0002: Não leitura de peso na balança"),
    QStringLiteral("ERROR_0003: Peso fora do range ou diferente com o primário"),
    QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"),
    QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"),
    QStringLiteral("ERROR_0006: Código sem ordem de produção"),
    QStringLiteral("ERROR_0007: Peso médio não coincide com pesagem"),
    QStringLiteral("ERROR_0008: Peso abaixo do permitido"),
    QStringLiteral("ERROR_0009: Peso acima do permitido"),
    QStringLiteral("ERROR_0010: Não leitura de quantidade de peças"),
    QStringLiteral("ERROR_0011: Quantidade de peças abaixo do permitido"),
    QStringLiteral("ERROR_0012: Quantidade de peças acima do permitido"),
    QStringLiteral("ERROR_0013: Quantidade de OP acima do permitido"),
    QStringLiteral(
        "ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática"),
    QStringLiteral(
        "ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos"),
    QStringLiteral("ERROR_0016: Item já concluído!"),
    QStringLiteral("ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante "
                   "possível em relação a matéria prima que entrou na produção!"),
    QStringLiteral("ERROR_0018: Coleta de amostra não realizada!"),
    QStringLiteral(
        "ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos."),
    QStringLiteral("ERROR_0020: Caixa selecionada para amostra."),
    QStringLiteral(
        "ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!"),
    QStringLiteral("ERROR_0022: Falta pesar o restante da O.P"),
    QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira"),
    QStringLiteral(
        "ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente"),
    QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros"),
    QStringLiteral("ERROR_9995: Tag referente ao servidor divergente ou não parametrizada"),
    QStringLiteral(
        "ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada"),
    QStringLiteral(
        "ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada"),
    QStringLiteral(
        "ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada"),
    QStringLiteral("ERROR_9999: Erro geral"),
};

// Restores the process's formats after a test changes them.
class Formatos : public ::testing::Test {
protected:
    // FormatSettings::current is process-wide. Restoring it in TearDown, which runs even after a
    // failed expectation, keeps one test's separators out of the next.
    void SetUp() override { m_anteriores = engine::FormatSettings::current(); }
    void TearDown() override { engine::FormatSettings::setCurrent(m_anteriores); }
    // Changes only the two separators and keeps every other field of the current settings, such as
    // the short date format.
    static void separadores(QChar decimal, QChar milhar) {
        engine::FormatSettings formatos = engine::FormatSettings::current();
        formatos.decimalSeparator = decimal;
        formatos.thousandSeparator = milhar;
        engine::FormatSettings::setCurrent(formatos);
    }

private:
    engine::FormatSettings m_anteriores;
};

// The list comparison also pins order and count: the catalogue must hold the thirty texts in this
// order, so index 4 is ERROR_0005 and the last entry is ERROR_9999.
TEST(CatalogoErros, HoldsTheThirtyRecordedTexts) {
    QStringList gravados;
    for (const auto& erro : console::catalogoErros()) {
        gravados << erro.textoGravado;
    }
    EXPECT_EQ(gravados, kTextosGravados);
    EXPECT_EQ(console::ERROR_0005(), kTextosGravados[4]);
    EXPECT_EQ(console::ERROR_9999(), kTextosGravados.last());
}

TEST(CatalogoErros, CodeDigitsStandAtSevenToTen) {
    for (const auto& erro : console::catalogoErros()) {
        // In 'ERROR_0014: ...' the prefix 'ERROR_' fills positions 0 to 5, so mid(6, 4) is '0014'.
        // codigoDoErro must turn that into 14, the same digits as the entry's code.
        EXPECT_EQ(erro.textoGravado.mid(6, 4), erro.codigo.mid(6)) << erro.codigo.toStdString();
        EXPECT_EQ(console::codigoDoErro(erro.textoGravado), erro.codigo.mid(6).toInt());
        EXPECT_TRUE(erro.textoGravado.startsWith(erro.codigo + QStringLiteral(": ")));
    }
}

TEST(CatalogoErros, TableTextsThatDiffer) {
    const auto& catalogo = console::catalogoErros();
    // Returns each entry's textoTabela by code; '<missing>' makes an absent code fail the
    // comparison visibly.
    const auto texto = [&](const QString& codigo) {
        for (const auto& erro : catalogo) {
            if (erro.codigo == codigo) {
                return erro.textoTabela;
            }
        }
        return QStringLiteral("<missing>");
    };
    // A table text may keep the code prefix, drop it, or reword the recorded text, so one example
    // pins each shape.
    EXPECT_EQ(texto(QStringLiteral("ERROR_0010")),
              QStringLiteral("ERROR_0010: Não leitura de quantidade de peças"));
    EXPECT_EQ(texto(QStringLiteral("ERROR_0020")),
              QStringLiteral("Caixa selecionada para Coleta de Amostra."));
    EXPECT_EQ(texto(QStringLiteral("ERROR_0021")),
              QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto."));
    EXPECT_EQ(texto(QStringLiteral("ERROR_0008")), QStringLiteral("Peso abaixo do permitido"));
}

TEST(CatalogoErros, CodeOfAMessage) {
    // Surrounding spaces are ignored. Text without the ERROR_ prefix, or with letters in place of
    // the code digits, yields 0.
    EXPECT_EQ(console::codigoDoErro(QStringLiteral("  ERROR_0014: x ")), 14);
    EXPECT_EQ(console::codigoDoErro(QStringLiteral("Gerado Lote Entrada")), 0);
    EXPECT_EQ(console::codigoDoErro(QStringLiteral("ERROR_ABCD: x")), 0);
}

TEST_F(Formatos, ComposedError0022UsesTheWorkstationsSeparators) {
    separadores(QLatin1Char(','), QLatin1Char('.'));
    // With comma decimals and dot thousands, 12345.678 rounds to two places and groups as
    // 12.345,68. Swapping the separators turns 1234567.5 into 1,234,567.50. The composed text
    // still parses to code 22.
    const QString mensagem = console::ERROR_0022_Composto(4711, 12345.678);
    EXPECT_EQ(mensagem, QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 4711 ), falta "
                                       "pesar 12.345,68 Kg, é necessário concluir a mesma!"));
    EXPECT_EQ(console::codigoDoErro(mensagem), 22);

    separadores(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(console::ERROR_0022_Composto(12, 1234567.5),
              QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 12 ), falta pesar "
                             "1,234,567.50 Kg, é necessário concluir a mesma!"));
}

TEST_F(Formatos, NumberWithThousandsAndTwoDecimals) {
    separadores(QLatin1Char(','), QLatin1Char('.'));
    struct Caso {
        double valor;
        QString texto;
    };
    // Values round to two places and group every three digits. 0.005 rounds up to 0,01, while
    // -0.001 rounds to zero and prints without a minus sign.
    const Caso casos[] = {
        {0, QStringLiteral("0,00")},
        {0.005, QStringLiteral("0,01")},
        {999.5, QStringLiteral("999,50")},
        {1000, QStringLiteral("1.000,00")},
        {-1234.5, QStringLiteral("-1.234,50")},
        {-0.001, QStringLiteral("0,00")},
        {1234567.891, QStringLiteral("1.234.567,89")},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(host::formatarNumero(caso.valor, 2), caso.texto) << caso.valor;
    }
}

TEST_F(Formatos, SettingFixesTheSeparatorsAndTheDateFormat) {
    // The locale named in STATION_NUMBER_LOCALE sets both separators when aplicarFormatosProcesso
    // runs. en_US gives dot decimals and comma thousands. pt_BR gives the reverse, with a
    // day/month/year short date.
    qputenv("STATION_NUMBER_LOCALE", "en_US");
    host::aplicarFormatosProcesso();
    EXPECT_EQ(engine::FormatSettings::current().decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(engine::FormatSettings::current().thousandSeparator, QLatin1Char(','));
    qputenv("STATION_NUMBER_LOCALE", "pt_BR");
    host::aplicarFormatosProcesso();
    EXPECT_EQ(engine::FormatSettings::current().decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(engine::FormatSettings::current().thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(engine::FormatSettings::current().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
}

}  // namespace
