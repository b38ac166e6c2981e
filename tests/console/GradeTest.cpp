#include "ConsoleFixture.h"

#include "console/CatalogoErros.h"
#include "console/DelegadoCorLinha.h"
#include "console/ModeloGrade.h"
#include "console/U_ProducaoAutomatizada.h"

#include <QHeaderView>
#include <QImage>
#include <QTableView>

using console::corDaMensagem;

namespace {

// `corDaMensagem` maps a recorded message to an optional legend colour. Surrounding blanks are
// ignored, while a success text, a null, code 0000, a negative code or a non-numeric code all give
// no colour.
TEST(CorDaLinha, ByTheCodeOfTheRecordedMessage) {
    const QColor geral = console::cores::kErrosGerais;
    const QColor usada = console::cores::kCaixaUtilizada;
    // The two legend colours are pinned as exact RGB values, since the screenshot checks compare
    // pixels exactly.
    EXPECT_EQ(geral, QColor(255, 117, 117));
    EXPECT_EQ(usada, QColor(255, 255, 128));
    struct Caso {
        engine::Variant mensagem;
        std::optional<QColor> cor;
    } casos[] = {
        {console::ERROR_0005(), usada},
        {console::ERROR_0014(), geral},
        {console::ERROR_0001(), geral},
        {console::ERROR_9999(), geral},
        {console::ERROR_0022_Composto(1001, 1234.5), geral},
        {QStringLiteral("  ERROR_0005: com brancos  "), usada},
        {QStringLiteral("Gerado Lote Entrada"), std::nullopt},
        {engine::Variant::null(), std::nullopt},
        {QStringLiteral("ERROR_0000: nada"), std::nullopt},
        {QStringLiteral("ERROR_-001: negativo"), std::nullopt},
        {QStringLiteral("ERROR_ABCD: sem número"), std::nullopt},
    };
    for (const Caso& caso : casos) {
        // `toText` turns the Variant into a readable message so a failing case can be identified.
        EXPECT_EQ(corDaMensagem(caso.mensagem), caso.cor) << caso.mensagem.toText().toStdString();
    }
}

// `GradeTest` adds nothing to `ConsoleFixture`; it only groups the grid tests.
class GradeTest : public ConsoleFixture {};

TEST_F(GradeTest, ColumnsCaptionsAndWeightFormats) {
    console::ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);
    modelo.btnatualizarClick();
    // The grid model is built after the refresh, over the rows the console model now holds.
    console::ModeloGrade grade(modelo);
    QStringList titulos;
    for (int c = 0; c < grade.columnCount(); ++c) {
        titulos << grade.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(titulos,
              (QStringList{
                  QStringLiteral("Registro"), QStringLiteral("Serial"), QStringLiteral("Produto"),
                  QStringLiteral("Descrição"), QStringLiteral("Peso Bruto"), QStringLiteral("Tara"),
                  QStringLiteral("Peso Liquido"), QStringLiteral("Qtd"), QStringLiteral("OP"),
                  QStringLiteral("Número"), QStringLiteral("Mensagem")}));
    // The alignment role may combine a vertical flag, so only the horizontal right bit is
    // compared.
    EXPECT_EQ(grade.headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);

    // A stored box shows its weights with three decimals and the process's separators.
    bool achou = false;
    for (int r = 0; r < grade.rowCount(); ++r) {
        // Column 10 is the message and column 6 the net weight. The row with net 20,000 and tare
        // 0,150 must show gross 20,150 (20.000 + 0.150), with a comma as the decimal separator.
        if (grade.index(r, 10).data().toString() == QStringLiteral("Gerado Lote Entrada") &&
            grade.index(r, 6).data().toString() == QStringLiteral("20,000")) {
            achou = true;
            EXPECT_EQ(grade.index(r, 5).data().toString(), QStringLiteral("0,150"));
            EXPECT_EQ(grade.index(r, 4).data().toString(), QStringLiteral("20,150"));
        }
    }
    EXPECT_TRUE(achou);
}

TEST_F(GradeTest, WholeRowsArePaintedInTheirLegendColour) {
    console::ModeloConsole modelo;
    mostrarComLinha(modelo, kLinhaAplipack);
    modelo.btnatualizarClick();
    console::ModeloGrade grade(modelo);
    QTableView vista;
    vista.setModel(&grade);
    // The delegate is given the message column so it can colour every cell of a row from that one
    // cell.
    vista.setItemDelegate(
        new console::DelegadoCorLinha(console::ModeloGrade::kColunaMensagem, &vista));
    // The view is made wide enough for column 4 to be on screen; otherwise its rectangle could
    // fall outside the grabbed viewport.
    vista.resize(1400, 400);
    vista.show();
    const QImage imagem = vista.viewport()->grab().toImage();

    int verificadas = 0;
    for (int r = 0; r < grade.rowCount(); ++r) {
        const std::optional<QColor> esperado =
            corDaMensagem(engine::Variant(grade.index(r, 10).data().toString()));
        // A corner of the first and of a middle cell of the row.
        for (int c : {0, 4}) {
            const QRect celula = vista.visualRect(grade.index(r, c));
            // The pixel is taken 2 px inside the cell's corner to stay clear of the grid lines and
            // the focus frame.
            const QColor pixel = imagem.pixelColor(celula.topLeft() + QPoint(2, 2));
            if (esperado) {
                EXPECT_EQ(pixel, *esperado) << "row " << r << " column " << c;
            } else {
                // Rows with no legend colour only have to avoid both legend colours, since their
                // background depends on the style.
                EXPECT_NE(pixel, console::cores::kErrosGerais);
                EXPECT_NE(pixel, console::cores::kCaixaUtilizada);
            }
            ++verificadas;
        }
    }
    // Two cells are checked per row, so at least 8 checks means at least 4 rows were painted.
    EXPECT_GE(verificadas, 8);
}

}  // namespace
