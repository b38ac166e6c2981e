/*
 * Checks that refreshing the console after a box updates its grid model by inserting rows when it
 * can and by a full reset when it must. Each test writes box events through EventosCaixa, calls
 * atualizarGradeAposCaixa, and compares the result with a fresh console reloaded for the same line
 * and date. QSignalSpy counters on the grid model record how many resets and row insertions each
 * refresh caused.
 */
#include "ConsoleFixture.h"
#include "EventosCaixa.h"

#include "console/CatalogoErros.h"
#include "console/ModeloGrade.h"

#include <QSignalSpy>
#include <functional>

using console::ModeloConsole;

namespace {

constexpr double kIdAplipack = 1;

// What a grid model shows: the display text of every cell, row by row.
QList<QStringList> textos(const QAbstractItemModel& grade) {
    QList<QStringList> linhas;
    for (int r = 0; r < grade.rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < grade.columnCount(); ++c) {
            linha << grade.index(r, c).data().toString();
        }
        linhas << linha;
    }
    return linhas;
}

// The console after a box refreshes its grid and its grid model, watched for resets and
// inserted rows.
class AtualizacaoGradeTest : public ConsoleFixture {
protected:
    // Opens the console on kLinhaAplipack before any test body runs; the members below are already
    // built by then.
    AtualizacaoGradeTest() { mostrarComLinha(modelo, kLinhaAplipack); }

    // What a console that reloads the same line and date from scratch shows.
    void esperarIgualAoRecarregado(const std::string& passo) {
        // The reference console starts cold, copies the line index and production date, and
        // reloads through the same button. Any drift between the incremental path and a full
        // reload then shows both in the row data and in each displayed cell.
        ModeloConsole recarregado;
        recarregado.FormShow();
        recarregado.escolherLinha(modelo.indiceLinha());
        recarregado.definirDataProducao(modelo.dataProducao());
        recarregado.btnatualizarClick();
        console::ModeloGrade gradeRecarregada(recarregado);
        EXPECT_TRUE(modelo.grade() == recarregado.grade()) << passo;
        EXPECT_EQ(textos(grade), textos(gradeRecarregada)) << passo;
    }

    // Declaration order matters: grade wraps modelo and the spies watch grade, so each member must
    // be built after the one it refers to.
    ModeloConsole modelo;
    console::ModeloGrade grade{modelo};
    QSignalSpy reinicios{&grade, &QAbstractItemModel::modelReset};
    QSignalSpy insercoes{&grade, &QAbstractItemModel::rowsInserted};
    EventosCaixa eventos{kIdAplipack};
};

TEST_F(AtualizacaoGradeTest, NewEventsGoOnTopAsAReloadWouldShowThem) {
    modelo.btnatualizarClick();
    ASSERT_FALSE(modelo.grade().empty());
    // The first full load counts as the one allowed reset; every case below must add its rows by
    // insertion alone.
    ASSERT_EQ(reinicios.count(), 1);

    struct Caso {
        const char* nome;
        std::function<void()> boxes;
        int linhasNovas;
    } casos[] = {
        {"stored box", [&] { eventos.caixaBoa(); }, 1},
        {"error with a pre-label", [&] { eventos.erroComPreEtiqueta(console::ERROR_0008()); }, 1},
        {"error without a pre-label", [&] { eventos.erroSemPreEtiqueta(console::ERROR_0001()); },
         1},
        {"failed label", [&] { eventos.etiquetaFalhou(console::ERROR_9992()); }, 2},
        {"three boxes before one refresh",
         [&] {
             eventos.caixaBoa();
             eventos.erroSemPreEtiqueta(console::ERROR_0001());
             eventos.caixaBoa();
         },
         3},
        {"a refresh with nothing new", [] {}, 0},
    };
    // Cases share one grid, so rows accumulate from case to case. A failed label adds two rows,
    // three boxes add three, and an empty refresh adds none and emits nothing.
    for (const Caso& caso : casos) {
        const int antes = int(modelo.grade().size());
        insercoes.clear();
        caso.boxes();
        modelo.atualizarGradeAposCaixa();
        EXPECT_EQ(int(modelo.grade().size()), antes + caso.linhasNovas) << caso.nome;
        esperarIgualAoRecarregado(caso.nome);
        if (caso.linhasNovas > 0) {
            ASSERT_EQ(insercoes.count(), 1) << caso.nome;
            // rowsInserted carries (parent, first, last). The new rows must arrive in one signal
            // at the top, from 0 to linhasNovas - 1, for example 0..2 for three boxes.
            EXPECT_EQ(insercoes.at(0).at(1).toInt(), 0) << caso.nome;
            EXPECT_EQ(insercoes.at(0).at(2).toInt(), caso.linhasNovas - 1) << caso.nome;
        } else {
            EXPECT_EQ(insercoes.count(), 0) << caso.nome;
        }
    }
    EXPECT_EQ(reinicios.count(), 1) << "no refresh after a box reloaded the whole grid";
}

TEST_F(AtualizacaoGradeTest, AnEventOfAPreLabelAlreadyShownReloads) {
    // A box whose weight was refused shows its pre-label's net weight; passing again, the
    // box updates that pre-label, which changes the older row too.
    const double preEtiqueta = 9100001;
    engine::Query preEtiquetas(host::kBancoDados);
    preEtiquetas.setSql(
        QStringLiteral("INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                       "sequencial_produto, peso_liquido) VALUES (:id, 1, 101, 5)"));
    preEtiquetas.ParamByName(QStringLiteral("id")).setAsFloat(preEtiqueta);
    preEtiquetas.ExecSQL();
    eventos.erro(preEtiqueta, console::ERROR_0008());
    modelo.btnatualizarClick();
    // Column 6 shows the pre-label's net weight with three decimals, so the inserted 5 reads
    // 5,000.
    ASSERT_EQ(grade.index(0, 6).data().toString(), QStringLiteral("5,000"));

    engine::Query pesar(host::kBancoDados);
    pesar.setSql(QStringLiteral(
        "UPDATE orvex_pcp.pre_etiqueta SET peso_liquido = 12.5 WHERE id_pre_etiqueta = :id"));
    pesar.ParamByName(QStringLiteral("id")).setAsFloat(preEtiqueta);
    pesar.ExecSQL();
    eventos.erro(preEtiqueta, console::ERROR_0005());
    modelo.atualizarGradeAposCaixa();

    esperarIgualAoRecarregado("the same pre-label again");
    // The new event took row 0 and pushed the first one to row 1. That older row shows 12,500 only
    // because the refresh reset the whole grid, which the second reset confirms.
    EXPECT_EQ(grade.index(1, 6).data().toString(), QStringLiteral("12,500"));
    EXPECT_EQ(reinicios.count(), 2);
}

TEST_F(AtualizacaoGradeTest, FirstLoadOtherLineOtherDateAndTODASReloadWhole) {
    // Nothing shown yet: the first refresh loads everything.
    modelo.atualizarGradeAposCaixa();
    EXPECT_EQ(reinicios.count(), 1);
    esperarIgualAoRecarregado("first load");

    struct Caso {
        const char* nome;
        std::function<void()> escolher;
    } casos[] = {
        {"another line", [&] { modelo.escolherLinha(int(modelo.linhas().indexOf(kLinhaSerial))); }},
        {"another date", [&] { modelo.definirDataProducao(modelo.dataProducao() - 1); }},
        {"back to today", [&] { modelo.definirDataProducao(modelo.dataProducao() + 1); }},
        {"every line", [&] { modelo.escolherLinha(int(modelo.linhas().indexOf(kTodas))); }},
        {"every line again", [] {}},
    };
    // Each case changes the line or the date, or stays on every line, then adds a box. Every
    // refresh must reset exactly once, including 'every line again', where nothing changed, so
    // viewing all lines always reloads in full.
    for (const Caso& caso : casos) {
        const qsizetype reiniciosAntes = reinicios.count();
        caso.escolher();
        eventos.caixaBoa();
        modelo.atualizarGradeAposCaixa();
        EXPECT_EQ(reinicios.count(), reiniciosAntes + 1) << caso.nome;
        esperarIgualAoRecarregado(caso.nome);
    }
}

}  // namespace
