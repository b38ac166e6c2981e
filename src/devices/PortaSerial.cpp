/*
 * Wraps a QSerialPort under a logical port name. Settings live in members while the port is closed
 * and are applied only in abrir, which resolves the name through the port map. Incoming bytes flow
 * from readyRead through receber to dadosRecebidos. During lerDireto, m_leituraDireta silences
 * that path so the direct caller gets the bytes. The settings are saved to and loaded from an INI
 * group named after the object, and each loaded number is checked against the accepted lists.
 */
#include "PortaSerial.h"

#include "host/MapaPortas.h"

#include <QSettings>

#include <algorithm>

namespace devices {
namespace {

// The INI file stores each setting as its enumeration's number, and lerValor matches against these
// lists. For example, StopBits=3 loads as OneAndHalfStop, and StopBits=4 is refused.
constexpr std::array kDataBits = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                  QSerialPort::Data8};
constexpr std::array kStopBits = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                  QSerialPort::TwoStop};
constexpr std::array kParidades = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                   QSerialPort::OddParity, QSerialPort::SpaceParity,
                                   QSerialPort::MarkParity};
constexpr std::array kControlesFluxo = {QSerialPort::NoFlowControl, QSerialPort::HardwareControl,
                                        QSerialPort::SoftwareControl};

// Takes the whole number stored under `chave` into `atual` when it is one of `aceitos`. A
// missing key leaves `atual`; any other value leaves it too and is named in `recusados`.
// The number is checked before it becomes a `Valor`, which may be an enumeration.
template <typename Valor, std::size_t N>
void lerValor(const QSettings& ini, const QString& chave, const std::array<Valor, N>& aceitos,
              Valor& atual, QStringList& recusados) {
    if (!ini.contains(chave)) {
        return;
    }
    const QString texto = ini.value(chave).toString();
    bool numero = false;
    // Surrounding spaces are ignored, so " 8 " is accepted. "8.0" fails toInt and is refused. In
    // group "ComPortLeitor", BaudRate=9601 is refused and reported as
    // "ComPortLeitor/BaudRate=9601".
    const int valor = texto.trimmed().toInt(&numero);
    const auto aceito = std::find_if(aceitos.begin(), aceitos.end(),
                                     [valor](Valor candidato) { return int(candidato) == valor; });
    if (!numero || aceito == aceitos.end()) {
        recusados << ini.group() + QLatin1Char('/') + chave + QLatin1Char('=') + texto;
        return;
    }
    atual = *aceito;
}

// The INI section of a port: its object name ("ComPortLeitor"), so that the ports of a
// station keep their own settings in one file.
QString grupo(const QObject& porta) {
    // A port without an object name shares the "ComPort" group.
    return porta.objectName().isEmpty() ? QStringLiteral("ComPort") : porta.objectName();
}

}  // namespace

TPortaSerial::TPortaSerial(QObject* parent) : QObject(parent) {
    connect(&m_serial, &QSerialPort::readyRead, this, &TPortaSerial::receber);
}

TPortaSerial::~TPortaSerial() {
    fechar();
}

bool TPortaSerial::abrir() {
    // The error is cleared first, so ultimoErro describes only this attempt. An already open port
    // returns true without reapplying settings; changed settings take effect only after fechar and
    // abrir.
    m_ultimoErro.clear();
    if (m_serial.isOpen()) {
        return true;
    }
    m_serial.setPortName(host::resolverPorta(m_porta));
    // Linux has no one-and-a-half setting: its UARTs send 1.5 stop bits for the two-stop
    // setting with five data bits.
    const auto stopBits =
        m_stopBits == QSerialPort::OneAndHalfStop ? QSerialPort::TwoStop : m_stopBits;
    // The && chain stops at the first setter that fails. The port is then closed so that a
    // half-configured device is not left open.
    const bool aberta = m_serial.setBaudRate(m_baudRate) && m_serial.setDataBits(m_dataBits) &&
                        m_serial.setStopBits(stopBits) && m_serial.setParity(m_parity) &&
                        m_serial.setFlowControl(m_flowControl) &&
                        m_serial.open(QIODevice::ReadWrite);
    if (!aberta) {
        m_ultimoErro = m_serial.errorString();
        m_serial.close();
    }
    return aberta;
}

void TPortaSerial::fechar() {
    if (m_serial.isOpen()) {
        m_serial.close();
    }
}

void TPortaSerial::limparBuffers() {
    if (m_serial.isOpen()) {
        m_serial.clear(QSerialPort::AllDirections);
    }
}

QByteArray TPortaSerial::lerDireto(int maximo, int esperaMs) {
    if (!m_serial.isOpen()) {
        return {};
    }
    // waitForReadyRead emits readyRead while it waits. Without this flag, receber would readAll
    // the bytes and the read below would return nothing.
    m_leituraDireta = true;
    if (m_serial.bytesAvailable() == 0) {
        m_serial.waitForReadyRead(esperaMs);
    }
    m_leituraDireta = false;
    return m_serial.read(maximo);
}

bool TPortaSerial::escrever(const QByteArray& dados) {
    // True only when every byte was queued and the write finished within 1000 ms.
    return m_serial.isOpen() && m_serial.write(dados) == dados.size() &&
           m_serial.waitForBytesWritten(1000);
}

void TPortaSerial::receber() {
    if (!m_leituraDireta && m_serial.bytesAvailable() > 0) {
        emit dadosRecebidos(m_serial.readAll());
    }
}

bool TPortaSerial::gravarConfiguracao(const QString& arquivo) const {
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(grupo(*this));
    ini.setValue(QStringLiteral("Port"), m_porta);
    ini.setValue(QStringLiteral("BaudRate"), m_baudRate);
    ini.setValue(QStringLiteral("DataBits"), int(m_dataBits));
    ini.setValue(QStringLiteral("StopBits"), int(m_stopBits));
    ini.setValue(QStringLiteral("Parity"), int(m_parity));
    ini.setValue(QStringLiteral("FlowControl"), int(m_flowControl));
    ini.endGroup();
    // sync runs before status is checked, so a failed write to the file shows in the result.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QStringList TPortaSerial::carregarConfiguracao(const QString& arquivo) {
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(grupo(*this));
    // A missing Port key keeps the current name.
    m_porta = ini.value(QStringLiteral("Port"), m_porta).toString();
    QStringList recusados;
    lerValor(ini, QStringLiteral("BaudRate"), kBaudRatesPorta, m_baudRate, recusados);
    lerValor(ini, QStringLiteral("DataBits"), kDataBits, m_dataBits, recusados);
    lerValor(ini, QStringLiteral("StopBits"), kStopBits, m_stopBits, recusados);
    lerValor(ini, QStringLiteral("Parity"), kParidades, m_parity, recusados);
    lerValor(ini, QStringLiteral("FlowControl"), kControlesFluxo, m_flowControl, recusados);
    ini.endGroup();
    return recusados;
}

}  // namespace devices
