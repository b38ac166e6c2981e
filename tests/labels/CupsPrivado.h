#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A private CUPS daemon for one test: its configuration, spool and socket in a temporary
// folder, optionally with a raw queue "etiquetas" set as the default destination, whose
// device forwards each job byte for byte to a loopback port (as a network label printer
// hangs off CUPS). usar() points this process's CUPS clients at it. The daemon never
// outlives the process that started it.
class CupsPrivado {
public:
    // Empty when cupsd is installed; otherwise why the CUPS tests must be skipped.
    static QString motivoParaPular();

    // Starts the daemon; raises std::runtime_error (with the daemon's log) when it fails.
    // portaImpressora 0 = no queue at all.
    explicit CupsPrivado(quint16 portaImpressora);
    ~CupsPrivado();
    CupsPrivado(const CupsPrivado&) = delete;
    CupsPrivado& operator=(const CupsPrivado&) = delete;

    QString servidor() const;
    // The daemon's process id.
    qint64 pid() const;
    void usar() const;

private:
    void executarLpadmin(const QStringList& argumentos) const;
    QString log() const;

    QTemporaryDir m_pasta;
    std::unique_ptr<QProcess> m_cupsd;
};
