#pragma once

#include "EventoCaixa.h"
#include "reading/CicloCaixa.h"
#include "reading/ProducaoCaixa.h"

#include <QString>

// A station of the demo's line 04 running the reading thread's cycle on "Data_Base" (company
// 1, no process selected), its labels on the printer port it is given. It keeps its box
// record from box to box, as the thread does. One thread at a time.
class EstacaoExportacao {
public:
    explicit EstacaoExportacao(const QString& portaImpressora)
        : m_producao(m_ciclo, contexto(portaImpressora)) {}

    // One event of the export order through the checks and the steps after them. A box that
    // fails is recorded with its error row, as the thread records it. Returns true when the
    // box was stored and labelled. Database failures raise (see registrarExcecao).
    bool pesar(qint64 preEtiqueta, int gramas) {
        return pesarEvento(eventoExportacao(preEtiqueta, gramas));
    }

    // As pesar, for the event string `evento` as the line sent it.
    bool pesarEvento(const QString& evento) {
        reading::LimparDadosCaixa(m_caixa);
        m_caixa.FRetorno = evento;
        m_ciclo.VerificarEvento(m_caixa);
        if (m_caixa.vERRO.isEmpty()) {
            m_producao.Concluir(m_caixa);
        }
        if (m_caixa.vERRO.isEmpty()) {
            return true;
        }
        if (m_caixa.idErroGravado == 0) {
            m_ciclo.GravarErroCaixa(m_caixa);
        }
        return false;
    }

    // The coded error of the last box; empty when it was stored and labelled.
    const QString& erro() const { return m_caixa.vERRO; }

    // The thread's exception path for the last box: its row. False when it could not be
    // written.
    bool registrarExcecao(const QString& texto) const {
        return m_ciclo.GravarErroExcecao(m_caixa, texto);
    }

private:
    static reading::ContextoProducao contexto(const QString& porta) {
        reading::ContextoProducao c;
        c.linha = {.codigoEmpresa = 1, .idProcesso = 0};
        c.gravacao.nomeTerminal = kEstacao;
        c.gravacao.portaImpressora = porta;
        return c;
    }

    static inline const QString kEstacao = QStringLiteral("ESTACAO01");
    reading::CicloCaixa m_ciclo{QString(), kEstacao};  // line 04 has no conveyor supplier
    reading::ProducaoCaixa m_producao;
    reading::DadosCaixa m_caixa;
};

// The gross weight of a station's i-th box: 9.000 to 15.666 kg, inside the export product's
// limits once the tare is off; the lots close by weight now and then.
inline int gramasDaCaixa(int i) {
    return 9000 + (i % 7) * 1111;
}
