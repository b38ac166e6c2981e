/*
 * Checks the SQL built by `montarQ_ListError` and `montarQ_Processo` against the demo plant
 * database. The error query must return exactly the 30 catalogue codes in catalogue order, and
 * chosen codes must carry given description and label columns. The process query for one line must
 * return its single process with the weighing modes spelled out.
 */
#include "ConsoleFixture.h"

#include "console/CatalogoErros.h"
#include "console/ConsultasConsole.h"
#include "host/BancoDados.h"

namespace {

class ConsultasConsoleTest : public ConsoleFixture {};

TEST_F(ConsultasConsoleTest, TheErrorTableListsThe30CodesInCatalogueOrder) {
    // Each test builds its own query on the "Data_Base" connection.
    engine::Query Q_ListError(host::kBancoDados);
    console::montarQ_ListError(Q_ListError);
    Q_ListError.Open();
    const auto& catalogo = console::catalogoErros();
    // The count is asserted first so the paired walk below cannot silently pass on a shorter
    // result.
    ASSERT_EQ(Q_ListError.RecordCount(), 30);
    // The query and the catalogue are walked in step, so a row out of order fails as well as a
    // wrong text.
    for (const console::ErroCatalogado& erro : catalogo) {
        ASSERT_FALSE(Q_ListError.Eof());
        EXPECT_EQ(Q_ListError.FieldByName(QStringLiteral("CODIGO")).asString(), erro.codigo);
        EXPECT_EQ(Q_ListError.FieldByName(QStringLiteral("DESCRICAO")).asString(),
                  erro.textoTabela);
        Q_ListError.Next();
    }
}

// Only a chosen set of codes is checked here, each with its full description and both label
// columns.
TEST_F(ConsultasConsoleTest, TheErrorTableTextsThatDiffer) {
    engine::Query Q_ListError(host::kBancoDados);
    console::montarQ_ListError(Q_ListError);
    Q_ListError.Open();
    // An empty `QString` in a label means that code's row is expected to have an empty label
    // column.
    struct Esperado {
        const char* codigo;
        QString descricao;
        QString label1;
        QString label2;
    } casos[] = {
        {"ERROR_0001", QStringLiteral("Não leitura de pré-etiqueta na balança"),
         QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
         QStringLiteral("0000000000000000000000%12345g")},
        {"ERROR_0002", QStringLiteral("Não leitura de peso na balança"),
         QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"),
         QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%00000g")},
        {"ERROR_0006", QStringLiteral("Código sem ordem de produção"),
         QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g"),
         QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP")},
        {"ERROR_0009", QStringLiteral("Peso acima do permitido"),
         QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g"),
         QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g")},
        {"ERROR_0010", QStringLiteral("ERROR_0010: Não leitura de quantidade de peças"),
         QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g"),
         QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g")},
        {"ERROR_0011", QStringLiteral("Quantidade de peças abaixo do permitido"), QString(),
         QString()},
        {"ERROR_0020", QStringLiteral("Caixa selecionada para Coleta de Amostra."), QString(),
         QString()},
        {"ERROR_0021",
         QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto."),
         QString(), QString()},
        {"ERROR_9994", QStringLiteral("Erro ao buscar nomes da tag's na tabela de parâmetros"),
         QString(), QString()},
    };
    // Each code is looked up by scanning the whole result again from `First()`.
    for (const Esperado& caso : casos) {
        bool achou = false;
        // There is no break, so if a code appeared on more than one row, every such row would be
        // checked.
        for (Q_ListError.First(); !Q_ListError.Eof(); Q_ListError.Next()) {
            if (Q_ListError.FieldByName(QStringLiteral("CODIGO")).asString() ==
                QLatin1String(caso.codigo)) {
                achou = true;
                EXPECT_EQ(Q_ListError.FieldByName(QStringLiteral("DESCRICAO")).asString(),
                          caso.descricao);
                EXPECT_EQ(Q_ListError.FieldByName(QStringLiteral("LABEL1")).asString(),
                          caso.label1);
                EXPECT_EQ(Q_ListError.FieldByName(QStringLiteral("LABEL2")).asString(),
                          caso.label2);
            }
        }
        // The code is streamed into the message so a missing row is named in the failure.
        EXPECT_TRUE(achou) << caso.codigo;
    }
}

TEST_F(ConsultasConsoleTest, ProcessesOfALineWithManualOutputWeighing) {
    engine::Query Q_Processo(host::kBancoDados);
    console::montarQ_Processo(Q_Processo);
    Q_Processo.ParamByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(7);
    Q_Processo.Open();
    ASSERT_EQ(Q_Processo.RecordCount(), 1);  // only the manual output of line 07
    EXPECT_EQ(Q_Processo.FieldByName(QStringLiteral("DESCRICAO_PROCESSO")).asString(),
              QStringLiteral("EMBALAGEM MANUAL"));
    EXPECT_EQ(Q_Processo.FieldByName(QStringLiteral("DESC_PESAGEM_ENTRADA")).asString(),
              QStringLiteral("Automática"));
    EXPECT_EQ(Q_Processo.FieldByName(QStringLiteral("DESC_PESAGEM_SAIDA")).asString(),
              QStringLiteral("Manual"));
    EXPECT_EQ(Q_Processo.FieldByName(QStringLiteral("POSSUI_PROCESSO_IRMAO")).asInteger(), 2);
}

}  // namespace
