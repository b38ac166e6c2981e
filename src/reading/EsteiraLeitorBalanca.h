#pragma once

#include "Esteira.h"
#include "PreEtiquetaLinha.h"

#include "devices/ParametrizacaoPeriferico.h"
#include "devices/U_RotinaBalanca.h"

#include <QString>
#include <atomic>
#include <utility>
#include <vector>

class QObject;

namespace devices {
class TPacoteDados;
class TPortaSerial;
class TSocketCliente;
}  // namespace devices

namespace reading {

// The line of a serial reader and a serial or IP scale: the reader's code names the box's
// pre-label, then the scale is read for the line's weighing time-out. Set-up and reading in
// EsteiraLeitorBalanca.cpp, the scale's ports in ConfiguracaoBalanca.cpp.
class EsteiraLeitorBalanca : public Esteira {
public:
    using Esteira::Esteira;

    bool abrir() override;
    void desconectar() override { fechar(); }
    void liberar() override;
    QString lerEvento() override;
    void aguardando() override;
    void sincronizar() override;
    void fechar() override;

private:
    void CriaListaBalanca();
    QObject* PortaBalanca(const QString& porta) const;
    void SetarConfiguracaoLeitor();
    void SetarConfiguracaoBalancaGenerica();
    void SetarConfiguracaoBalanca();
    QString pesar(const QString& codigo);
    // One scale reading parsed during a weighing: the weight in kg as text (empty when no
    // weighing is active or the parser fails).
    QString LeituraGenerica(const QString& leitura);

    PreEtiquetaLinha m_preEtiqueta;
    std::atomic_bool pesagemAtiva{false};
    bool parametrizado = false;
    devices::TParametrizacaoPeriferico parametroPeriferico;
    devices::TBalanca objBalanca;
    double m_pesoLido = 0;

    // Devices, created and deleted on the console's thread.
    devices::TPortaSerial* ComPortLeitor = nullptr;
    devices::TPacoteDados* DataPacketLeitor = nullptr;
    devices::TPortaSerial* ComPortBalanca = nullptr;
    devices::TPacoteDados* DataPacketBalanca = nullptr;
    devices::TSocketCliente* ssClientBalanca = nullptr;
    // One component per distinct scale port of the station, with its port (empty: IP).
    std::vector<std::pair<QString, QObject*>> FListaDeBalanca;
    bool m_listaCriada = false;
};

}  // namespace reading
