#pragma once

#include "CanalConsole.h"
#include "RetratoConsole.h"
#include "ThreadLeitura.h"
#include "engine/Query.h"
#include "host/BancoDados.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace console {

// The console's texts, as the operator sees them.
namespace textos {
inline QString kTituloAsuan() {
    return QStringLiteral("Produção Automática - Asuan");
}
inline QString kTituloSerial() {
    return QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial");
}
inline QString kParado() {
    return QStringLiteral("Parado");
}
inline QString kAguardandoInicio() {
    return QStringLiteral("Aguardando iniciar o processo...");
}
inline QString kAguardandoPesagem() {
    return QStringLiteral("Aguardando a pesagem...");
}
inline QString kIniciar() {
    return QStringLiteral("Iniciar");
}
inline QString kParar() {
    return QStringLiteral("Parar");
}
inline QString kFornecedorAsuan() {
    return QStringLiteral("Asuan");
}
inline QString kLinha() {
    return QStringLiteral("Linha de Produção");
}
inline QString kData() {
    return QStringLiteral("Data de Produção");
}
inline QString kEstacao() {
    return QStringLiteral("Estação de Trabalho");
}
inline QString kAtualiza() {
    return QStringLiteral("Atualiza Informações");
}
inline QString kTabelaErros() {
    return QStringLiteral("Tabela de Erros PLC/ERP");
}
inline QString kPreviaEtiqueta() {
    return QStringLiteral("Última etiqueta impressa");
}
inline QString kRegistroPesagem() {
    return QStringLiteral("Registro de pesagem");
}
inline QString kLegendas() {
    return QStringLiteral("Legendas:");
}
inline QString kErrosGerais() {
    return QStringLiteral("Erros gerais");
}
inline QString kCaixaUtilizada() {
    return QStringLiteral("Caixa já utilizada");
}
inline QString kAtalhoF10() {
    return QStringLiteral("F10");
}
inline QString kPararAutomacao() {
    return QStringLiteral("- Parar Automação Asuan");
}
inline QString kMonitorar() {
    return QStringLiteral("Monitorar");
}
inline QString kReiniciaAutomatico() {
    return QStringLiteral("Reiniciar Processo Automaticamente");
}
inline QString kPortaAberta() {
    return QStringLiteral("OPEN");
}
inline QString kPortaFechada() {
    return QStringLiteral("NOT OPEN");
}
// Shown when this installation has no reading thread to start.
inline QString kSemLeitura() {
    return QStringLiteral("A leitura automática da linha não está disponível nesta instalação.");
}
}  // namespace textos

// The console's colours.
namespace cores {
inline constexpr QColor kPainelPronto(0, 128, 0);
inline constexpr QColor kPainelIncompleto(160, 160, 164);
inline constexpr QColor kPainelRodando(204, 0, 0);
inline constexpr QColor kErrosGerais(255, 117, 117);
inline constexpr QColor kCaixaUtilizada(255, 255, 128);
}  // namespace cores

// The colour of a grid row for its recorded message (cxGrid1DBTableView1CustomDrawCell):
// code 5 "Caixa já utilizada", codes 1-4 and 6-9999 "Erros gerais", none otherwise (also
// for a Null message).
std::optional<QColor> corDaMensagem(const engine::Variant& mensagem);

// One grid column: caption and field of MainTable.
struct ColunaGrade {
    QString titulo;
    QString campo;
    bool numero;  // right-aligned header
};
const std::vector<ColunaGrade>& colunasGrade();
// The column of the row's pre-label ("Serial").
inline constexpr int kColunaPreEtiqueta = 1;

// The console's state, apart from its window (TF_ProducaoAutomatizada): its fields, its
// queries, its state table and its transitions. The window only mirrors it and forwards
// the operator's actions. Belongs to the main thread; database errors and errors of a
// reading thread's creation propagate to the caller (the window routes them to the error
// dialog).
class ModeloConsole : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervaloTimerThread = 1500000;  // 25 minutes
    static constexpr int kIndiceTagEscrita = 98;
    // How long closing the console waits for a running reading thread to end.
    static constexpr std::chrono::milliseconds kEsperaFimThread{10000};

    explicit ModeloConsole(QObject* parent = nullptr);
    // Asks every reading thread that is still running to stop and waits for each, at most
    // kEsperaFimThread, so none of them reaches the database after the library frees it;
    // then detaches them and the shared channel, so that none reaches this object.
    ~ModeloConsole() override;

    // ---- the operator's actions
    void FormShow();
    // The line row chosen in the combo box (index into linhas(); -1 = none).
    void escolherLinha(int indice);
    // The production date (a day count; 0 = the date edit is empty).
    void definirDataProducao(double dia);
    void btnInicioClick();
    // F10: presses the start/stop button when its panel is enabled.
    void teclaF10();
    void btnatualizarClick();
    // The reading thread's refresh after each box: when the grid already shows the chosen
    // line and date, only the events newer than the newest row shown are read and put on
    // top, since an event row never changes once written. Otherwise, and whenever that
    // could differ from a reload, the grid reloads as on the refresh button.
    void atualizarGradeAposCaixa();
    void cbMonitorarClick(bool marcado);
    void definirReiniciaThread(bool marcado);
    // The periodic restart: stop, then start with a new thread.
    void TimerThreadTimer();
    // The window is closing: a running thread is asked to terminate, waited for (at most
    // kEsperaFimThread) and forgotten.
    void FormClose();

    void AtualizarBotaoInicio();
    enum class Estado { Parado, Rodando };
    void AlterarEstadoProcesso(Estado estado);
    // The reading thread's termination handler (runs on this object's thread).
    void ExecutarDepoisThread(ThreadLeitura* terminando);

    // ---- what the reading thread hands back (through CanalConsole)
    void adicionarLinhaMonitor(const QString& linha);
    void limparMonitor();
    void definirStatus(const QString& texto);

    // ---- state the window shows
    QString titulo() const { return m_titulo; }
    QString nomeEstacao() const { return m_nomeEstacao; }
    double dataProducao() const { return m_dataProducao; }
    QString status() const { return m_status; }
    QString legendaBotao() const { return m_rodando ? textos::kParar() : textos::kIniciar(); }
    bool rodando() const { return m_rodando; }
    QColor corPainel() const { return m_corPainel; }
    bool painelHabilitado() const { return m_painelHabilitado; }
    bool camposHabilitados() const { return m_camposHabilitados; }
    bool botaoFechar() const { return m_botaoFechar; }
    bool timerAtivo() const { return TimerThread.isActive(); }
    int intervaloTimer() const { return TimerThread.interval(); }
    const QStringList& linhasMonitor() const { return m_monitor; }

    // The combo box's rows: the line descriptions of Q_Empresa in its order.
    QStringList linhas() const { return m_descricoesLinhas; }
    // The id_linha_producao of each combo row; -1 when the id is not in the list.
    double idLinha(int indice) const { return m_idsLinhas.value(indice); }
    int indiceDaLinha(double idLinhaProducao) const {
        return int(m_idsLinhas.indexOf(idLinhaProducao));
    }
    int indiceLinha() const { return m_indiceLinha; }
    // The grid rows: one vector of values per row, in the order of colunasGrade(), then the
    // row's event id (ID_PRODUCAO_AUTOMATICA), which the grid does not show.
    const std::vector<std::vector<engine::Variant>>& grade() const { return m_grade; }
    // The event id (ID_PRODUCAO_AUTOMATICA) of the grid's row `linha`.
    double idEventoDaLinha(int linha) const { return m_grade.at(linha).back().toFloat(); }

    // ---- for the reading thread's construction (main thread)
    // The copy of the chosen line row, the company parameters, the printer port and the
    // selected process that a reading thread takes. Raises engine::Error when the line has no
    // imprime_etiqueta_erro (the start is abandoned).
    RetratoConsole retratar() const;
    // Q_Empresa positioned on the chosen line row.
    const engine::Query& linhaAtual() const { return Q_Empresa; }
    const engine::Query& parametros() const { return Q_Parametros; }
    const engine::Query* parametrosProducao() const;
    const engine::Query& processos() const { return Q_Processo; }
    std::shared_ptr<CanalConsole> canal() const { return m_canal; }
    ThreadLeitura* threadAtual() const { return m_threadAtual; }

signals:
    // Something the window shows has changed.
    void alterado();
    // The grid was reloaded as a whole.
    void gradeAlterada();
    // `quantidade` rows are about to be put on top of the grid; linhasInseridas follows
    // once they are there.
    void inserindoLinhas(int quantidade);
    void linhasInseridas();
    void linhaMonitorAdicionada(const QString& linha);

private:
    void abrirQ_Processo();
    double idLinhaEscolhida() const;
    // MainTable's rows, newest first, and the event id of the first (0 when none).
    struct LinhasLidas {
        std::vector<std::vector<engine::Variant>> linhas;
        double idMaisNovo = 0;
    };
    // Opens MainTable on the chosen line and date for the events above idMinimo.
    LinhasLidas lerMainTable(double idMinimo);
    void lembrarLinhasMostradas(const std::vector<std::vector<engine::Variant>>& linhas);
    void ligarThread(ThreadLeitura* thread);

    engine::Query Q_Empresa{host::kBancoDados};
    engine::Query Q_Parametros{host::kBancoDados};
    std::unique_ptr<engine::Query> Q_ParametrosProducao;
    engine::Query Q_Processo{host::kBancoDados};
    engine::Query MainTable{host::kBancoDados};
    QTimer TimerThread;

    QString m_titulo = textos::kTituloAsuan();
    QString m_nomeEstacao;
    double m_dataProducao = 0;
    QString m_status = textos::kParado();
    QStringList m_descricoesLinhas;
    QList<double> m_idsLinhas;
    int m_indiceLinha = -1;
    bool m_rodando = false;
    QColor m_corPainel = cores::kPainelIncompleto;
    bool m_painelHabilitado = false;
    bool m_camposHabilitados = true;
    bool m_botaoFechar = true;
    bool m_monitorar = false;
    bool m_cbReiniciaThread = false;
    QStringList m_monitor;
    std::vector<std::vector<engine::Variant>> m_grade;
    // What the grid shows: its line and date, its newest event and the pre-labels its rows
    // name (a pre-label's weight shows on its rows without a stock row, and a later box of
    // the same pre-label may change it).
    struct GradeMostrada {
        double idLinha = 0;
        double data = 0;
        double idMaisNovo = 0;
        QSet<QString> preEtiquetas;
    };
    std::optional<GradeMostrada> m_gradeMostrada;

    std::shared_ptr<CanalConsole> m_canal;
    ThreadLeitura* m_threadAtual = nullptr;
    // Every thread whose termination handler still names this console.
    std::vector<ThreadLeitura*> m_threadsLigadas;
};

}  // namespace console
