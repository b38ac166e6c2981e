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
    QGuiApplication aplicacao(argc, argv);
    QTextStream saida(stdout);
    QTextStream erro(stderr);
    try {
        return linesim::simular(linesim::lerArgumentos(aplicacao.arguments().mid(1)), saida);
    } catch (const linesim::ErroUso& falha) {
        erro << falha.what() << Qt::endl;
        return 2;
    } catch (const std::exception& falha) {
        erro << "line-sim: " << falha.what() << Qt::endl;
        return 1;
    }
}
