// The device protocol, handed to the line's kind: its event string, its status, its OPC
// tags; and the text helpers of the events.

#include "TThreadLeitura.h"

#include <QTime>

namespace reading {

QString TThreadLeitura::CompletarZerosEsquerda(const QString& texto, int tamanho) {
    return completarZerosEsquerda(texto, tamanho);
}

qint64 TThreadLeitura::MilissegundosDoDia(const QTime& hora) {
    return qint64(hora.hour()) * 3600000 + qint64(hora.minute()) * 60000 +
           qint64(hora.second()) * 1000 + hora.msec();
}

QString TThreadLeitura::gramas(double quilos) {
    return reading::gramas(quilos);
}

void TThreadLeitura::Aguardando() {
    m_esteira->aguardando();
}

void TThreadLeitura::Sincronizar() {
    m_esteira->sincronizar();
}

void TThreadLeitura::esperar(std::chrono::milliseconds tempo) {
    std::unique_lock trava(m_travaEspera);
    m_acordar.wait_for(trava, tempo, [this] { return m_parar.load(); });
}

QString TThreadLeitura::LerEventoEsteira() {
    return m_esteira->lerEvento();
}

void TThreadLeitura::EscreverItemOPC(const QString&, int indice, const QString& valor) {
    m_esteira->escreverItemOpc(indice, valor);
}

}  // namespace reading
