// The scale of a reader line: the station's scale ports, the parser of its readings and the
// port or socket the default scale item names.

#include "EsteiraLeitorBalanca.h"

#include "ConsultasLeitura.h"
#include "devices/PortaSerial.h"
#include "devices/Rotinas.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/RotinasEstacao.h"
#include "status/Contadores.h"

namespace reading {

void EsteiraLeitorBalanca::CriaListaBalanca() {
    // The flag is set before the query, so a load that fails partway is never retried by a later
    // call.
    if (m_listaCriada) {
        return;
    }
    m_listaCriada = true;
    const QString estacao = host::NomeMaquina();
    engine::Query Q_ListaBalanca{host::kBancoDados};
    montarQ_ListaBalanca(Q_ListaBalanca);
    Q_ListaBalanca.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsInteger(m_contexto.codigoEmpresa);
    Q_ListaBalanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(estacao);
    Q_ListaBalanca.Open();
    // Only items whose communication is "S" or "I" get a component (a serial port or a socket
    // client); any other kind is skipped.
    for (; !Q_ListaBalanca.Eof(); Q_ListaBalanca.Next()) {
        // Each entry's own record decides its kind; the thread's record stays the default
        // scale's, which the later steps apply.
        const devices::TParametrizacaoPeriferico item = devices::CarregarParametrizacaoPeriferico(
            m_contexto.codigoEmpresa, estacao,
            Q_ListaBalanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
        const QString porta = Q_ListaBalanca.FieldByName(QStringLiteral("PORTA")).asString();
        if (item.balancaComunicacao == QLatin1String("S")) {
            FListaDeBalanca.emplace_back(porta, new devices::TPortaSerial);
        } else if (item.balancaComunicacao == QLatin1String("I")) {
            FListaDeBalanca.emplace_back(porta, new devices::TSocketCliente);
        }
    }
}
// Names are compared without case, so "com1" finds "COM1". The first match wins, and nullptr means
// the port is not in the list.
QObject* EsteiraLeitorBalanca::PortaBalanca(const QString& porta) const {
    for (const auto& [nome, componente] : FListaDeBalanca) {
        if (nome.compare(porta, Qt::CaseInsensitive) == 0) {
            return componente;
        }
    }
    return nullptr;
}
void EsteiraLeitorBalanca::SetarConfiguracaoLeitor() {
    // The reader's connected state is whatever configuring its port returned.
    status::dispositivoConectado(
        m_contexto.linhaEstado, status::Dispositivo::Leitor,
        devices::ConfigurarPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico));
}
void EsteiraLeitorBalanca::SetarConfiguracaoBalancaGenerica() {
    const devices::TParametrizacaoPeriferico& p = parametroPeriferico;
    // Copies the default item's parsing parameters into the generic scale parser, narrowing each
    // one to 16 bits. A protocoloBalancaPrix of 1 turns on the Prt1 protocol.
    objBalanca.FPosicaoCaracterEstabilizacao = qint16(p.PosicoesInicioEstab);
    objBalanca.FCaracterPesoEstavel = p.CaracterEstab;
    objBalanca.FPosicaoInicioPeso = qint16(p.PosicoesInicioPeso);
    objBalanca.FTamanhoPeso = qint16(p.TamanhoString);
    objBalanca.FCasasDecimaisPeso = qint16(p.NumeroDecimais);
    objBalanca.FUtilizaEstabilizacaoBalanca = qint16(p.UtilizaEstabilizacaoBalanca);
    objBalanca.FQuantidadeVerificacoesPeso = qint16(p.QuantidadeVerificacaoPeso);
    objBalanca.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    objBalanca.FTamanhoBuffer = qint16(p.TamanhoBuffer);
    objBalanca.FCaracterInicioString = p.CaracterInicio;
}
void EsteiraLeitorBalanca::SetarConfiguracaoBalanca() {
    // Only one channel stays in use: the serial branch closes the socket, and the socket branch
    // closes the serial port.
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        devices::FecharComunicacao(ssClientBalanca);
        // The default item's port names the component; without one, the thread's own port.
        if (auto* daLista = qobject_cast<devices::TPortaSerial*>(
                PortaBalanca(parametroPeriferico.PortaComunicacao))) {
            // The thread's own port is released with deleteLater and replaced by the list's
            // component. The packet reader is then pointed at that component.
            ComPortBalanca->deleteLater();
            ComPortBalanca = daLista;
        }
        DataPacketBalanca->setPorta(ComPortBalanca);
        // A code of 0 means no delimiter (an empty text). Any other code becomes a one-character
        // delimiter.
        const auto caractere = [](int codigo) {
            return codigo == 0 ? QString() : QString(QChar(codigo));
        };
        DataPacketBalanca->setInicio(caractere(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setFim(caractere(parametroPeriferico.CaracterFim));
        devices::ConfigurarPortaBalanca(ComPortBalanca, parametroPeriferico);
        devices::DetectarPortaBalanca(parametroPeriferico, *ComPortBalanca);
        status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Balanca,
                                     ComPortBalanca->conectada());
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I") &&
               ssClientBalanca->state() != QAbstractSocket::ConnectedState) {
        // Reached only while the socket is not connected, so repeated calls leave an open
        // connection alone.
        devices::FecharComunicacao(ComPortBalanca);
        devices::ConfigurarPortaBalanca(ssClientBalanca, parametroPeriferico);
        status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Balanca,
                                     devices::VerificarConexaoSocket(ssClientBalanca));
    }
}
}  // namespace reading
