/*
 * Builds the operator-facing messages of the device routines as inline functions returning
 * QString. Messages that take arguments are assembled at the call site from those arguments. Line
 * breaks inside a message use '\r' on its own.
 */
#pragma once

#include <QString>
#include <QStringList>

// The operator's texts of the device routines, in one place.
namespace devices::mensagens {

inline QString kTituloAviso() {
    return QStringLiteral("Aviso");
}

inline QString portaIndisponivel(const QString& porta) {
    return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
           QStringLiteral("\" não existe ou está indisponível.");
}

inline QString falhaAberturaSocket(const QString& host, quint16 porta, const QString& erro) {
    // Host and port are joined with a colon, and the error goes on a new line. For example,
    // "balanca", 4001 and "recusado" end in "balanca:4001\rrecusado".
    return QStringLiteral("Não foi possível abrir a porta de comunicação \"") + host +
           QLatin1Char(':') + QString::number(porta) + QLatin1Char('\r') + erro;
}

inline QString configuracaoRecusada(const QString& arquivo, const QStringList& valores) {
    // Each rejected value appears on its own line after the heading.
    return QStringLiteral("Valores fora da faixa em \"") + arquivo +
           QStringLiteral("\", mantidos os anteriores:\r") + valores.join(QLatin1Char('\r'));
}

inline QString pastaTemporariaRecusada(const QString& pasta, const QString& motivo) {
    return QStringLiteral("Pasta temporária \"") + pasta + QStringLiteral("\" não utilizada: ") +
           motivo + QStringLiteral(".\rAs configurações das portas não serão lidas nem gravadas.");
}

inline QString kDispositivoDesconhecido() {
    return QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
}

inline QString kBalancaNaoLocalizada() {
    return QStringLiteral(
        "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
        "Estação de Trabalho!!");
}

}  // namespace devices::mensagens
