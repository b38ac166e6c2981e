#pragma once

#include "devices/PortaSerial.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace devices {

// Cuts what a serial port receives into packets between a start string and a stop
// string (neither included in the packet). With only a start string a packet ends where
// the next one starts; with only a stop string it starts right after the previous one;
// with neither every chunk received is a packet. Bytes are read as Latin-1 text.
class TPacoteDados : public QObject {
    Q_OBJECT
public:
    explicit TPacoteDados(QObject* parent = nullptr);

    // Binds to a port (null unbinds); text not yet cut is dropped.
    void setPorta(TPortaSerial* porta);
    TPortaSerial* porta() const { return m_porta; }
    void setInicio(const QString& inicio);
    void setFim(const QString& fim);
    QString inicio() const { return m_inicio; }
    QString fim() const { return m_fim; }

    // Cuts the text as if the port had received it.
    void receber(const QString& texto);

signals:
    void pacote(const QString& texto);

private:
    bool cortarProximo();

    QPointer<TPortaSerial> m_porta;
    QMetaObject::Connection m_conexao;
    QString m_inicio;
    QString m_fim;
    QString m_buffer;
    bool m_dentroDoPacote = false;  // the start string was seen and its packet is open
};

}  // namespace devices
