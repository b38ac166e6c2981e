/*
 * Each call wraps its QMessageBox in a lambda given to naThreadDaAplicacao, which runs it inline
 * on the application's thread or, from any other thread, queues it there and blocks until it
 * returns. Because the caller waits, the lambdas capture its arguments and locals by reference,
 * and pergunta reads its answer back through such a capture.
 */
#include "OperadorQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace dialogs {
namespace {

// Runs a box on the application's thread; from any other thread the caller waits for it.
template <typename Caixa>
void naThreadDaAplicacao(Caixa&& caixa) {
    QCoreApplication* aplicacao = QCoreApplication::instance();
    // A blocking queued call from the application's own thread would wait on itself and deadlock,
    // so that thread runs the box directly.
    if (QThread::currentThread() == aplicacao->thread()) {
        caixa();
    } else {
        QMetaObject::invokeMethod(aplicacao, std::forward<Caixa>(caixa),
                                  Qt::BlockingQueuedConnection);
    }
}

// Informacao, and any value the switch does not list, fall back to Information.
QMessageBox::Icon iconeDaCaixa(host::Operador::Icone icone) {
    switch (icone) {
        case host::Operador::Icone::Advertencia:
            return QMessageBox::Warning;
        case host::Operador::Icone::Erro:
            return QMessageBox::Critical;
        case host::Operador::Icone::Informacao:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

void OperadorQt::mensagem(const QString& titulo, const QString& texto, Icone icone) {
    naThreadDaAplicacao([&] {
        QMessageBox caixa(iconeDaCaixa(icone), titulo, texto, QMessageBox::Ok);
        caixa.exec();
    });
}

// Kept above other windows, in bold Verdana at the given point size with red text; the beep sounds
// before the box opens.
void OperadorQt::mensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) {
    naThreadDaAplicacao([&] {
        QMessageBox caixa(QMessageBox::NoIcon, QStringLiteral("Mensagem"), texto.trimmed(),
                          QMessageBox::Ok);
        caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
        QFont fonte(QStringLiteral("Verdana"), tamanhoFonte, QFont::Bold);
        caixa.setFont(fonte);
        caixa.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        if (tocarSomErro) {
            QApplication::beep();
        }
        caixa.exec();
    });
}

bool OperadorQt::pergunta(const QString& titulo, const QString& texto) {
    bool sim = false;
    naThreadDaAplicacao([&] {
        sim = QMessageBox::question(nullptr, titulo, texto, QMessageBox::Yes | QMessageBox::No) ==
              QMessageBox::Yes;
    });
    return sim;
}

}  // namespace dialogs
