// line-sim: every peer of one line (conveyor, reader and scale, label printer) played from
// the database's pending pre-labels against a running station; stops by itself.
#include "SimulacaoLinha.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // The label printer draws what it receives: fonts need a GUI application, off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTextStream saida(stdout);
    QTextStream erro(stderr);
    try {
        const auto opcoes = linesim::lerArgumentos(ferramentas::argumentosDoPrograma(argc, argv));
        if (!opcoes) {
            return 0;
        }
        QGuiApplication aplicacao(argc, argv);
        return linesim::simular(*opcoes, saida);
    } catch (const ferramentas::ErroUso& falha) {
        return ferramentas::relatarErroUso(QStringLiteral("line-sim"), falha);
    } catch (const std::exception& falha) {
        erro << "line-sim: " << falha.what() << Qt::endl;
        return 1;
    }
}
