#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <array>

namespace devices {

// The baud rates a port can be set to.
inline constexpr std::array<int, 15> kBaudRatesPorta = {110,   300,   600,    1200,   2400,
                                                        4800,  9600,  14400,  19200,  38400,
                                                        56000, 57600, 115200, 128000, 256000};

// A serial port of the station under its logical name ("COM3"), opened on the device the
// port map gives for that name. Holds its settings while closed, stores them in and loads
// them from an INI file, and hands what it receives to whoever listens (a packet
// splitter), except while a caller reads it directly. Lives on one thread: call it only
// from the thread it belongs to.
class TPortaSerial : public QObject {
    Q_OBJECT
public:
    explicit TPortaSerial(QObject* parent = nullptr);
    ~TPortaSerial() override;

    QString porta() const { return m_porta; }
    void setPorta(const QString& porta) { m_porta = porta; }

    qint32 baudRate() const { return m_baudRate; }
    void setBaudRate(qint32 baudRate) { m_baudRate = baudRate; }
    QSerialPort::DataBits dataBits() const { return m_dataBits; }
    void setDataBits(QSerialPort::DataBits dataBits) { m_dataBits = dataBits; }
    QSerialPort::StopBits stopBits() const { return m_stopBits; }
    void setStopBits(QSerialPort::StopBits stopBits) { m_stopBits = stopBits; }
    QSerialPort::Parity parity() const { return m_parity; }
    void setParity(QSerialPort::Parity parity) { m_parity = parity; }
    QSerialPort::FlowControl flowControl() const { return m_flowControl; }
    void setFlowControl(QSerialPort::FlowControl flowControl) { m_flowControl = flowControl; }

    // Opens the device of the port's name with the port's settings. False when it cannot
    // be opened (ultimoErro() says why).
    bool abrir();
    void fechar();
    bool conectada() const { return m_serial.isOpen(); }
    QString ultimoErro() const { return m_ultimoErro; }
    // Drops what is waiting in both directions.
    void limparBuffers();
    // Waits up to `esperaMs` for data and returns up to `maximo` bytes of what arrived
    // (empty when nothing did). The data read this way is not handed to the listeners.
    QByteArray lerDireto(int maximo, int esperaMs);
    // Sends bytes; false when the port is closed or the write fails.
    bool escrever(const QByteArray& dados);

    // The port's name and settings in an INI file (group "ComPort"). False when the file
    // cannot be written.
    bool gravarConfiguracao(const QString& arquivo) const;
    // Name and settings from such a file; values missing from it leave the current ones. A
    // value out of its range is refused and leaves the current one too; the result names
    // each refused value as group/key=value. Empty when nothing was refused.
    [[nodiscard]] QStringList carregarConfiguracao(const QString& arquivo);

signals:
    // Bytes received while the port is open (on the port's thread).
    void dadosRecebidos(const QByteArray& dados);

private:
    void receber();

    QSerialPort m_serial;
    QString m_porta;
    qint32 m_baudRate = QSerialPort::Baud9600;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::FlowControl m_flowControl = QSerialPort::NoFlowControl;
    QString m_ultimoErro;
    bool m_leituraDireta = false;
};

}  // namespace devices
