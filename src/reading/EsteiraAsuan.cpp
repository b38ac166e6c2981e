// The Asuan line: the PLC's tags through the OPC library. The PLC raises its identifier tag
// when a box's event stands in the read tags; the station answers on the write tag.

#include "ConsultasLeitura.h"
#include "Esteira.h"

#include "CicloCaixa.h"
#include "console/CanalConsole.h"
#include "console/CatalogoErros.h"
#include "devices/BibliotecaOpc.h"
#include "engine/Errors.h"
#include "host/Ajustes.h"
#include "host/BancoDados.h"
#include "status/Contadores.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace reading {
namespace {

// The line's OPC tags: 0..31 read tags, 98 write tag, 99 identifier.
constexpr int kQtdeTagLeitura = 31;
constexpr int kIndiceTagEscrita = 98;
constexpr int kIndiceTagIdentificador = 99;

constexpr std::chrono::seconds kPausaFalhaOpc{1};
constexpr int32_t kMaximoItensServidor = 100;

class EsteiraAsuan : public Esteira {
public:
    using Esteira::Esteira;

    bool abrir() override;
    void desconectar() override;
    void liberar() override {}
    QString lerEvento() override;
    void aguardando() override { escreverItemOpc(kIndiceTagEscrita, QStringLiteral("1")); }
    void sincronizar() override { escreverItemOpc(kIndiceTagEscrita, QStringLiteral("0")); }
    void fechar() override {}
    void escreverItemOpc(int indice, const QString& valor) override;
    // An Asuan box must carry its pieces; the line's order items never close by quantity.
    bool exigePecas() const override { return true; }
    bool fechaItemPorQuantidade() const override { return false; }

private:
    void ConectarServidorOPC(const QString& servidor);
    void AdicionarItemOPC(const QString& tag, int indice);
    bool lerItemOpc(int indice, QString* valor);
    void falhaLeituraOpc(const QString& erro);
    void plcConectado(bool conectado);

    // The handles are guarded by m_travaOpc: the console's thread connects, writes and
    // disconnects while the worker reads.
    std::unique_ptr<devices::BibliotecaOpc> m_opc;
    mutable std::mutex m_travaOpc;
    QString TagServer, TagIdent, TagRead, TagWrite;
    int32_t myconnectionhandle = -1;
    int32_t mygrouphandle = 0;
    qint16 mynumselecteditems = 0;
    std::map<int, int32_t> m_itensOpc;  // tag index -> item handle
    double mytimestamp = 0;
    int32_t myquality = 0;
    QString m_ultimoEventoOpc;
    bool m_identificadorBaixou = true;  // seen other than "1" since the last accepted box
    bool m_emFalhaOpc = false;          // a run of read failures has been recorded
    // The PLC's state as last reported: the poll reports only a change, not every read.
    std::atomic<bool> m_plcConectado = false;
    // How often the identifier is polled, read once when the line is set up.
    const std::chrono::milliseconds m_intervaloOpc = host::ajustes::intervaloOpc();
};

// A set-up failure does not abandon the start: the thread ends before its first box.
bool EsteiraAsuan::abrir() {
    const ContextoEsteira& c = m_contexto;
    try {
        const QString pasta = c.pastaBibliotecaOpc.isEmpty()
                                  ? QCoreApplication::applicationDirPath()
                                  : c.pastaBibliotecaOpc;
        QString erro;
        m_opc = devices::BibliotecaOpc::carregar(pasta, &erro);
        if (!m_opc) {
            throw engine::Error(erro);
        }
        engine::Query Q_ParametrosPLC{host::kBancoDados};
        montarQ_ParametrosPLC(Q_ParametrosPLC);
        Q_ParametrosPLC.ParamByName(QStringLiteral("codigo_empresa")).setAsInteger(c.codigoEmpresa);
        Q_ParametrosPLC.ParamByName(QStringLiteral("estacao")).setAsString(c.estacao);
        Q_ParametrosPLC.Open();
        // A station without its row names no server: the connection below says so
        // (ERROR_9995), the read itself did not fail.
        if (!Q_ParametrosPLC.Eof()) {
            TagServer = Q_ParametrosPLC.FieldByName(QStringLiteral("PLC_TAG_SERVER")).asString();
            TagIdent =
                Q_ParametrosPLC.FieldByName(QStringLiteral("PLC_TAG_IDENTIFICADOR")).asString();
            TagRead = Q_ParametrosPLC.FieldByName(QStringLiteral("PLC_TAG_READ_ITEM1")).asString();
            TagWrite =
                Q_ParametrosPLC.FieldByName(QStringLiteral("PLC_TAG_WRITE_ITEM1")).asString();
        }
    } catch (const std::exception& erro) {
        c.canal.Monitoragem(QString::fromStdString(erro.what()));
        c.falhaConfiguracao(console::ERROR_9994(), true);
    }
    ConectarServidorOPC(TagServer);
    AdicionarItemOPC(TagWrite, kIndiceTagEscrita);
    AdicionarItemOPC(TagIdent, kIndiceTagIdentificador);
    try {
        for (int i = 0; i <= kQtdeTagLeitura; ++i) {
            AdicionarItemOPC(TagRead + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), i);
        }
    } catch (const std::exception& erro) {
        c.canal.Monitoragem(QString::fromStdString(erro.what()));
        c.falhaConfiguracao(console::ERROR_9993(), true);
    }
    // Connected once the server took every tag: the read tags, the station's and the identifier.
    if (myconnectionhandle != -1 && m_itensOpc.size() == std::size_t(kQtdeTagLeitura + 1) + 2) {
        plcConectado(true);
    }
    return true;
}

void EsteiraAsuan::ConectarServidorOPC(const QString& servidor) {
    std::lock_guard trava(m_travaOpc);
    if (!m_opc) {
        m_contexto.falhaConfiguracao(console::ERROR_9995(), false);
        return;
    }
    int32_t taxa = 0;
    float bandaMorta = 0;
    myconnectionhandle = m_opc->ConnectOPC(QString(), servidor, true);
    mygrouphandle = m_opc->AddOPCGroup(myconnectionhandle, QString(), &taxa, &bandaMorta);
    // The server's own item names, for the monitor only.
    const int32_t itens =
        std::min(m_opc->NumberOfOPCItems(myconnectionhandle), kMaximoItensServidor);
    QStringList nomes;
    for (int32_t k = 0; k < itens; ++k) {
        nomes << m_opc->GetOPCItemName(myconnectionhandle, k);
    }
    if (itens > 0) {
        m_contexto.canal.Monitoragem(QStringLiteral("Itens do servidor OPC: ") +
                                     nomes.join(QStringLiteral(", ")));
    }
    if (myconnectionhandle == -1) {
        advertir(console::ERROR_9995());
        m_contexto.falhaConfiguracao(console::ERROR_9995(), false);
    }
}

void EsteiraAsuan::AdicionarItemOPC(const QString& tag, int indice) {
    std::unique_lock trava(m_travaOpc);
    ++mynumselecteditems;
    const int32_t item = m_opc && myconnectionhandle != -1
                             ? m_opc->AddOPCItem(myconnectionhandle, mygrouphandle, tag)
                             : 0;
    if (item <= 0) {
        trava.unlock();
        m_contexto.falhaConfiguracao(console::ERROR_9996(), true);
        return;
    }
    if ((indice >= 0 && indice <= kQtdeTagLeitura) || indice == kIndiceTagEscrita ||
        indice == kIndiceTagIdentificador) {
        m_itensOpc[indice] = item;
    }
}

bool EsteiraAsuan::lerItemOpc(int indice, QString* valor) {
    std::lock_guard trava(m_travaOpc);
    const auto item = m_itensOpc.find(indice);
    if (!m_opc || myconnectionhandle == -1 || item == m_itensOpc.end()) {
        return false;
    }
    VarianteOpc lido{};
    int64_t horario = 0;
    if (m_opc->ReadOPCItem(myconnectionhandle, mygrouphandle, item->second, &lido, &horario,
                           &myquality) != 0) {
        return false;
    }
    m_opc->ConvertFileTimeToVBDate(&horario, &mytimestamp);
    *valor = devices::textoVariante(lido);
    return true;
}

// One row per run of read failures (each goes to the monitor), and a pause between tries.
void EsteiraAsuan::falhaLeituraOpc(const QString& erro) {
    if (m_contexto.desconectado) {
        return;  // the stop closed the connection under the read
    }
    plcConectado(false);
    m_contexto.canal.Monitoragem(erro);
    if (!m_emFalhaOpc) {
        m_emFalhaOpc = true;
        m_contexto.caixa.vERRO = erro;
    }
    m_contexto.esperar(kPausaFalhaOpc);
}

QString EsteiraAsuan::lerEvento() {
    if (m_contexto.desconectado) {
        m_contexto.esperar(m_intervaloOpc);
        return QString();
    }
    QString identificador;
    if (!lerItemOpc(kIndiceTagIdentificador, &identificador)) {
        falhaLeituraOpc(console::ERROR_9996());
        return QString();
    }
    plcConectado(true);
    if (identificador != QLatin1String("1")) {
        m_emFalhaOpc = false;
        m_identificadorBaixou = true;
        m_contexto.esperar(m_intervaloOpc);
        return QString();
    }
    QString evento;
    for (int i = 0; i <= kQtdeTagLeitura; ++i) {
        QString valor;
        if (!lerItemOpc(i, &valor)) {
            falhaLeituraOpc(console::ERROR_9997());
            return QString();
        }
        if (valor.isEmpty()) {
            continue;
        }
        bool inteiro = false;
        const int caractere = valor.toInt(&inteiro);
        if (!inteiro || caractere < 0 || caractere > 0xFFFF) {
            falhaLeituraOpc(console::ERROR_9997());
            return QString();
        }
        // The PLC pads the tags after the event with code 0: no character, as empty.
        if (caractere != 0) {
            evento += QChar(caractere);
        }
    }
    m_emFalhaOpc = false;
    // A PLC slow to drop its identifier shows the same box again: not a new one.
    if (!m_identificadorBaixou && evento == m_ultimoEventoOpc) {
        m_contexto.esperar(m_intervaloOpc);
        return QString();
    }
    m_identificadorBaixou = false;
    m_ultimoEventoOpc = evento;
    return evento;
}

void EsteiraAsuan::desconectar() {
    std::lock_guard trava(m_travaOpc);
    if (!m_opc || myconnectionhandle == -1) {
        return;
    }
    for (const auto& [indice, item] : m_itensOpc) {
        m_opc->RemoveOPCItem(myconnectionhandle, mygrouphandle, item);
    }
    m_itensOpc.clear();
    m_opc->RemoveOPCGroup(myconnectionhandle, mygrouphandle);
    m_opc->DisconnectOPC(myconnectionhandle);
    mynumselecteditems = 0;
    myconnectionhandle = -1;
    plcConectado(false);
}

void EsteiraAsuan::plcConectado(bool conectado) {
    if (m_plcConectado.exchange(conectado) != conectado) {
        status::dispositivoConectado(m_contexto.linhaEstado, status::Dispositivo::Plc, conectado);
    }
}

void EsteiraAsuan::escreverItemOpc(int indice, const QString& valor) {
    std::lock_guard trava(m_travaOpc);
    const auto item = m_itensOpc.find(indice);
    if (!m_opc || myconnectionhandle == -1 || item == m_itensOpc.end()) {
        return;
    }
    m_opc->WriteOPCItem(myconnectionhandle, mygrouphandle, item->second,
                        devices::varianteTexto(valor), 0);
}

}  // namespace

std::unique_ptr<Esteira> criarEsteiraAsuan(ContextoEsteira contexto) {
    return std::make_unique<EsteiraAsuan>(std::move(contexto));
}

}  // namespace reading
