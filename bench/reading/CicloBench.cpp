// One good box through the production cycle against the same statements replayed straight
// through the engine, in the same run (goal: the cycle at most 1.5x the replay).
//
// The cycle side is what the reading thread does with an event string: the event checks,
// then the order, tare, lot step, stock entry, event row, box number and label (its bytes
// on a file port, the pause after a print off). The replay side runs, box for box, the
// statements the cycle ran - each one's SQL text and bound values as the driver received
// them, recorded from an earlier run of the cycle on a copy of the same database - through
// engine::Query, each text prepared once, inside the same transactions, and writes the
// label's bytes to a file. Both sides start from identical copies of the demo plant, so
// the replay does the same reads and writes (stock row, event row, lot update, pre-label
// update, box number) and ends in the same state, which the benchmark checks.
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/Consulta.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "reading/EstacaoExportacao.h"
#include "reading/EventoCaixa.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int kCaixas = 300;
constexpr qint64 kPrimeiraPreEtiqueta = 4300001;
const QString kBancoReplay = QStringLiteral("Replay");

// One step the driver received: a statement with the values bound to it, or a
// transaction's start or end.
struct Passo {
    enum class Tipo { Instrucao, Inicio, Confirmacao, Desfazimento };
    Tipo tipo = Tipo::Instrucao;
    QString sql;
    bool devolveLinhas = false;
    std::vector<std::pair<QString, engine::Variant>> valores;
};

// What the cycle did for one box: its steps, how many statements it prepared, and the
// bytes its label left on the printer port.
struct CaixaGravada {
    std::vector<Passo> passos;
    int preparos = 0;
    QByteArray etiqueta;
};

// A connection that notes every step it passes on to the real one. The label job runs on
// its own thread, so the notes are guarded.
class ConexaoGravadora : public engine::Connection {
public:
    explicit ConexaoGravadora(engine::Connection& real) : m_real(real) {}

    // The steps noted since the last call.
    CaixaGravada retirar() {
        std::lock_guard trava(m_mutex);
        return std::exchange(m_caixa, {});
    }

    void anotar(Passo passo) {
        std::lock_guard trava(m_mutex);
        m_caixa.passos.push_back(std::move(passo));
    }

    bool isOpen() const override { return m_real.isOpen(); }
    void close() override { m_real.close(); }
    std::unique_ptr<engine::Statement> prepare(const QString& sql) override;
    std::recursive_mutex& mutex() override { return m_real.mutex(); }
    void begin() override {
        anotarTransacao(Passo::Tipo::Inicio);
        m_real.begin();
    }
    void commit() override {
        anotarTransacao(Passo::Tipo::Confirmacao);
        m_real.commit();
    }
    void rollback() override {
        anotarTransacao(Passo::Tipo::Desfazimento);
        m_real.rollback();
    }

private:
    void anotarTransacao(Passo::Tipo tipo) {
        Passo passo;
        passo.tipo = tipo;
        anotar(std::move(passo));
    }

    engine::Connection& m_real;
    std::mutex m_mutex;
    CaixaGravada m_caixa;
};

class InstrucaoGravadora : public engine::Statement {
public:
    InstrucaoGravadora(std::unique_ptr<engine::Statement> real, QString sql,
                       ConexaoGravadora& conexao)
        : m_real(std::move(real)), m_sql(std::move(sql)), m_conexao(conexao) {}

    const QStringList& parameterNames() const override { return m_real->parameterNames(); }
    bool returnsRows() const override { return m_real->returnsRows(); }
    engine::ResultSet execute(
        const std::vector<std::pair<QString, engine::Variant>>& params) override {
        m_conexao.anotar({.tipo = Passo::Tipo::Instrucao,
                          .sql = m_sql,
                          .devolveLinhas = m_real->returnsRows(),
                          .valores = params});
        return m_real->execute(params);
    }

private:
    std::unique_ptr<engine::Statement> m_real;
    QString m_sql;
    ConexaoGravadora& m_conexao;
};

std::unique_ptr<engine::Statement> ConexaoGravadora::prepare(const QString& sql) {
    {
        std::lock_guard trava(m_mutex);
        ++m_caixa.preparos;
    }
    return std::make_unique<InstrucaoGravadora>(m_real.prepare(sql), sql, *this);
}

// Runs recorded boxes through engine::Query on its own database: one query per statement
// text, prepared on its first use, the recorded values bound by name.
class Reprodutor {
public:
    Reprodutor(const QString& banco, engine::Connection& conexao)
        : m_banco(banco), m_conexao(conexao) {}

    void reproduzir(const CaixaGravada& caixa) {
        std::optional<engine::Transaction> transacao;
        for (const Passo& passo : caixa.passos) {
            switch (passo.tipo) {
                case Passo::Tipo::Inicio:
                    transacao.emplace(m_conexao);
                    break;
                case Passo::Tipo::Confirmacao:
                    transacao->commit();
                    transacao.reset();
                    break;
                case Passo::Tipo::Desfazimento:
                    transacao.reset();
                    break;
                case Passo::Tipo::Instrucao:
                    executar(passo);
                    break;
            }
        }
        QFile porta(m_portaImpressora);
        if (!porta.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            porta.write(caixa.etiqueta) != caixa.etiqueta.size()) {
            throw std::runtime_error("replay: label file not written");
        }
    }

    void definirPorta(const QString& caminho) { m_portaImpressora = caminho; }

private:
    void executar(const Passo& passo) {
        auto& consulta = m_consultas[passo.sql];
        if (!consulta) {
            consulta = std::make_unique<engine::Query>(m_banco);
            consulta->setSql(passo.sql);
        }
        for (const auto& [nome, valor] : passo.valores) {
            consulta->ParamByName(nome).setValue(valor);
        }
        if (passo.devolveLinhas) {
            consulta->Open();
            benchmark::DoNotOptimize(consulta->RecordCount());
        } else {
            consulta->ExecSQL();
        }
    }

    QString m_banco;
    engine::Connection& m_conexao;
    QString m_portaImpressora;
    std::map<QString, std::unique_ptr<engine::Query>> m_consultas;
};

// The demo plant with kCaixas pre-labels of the export order, lots without samples and the
// server clock frozen at today 14:30, in three identical files: one to record the cycle
// on, one for the timed cycle, one for the replay.
class Plantas {
public:
    Plantas() {
        {
            auto conexao = erpdb::abrir(caminho(0), QString::fromUtf16(erpdb::usuarioTeste), true);
            erpdb::criarEsquema(*conexao);
            erpdb::criarPlantaDemo(*conexao);
            engine::Database banco(QStringLiteral("Preparo"));
            banco.setHandle(conexao.get());
            const double hoje =
                erpdb::teste::valor(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL"), {},
                                    banco.name())
                    .toDateTime();
            engine::ServerClock::freeze(*conexao, hoje + (14 * 60 + 30) / 1440.0);
            erpdb::teste::executar(
                QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0\n"
                               " WHERE id_destino_abate = 2"),
                {}, banco.name());
            prepararCaixasExportacao(kPrimeiraPreEtiqueta, kCaixas, banco.name());
            banco.setHandle(nullptr);
        }
        for (int copia = 1; copia <= 3; ++copia) {
            if (!QFile::copy(caminho(0), caminho(copia))) {
                throw std::runtime_error("could not copy the demo plant");
            }
        }
    }

    std::unique_ptr<engine::SqliteConnection> abrir(int copia) const {
        return erpdb::abrir(caminho(copia), QString::fromUtf16(erpdb::usuarioTeste));
    }
    QString arquivo(const char* nome) const { return m_pasta.filePath(QLatin1String(nome)); }

private:
    QString caminho(int copia) const {
        return m_pasta.filePath(QStringLiteral("erp%1.db").arg(copia));
    }

    QTemporaryDir m_pasta;
};

QByteArray lerArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// What the boxes left in a database: stock rows, their weight and distinct box numbers,
// event rows, lots and their weight, booked pre-labels and their weight.
QString estado(const QString& banco) {
    const engine::Query consulta = erpdb::teste::abrirConsulta(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM orvex_pcp.lote_entrada) ESTOQUE,\n"
            "       (SELECT SUM(peso) FROM orvex_pcp.lote_entrada) PESO,\n"
            "       (SELECT COUNT(DISTINCT numero_caixa) FROM orvex_pcp.lote_entrada) NUMEROS,\n"
            "       (SELECT COUNT(*) FROM orvex_pcp.producao_automatica) EVENTOS,\n"
            "       (SELECT COUNT(*) FROM orvex_pcp.lote_separacao) LOTES,\n"
            "       (SELECT SUM(peso_produzido) FROM orvex_pcp.lote_separacao) PESO_LOTES,\n"
            "       (SELECT COUNT(id_lote_separacao) FROM orvex_pcp.pre_etiqueta) RESERVADAS,\n"
            "       (SELECT SUM(peso_liquido) FROM orvex_pcp.pre_etiqueta) PESO_RESERVADAS\n"
            "  FROM DUAL"),
        {}, banco);
    QStringList valores;
    for (int i = 0; i < consulta.FieldCount(); ++i) {
        valores << consulta.fieldNames().at(i) + QLatin1Char('=') + consulta.Fields(i).asString();
    }
    return valores.join(QLatin1Char(' '));
}

void falhar(benchmark::State& state, const QString& motivo) {
    state.SkipWithError(motivo.toStdString().c_str());  // the message is copied
}

void BM_CaixaCicloContraMotor(benchmark::State& state) {
    labels::TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    Plantas plantas;
    engine::Database dataBase(host::kBancoDados);

    // The cycle's statements, box for box, from a run on the first copy.
    std::vector<CaixaGravada> gravadas;
    {
        const auto conexao = plantas.abrir(1);
        ConexaoGravadora gravadora(*conexao);
        dataBase.setHandle(&gravadora);
        const QString porta = plantas.arquivo("etiqueta_gravacao.prn");
        EstacaoExportacao estacao(porta);
        for (int i = 0; i < kCaixas; ++i) {
            if (!estacao.pesar(kPrimeiraPreEtiqueta + i, gramasDaCaixa(i))) {
                falhar(state, QStringLiteral("recorded box failed: ") + estacao.erro());
                return;
            }
            CaixaGravada caixa = gravadora.retirar();
            caixa.etiqueta = lerArquivo(porta);
            gravadas.push_back(std::move(caixa));
        }
        labels::PararTrabalhosEtiqueta(std::chrono::seconds(60));
        dataBase.setHandle(nullptr);
    }

    const auto conexaoCiclo = plantas.abrir(2);
    const auto conexaoReplay = plantas.abrir(3);
    dataBase.setHandle(conexaoCiclo.get());
    engine::Database replay(kBancoReplay);
    replay.setHandle(conexaoReplay.get());
    EstacaoExportacao estacao(plantas.arquivo("etiqueta_ciclo.prn"));
    Reprodutor reprodutor(kBancoReplay, *conexaoReplay);
    reprodutor.definirPorta(plantas.arquivo("etiqueta_replay.prn"));

    double segundosCiclo = 0;
    double segundosMotor = 0;
    int i = 0;
    for (auto _ : state) {
        const auto inicio = Relogio::now();
        const bool armazenada = estacao.pesar(kPrimeiraPreEtiqueta + i, gramasDaCaixa(i));
        const auto meio = Relogio::now();
        reprodutor.reproduzir(gravadas.at(std::size_t(i)));
        const auto fim = Relogio::now();
        if (!armazenada) {
            falhar(state, QStringLiteral("box failed: ") + estacao.erro());
            break;
        }
        const double ciclo = std::chrono::duration<double>(meio - inicio).count();
        segundosCiclo += ciclo;
        segundosMotor += std::chrono::duration<double>(fim - meio).count();
        state.SetIterationTime(ciclo);
        ++i;
    }
    labels::PararTrabalhosEtiqueta(std::chrono::seconds(60));

    const QString estadoCiclo = estado(host::kBancoDados);
    const QString estadoReplay = estado(kBancoReplay);
    if (i < kCaixas) {
        // The failed box was reported.
    } else if (estadoCiclo != estadoReplay) {
        falhar(state, QStringLiteral("the replay ended elsewhere: cycle ") + estadoCiclo +
                          QStringLiteral(" / replay ") + estadoReplay);
    } else if (lerArquivo(plantas.arquivo("etiqueta_ciclo.prn")) !=
               lerArquivo(plantas.arquivo("etiqueta_replay.prn"))) {
        falhar(state, QStringLiteral("the last labels differ"));
    } else {
        double passos = 0;
        double preparos = 0;
        for (int k = 0; k < i; ++k) {
            passos += double(gravadas[std::size_t(k)].passos.size());
            preparos += gravadas[std::size_t(k)].preparos;
        }
        state.counters["us_ciclo"] = 1e6 * segundosCiclo / i;
        state.counters["us_motor"] = 1e6 * segundosMotor / i;
        state.counters["razao"] = segundosCiclo / segundosMotor;
        state.counters["passos_caixa"] = passos / i;
        state.counters["preparos_caixa"] = preparos / i;
    }
    dataBase.setHandle(nullptr);
    labels::TGeraEtiquetaTesteira::definirEspera(nullptr);
}
BENCHMARK(BM_CaixaCicloContraMotor)
    ->Iterations(kCaixas)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
