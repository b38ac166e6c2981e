// The weighing record: every stored box and every box refused for its weight or pieces leaves
// one record with its box's rows, and station-db's check finds any record changed, removed or
// added and any box row changed behind its record.
#include "EstacaoExportacao.h"
#include "LoteSeparacaoFixture.h"
#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "engine/PostgresConnection.h"
#include "erpdb/Consulta.h"
#include "labels/OuvinteTcp.h"
#include "labels/U_GeraEtiquetaProducao.h"

#include <sys/stat.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <mutex>

using erpdb::teste::abrirConsulta;
using erpdb::teste::executar;
using erpdb::teste::valor;

namespace {

// Everything the process logs while the object lives.
class LogCapturado {
public:
    // Installs guardar as Qt's message handler and keeps the one it replaced so the destructor can
    // put it back. The lines live in function-local statics shared by every instance.
    LogCapturado() { m_anterior = qInstallMessageHandler(&LogCapturado::guardar); }
    ~LogCapturado() { qInstallMessageHandler(m_anterior); }
    static QString texto() {
        // Takes the same lock as guardar, since Qt can call the handler from another thread while
        // the test reads.
        std::lock_guard trava(mutex());
        return linhas().join(QLatin1Char('\n'));
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& linhas() {
        static QStringList l;
        return l;
    }
    // The message type and context are ignored; only the text is kept.
    static void guardar(QtMsgType, const QMessageLogContext&, const QString& mensagem) {
        std::lock_guard trava(mutex());
        linhas() << mensagem;
    }
    QtMessageHandler m_anterior = nullptr;
};

// What station-db verify-weighings printed and its exit code.
struct Verificacao {
    int codigo = -1;
    // Holds standard output and standard error together, because verificar merges the two
    // channels.
    QString saida;
};

class RegistroPesagemTest : public LoteSeparacaoFixture {
protected:
    // Saves the caller's STATION_WEIGHING_KEY and points it at a file in this test's own temporary
    // folder; the destructor restores the saved value.
    RegistroPesagemTest() : m_chaveAnterior(qgetenv("STATION_WEIGHING_KEY")) {
        qputenv("STATION_WEIGHING_KEY", QFile::encodeName(caminhoChave()));
        // Every test of this fixture starts with utiliza_coleta_lote off for slaughter destination
        // 2.
        executar(
            QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0\n"
                           " WHERE id_destino_abate = 2"));
    }
    ~RegistroPesagemTest() override {
        // Waits up to 60 s for the label jobs the weighings started before the environment is
        // restored; m_pasta and its key are removed after this body, with the members.
        EXPECT_TRUE(labels::PararTrabalhosEtiqueta(std::chrono::seconds(60)));
        qputenv("STATION_WEIGHING_KEY", m_chaveAnterior);
    }

    QString caminhoChave() const { return m_pasta.filePath(QStringLiteral("pesagem.key")); }

    // Three stored boxes and, second, one refused as too light: records 1 to 4.
    void pesarQuatroCaixas() {
        // OuvinteTcp listens on a local port, and the station's printer address is built from that
        // port.
        OuvinteTcp impressora;
        EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
        const auto primeira = qint64(kPrimeiraPreEtiqueta);
        ASSERT_TRUE(estacao.pesar(primeira, 12000)) << estacao.erro().toStdString();
        // The second box, at 1000 g, is refused with ERROR_0008 yet still leaves record 2, so
        // records run 1 to 4 in this call order.
        ASSERT_FALSE(estacao.pesar(primeira + 1, 1000));
        ASSERT_EQ(estacao.erro(), console::ERROR_0008());
        ASSERT_TRUE(estacao.pesar(primeira + 2, 13111)) << estacao.erro().toStdString();
        ASSERT_TRUE(estacao.pesar(primeira + 3, 14222)) << estacao.erro().toStdString();
    }

    // Runs the station-db program named by STATION_DB on the fixture's database with this test's
    // key file; extra options such as --from are appended after the key.
    Verificacao verificar(const QStringList& opcoes = {}) const {
        QProcess processo;
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(QStringLiteral(STATION_DB),
                       QStringList{QStringLiteral("verify-weighings"), banco.local(),
                                   QStringLiteral("--key"), caminhoChave()} +
                           opcoes);
        // A timeout fails the test, but the exit code and output QProcess holds at that point are
        // still returned.
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitCode(), QString::fromUtf8(processo.readAll())};
    }

    // Reads one column of the record with the given sequence, as text; the column name is pasted
    // into the SQL and only the sequence is bound.
    static QString doRegistro(const char* coluna, int sequencia) {
        return valor(QStringLiteral("SELECT %1 FROM orvex_pcp.registro_pesagem\n"
                                    " WHERE sequencia = :s")
                         .arg(QLatin1String(coluna)),
                     {{"s", double(sequencia)}})
            .toText();
    }

    // Removes the record table's guards (its trigger and its unique sequence), as a DBA with
    // the rights to it can.
    void desligarGuarda() {
        // PostgreSQL can switch off the table's user triggers; on SQLite the two triggers are
        // dropped by name. The index names differ by backend. A connection of any other type makes
        // the reference dynamic_cast throw std::bad_cast.
        if (auto* servidor = dynamic_cast<engine::PostgresConnection*>(&banco.conexao())) {
            servidor->executeNative(
                QStringLiteral("ALTER TABLE orvex_pcp.registro_pesagem DISABLE TRIGGER USER;"
                               "DROP INDEX orvex_pcp.ix_registro_pesagem_sequencia;"));
        } else {
            dynamic_cast<engine::SqliteConnection&>(banco.conexao())
                .executeNative(
                    QStringLiteral("DROP TRIGGER orvex_pcp__registro_pesagem_sem_alteracao;"
                                   "DROP TRIGGER orvex_pcp__registro_pesagem_sem_exclusao;"
                                   "DROP INDEX orvex_pcp__ix_registro_pesagem_sequencia;"));
        }
    }

private:
    // Deletes the folder, and the key inside it, when the fixture ends.
    QTemporaryDir m_pasta;
    QByteArray m_chaveAnterior;
};

TEST_F(RegistroPesagemTest, EachWeighingIsRecordedWithItsBoxAndTheChainVerifies) {
    // Capture starts before any weighing, so every line logged during the weighings and the check
    // can be searched for the key at the end.
    const LogCapturado log;
    pesarQuatroCaixas();

    // Each record is left-joined to its stock row, since a refused box has none, and joined to its
    // production event. Field indexes 0 to 13 follow the select list.
    engine::Query registros = abrirConsulta(QStringLiteral(
        "SELECT r.sequencia, r.codigo_resultado, r.numero_caixa, r.id_lote_entrada,\n"
        "       r.peso_bruto, r.tara, r.peso_liquido, r.id_pre_etiqueta, r.leitura,\n"
        "       r.formato_leitura, le.numero_caixa, le.peso, le.tara_total, pa.mensagem_erro\n"
        "  FROM orvex_pcp.registro_pesagem r\n"
        "  LEFT JOIN orvex_pcp.lote_entrada le ON le.id_lote_entrada = r.id_lote_entrada\n"
        "  JOIN orvex_pcp.producao_automatica pa\n"
        "    ON pa.id_producao_automatica = r.id_producao_automatica\n"
        " ORDER BY r.sequencia"));
    struct Esperado {
        const char* resultado;
        double bruto;
        double preEtiqueta;
        bool armazenada;
    };
    // Gross weights are in kilos; the expected event text is rebuilt from grams, e.g. 13.111 →
    // lround(13111.0) = 13111.
    const Esperado esperados[] = {
        {"Gerado Lote Entrada", 12.0, kPrimeiraPreEtiqueta, true},
        {"ERROR_0008", 1.0, kPrimeiraPreEtiqueta + 1, false},
        {"Gerado Lote Entrada", 13.111, kPrimeiraPreEtiqueta + 2, true},
        {"Gerado Lote Entrada", 14.222, kPrimeiraPreEtiqueta + 3, true},
    };
    int sequencia = 0;
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(++sequencia);
        ASSERT_FALSE(registros.Eof());
        EXPECT_EQ(registros.Fields(0).asFloat(), sequencia);
        EXPECT_EQ(registros.Fields(1).asString(), QLatin1String(e.resultado));
        // The event's error message begins with the record's result code, e.g. "ERROR_0008" for
        // the refused box.
        EXPECT_TRUE(registros.Fields(13).asString().startsWith(QLatin1String(e.resultado)));
        EXPECT_DOUBLE_EQ(registros.Fields(4).asFloat(), e.bruto);
        EXPECT_DOUBLE_EQ(registros.Fields(7).asFloat(), e.preEtiqueta);
        EXPECT_EQ(registros.Fields(8).asString(),
                  eventoExportacao(qint64(e.preEtiqueta), int(std::lround(e.bruto * 1000))));
        EXPECT_EQ(registros.Fields(9).asString(), QStringLiteral("T"));
        // A stored box's record repeats its stock row's box number, net weight and tare, and its
        // net weight equals gross minus tare within 1e-9.
        if (e.armazenada) {
            EXPECT_FALSE(registros.Fields(2).asString().isEmpty());
            EXPECT_EQ(registros.Fields(2).asString(), registros.Fields(10).asString());
            EXPECT_DOUBLE_EQ(registros.Fields(6).asFloat(), registros.Fields(11).asFloat());
            EXPECT_DOUBLE_EQ(registros.Fields(5).asFloat(), registros.Fields(12).asFloat());
            EXPECT_NEAR(registros.Fields(4).asFloat() - registros.Fields(5).asFloat(),
                        registros.Fields(6).asFloat(), 1e-9);
        } else {
            EXPECT_TRUE(registros.Fields(2).isNull()) << "a refused box has no box number";
            EXPECT_TRUE(registros.Fields(3).isNull());
            // This refusal comes after the tare, so record 2 still has a net weight, one below 11
            // kg.
            EXPECT_LT(registros.Fields(6).asFloat(), 11.0) << "the net weight refused";
        }
        registros.Next();
    }
    // Exactly four records: no weighing may leave more than one.
    EXPECT_TRUE(registros.Eof());

    const Verificacao verificacao = verificar();
    EXPECT_EQ(verificacao.codigo, 0) << verificacao.saida.toStdString();
    const QString ultimo = doRegistro("hash", 4);
    // The last hash is 64 characters long, and the check's summary line must end on that same
    // value.
    EXPECT_EQ(ultimo.size(), 64);
    EXPECT_TRUE(verificacao.saida.contains(
        QStringLiteral("ESTACAO01: 4 weighing record(s) verified, last hash ") + ultimo))
        << verificacao.saida.toStdString();

    // The key is in no row of the record and in nothing the station or the check wrote.
    QFile arquivo(caminhoChave());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray chave = arquivo.readAll();
    // The key is 32 raw bytes. Its hex form (in either case) and its standard and URL-safe Base64
    // forms are each searched, ignoring case, in every record column, in the captured log and in
    // the check's output.
    ASSERT_EQ(chave.size(), 32);
    // SELECT * makes sure every column of the record is searched, not only those read above.
    engine::Query todas = abrirConsulta(QStringLiteral("SELECT * FROM orvex_pcp.registro_pesagem"));
    QString linhas;
    for (; !todas.Eof(); todas.Next()) {
        for (int c = 0; c < todas.FieldCount(); ++c) {
            linhas += todas.Fields(c).asString() + QLatin1Char('\n');
        }
    }
    for (const QByteArray& forma : {chave.toHex(), chave.toHex().toUpper(), chave.toBase64(),
                                    chave.toBase64(QByteArray::Base64UrlEncoding)}) {
        const QString texto = QString::fromLatin1(forma);
        EXPECT_FALSE(linhas.contains(texto, Qt::CaseInsensitive));
        EXPECT_FALSE(LogCapturado::texto().contains(texto, Qt::CaseInsensitive));
        EXPECT_FALSE(verificacao.saida.contains(texto, Qt::CaseInsensitive));
    }
}

// A box refused before its tare was taken off (its pieces unreadable, out of range) keeps
// the gross weight read and no tare or net weight; the chain still verifies.
TEST_F(RegistroPesagemTest, ABoxRefusedBeforeItsTareKeepsOnlyItsGrossWeight) {
    OuvinteTcp impressora;
    EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    const auto primeira = qint64(kPrimeiraPreEtiqueta);
    const struct {
        QString evento;
        QString erro;
    } casos[] = {
        {evento("100105", "0004100001", "1x", "12000"), console::ERROR_0010()},
        {evento("100105", "0004100002", "99", "12500"), console::ERROR_0012()},
    };
    for (const auto& caso : casos) {
        ASSERT_FALSE(estacao.pesarEvento(caso.evento));
        EXPECT_EQ(estacao.erro(), caso.erro);
    }
    // A good box after the two refusals makes three records, and the chain must verify across the
    // records that have no tare.
    ASSERT_TRUE(estacao.pesar(primeira + 2, 13000)) << estacao.erro().toStdString();

    engine::Query registros = abrirConsulta(
        QStringLiteral("SELECT codigo_resultado, peso_bruto, tara, peso_liquido, leitura\n"
                       "  FROM orvex_pcp.registro_pesagem ORDER BY sequencia"));
    for (const auto& caso : casos) {
        ASSERT_FALSE(registros.Eof());
        // The record stores only the part of the error text before its first ':'.
        EXPECT_EQ(registros.Fields(0).asString(), caso.erro.section(QLatin1Char(':'), 0, 0));
        EXPECT_GT(registros.Fields(1).asFloat(), 11.9);
        EXPECT_TRUE(registros.Fields(2).isNull());
        EXPECT_TRUE(registros.Fields(3).isNull());
        EXPECT_EQ(registros.Fields(4).asString(), caso.evento);
        registros.Next();
    }
    const Verificacao verificacao = verificar();
    EXPECT_EQ(verificacao.codigo, 0) << verificacao.saida.toStdString();
    EXPECT_TRUE(verificacao.saida.contains(QStringLiteral("3 weighing record(s)")))
        << verificacao.saida.toStdString();
}

// The record is written in the box's own transaction: a box whose record cannot be written is
// not stored either, and the line's next box after the fault is recorded as the next in the
// chain.
TEST_F(RegistroPesagemTest, ABoxWhoseRecordCannotBeWrittenIsNotStored) {
    OuvinteTcp impressora;
    EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    const auto primeira = qint64(kPrimeiraPreEtiqueta);
    ASSERT_TRUE(estacao.pesar(primeira, 12000)) << estacao.erro().toStdString();
    // Counts the rows of a table in orvex_pcp; the table name is pasted into the SQL.
    const auto contar = [](const char* tabela) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.%1").arg(QLatin1String(tabela)))
            .toFloat();
    };
    const double estoque = contar("lote_entrada");
    const double eventos = contar("producao_automatica");

    // With the key file group-readable (0640), the second weighing throws engine::Error. None of
    // its stock row, event, record or pending label remains, and its pre-label gets no separation
    // lot.
    ASSERT_EQ(::chmod(QFile::encodeName(caminhoChave()).constData(), 0640), 0);
    EXPECT_THROW(estacao.pesar(primeira + 1, 13000), engine::Error);
    EXPECT_EQ(contar("lote_entrada"), estoque);
    EXPECT_EQ(contar("producao_automatica"), eventos);
    EXPECT_EQ(contar("registro_pesagem"), 1);
    EXPECT_EQ(contar("etiqueta_pendente"), 0);
    EXPECT_TRUE(valor(QStringLiteral("SELECT id_lote_separacao FROM orvex_pcp.pre_etiqueta\n"
                                     " WHERE id_pre_etiqueta = :id"),
                      {{"id", double(primeira + 1)}})
                    .isNull());

    // Back at 0600, the same pre-label weighs fine and becomes record 2, so the failed attempt
    // used up no sequence number.
    ASSERT_EQ(::chmod(QFile::encodeName(caminhoChave()).constData(), 0600), 0);
    ASSERT_TRUE(estacao.pesar(primeira + 1, 13000)) << estacao.erro().toStdString();
    EXPECT_EQ(contar("registro_pesagem"), 2);
    const Verificacao verificacao = verificar();
    EXPECT_EQ(verificacao.codigo, 0) << verificacao.saida.toStdString();
}

// From a moment on, the walk starts at the station's first record at or after it and trusts
// that record's link: a fault before it is not looked at, one after it still is.
TEST_F(RegistroPesagemTest, FromAMomentTheWalkStartsAtItsFirstRecord) {
    OuvinteTcp impressora;
    EstacaoExportacao estacao(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    const auto primeira = qint64(kPrimeiraPreEtiqueta);
    ASSERT_TRUE(estacao.pesar(primeira, 12000)) << estacao.erro().toStdString();
    ASSERT_TRUE(estacao.pesar(primeira + 1, 12500)) << estacao.erro().toStdString();
    // Boxes 3 and 4 are weighed with the clock frozen at today 15:00, the moment later passed to
    // --from.
    congelar(15 * 60);
    ASSERT_TRUE(estacao.pesar(primeira + 2, 13000)) << estacao.erro().toStdString();
    ASSERT_TRUE(estacao.pesar(primeira + 3, 13500)) << estacao.erro().toStdString();
    // The guards are taken off so that record 1 can be deleted. The full walk then fails, while
    // --from 15:00 starts at record 3 and verifies two records.
    desligarGuarda();
    executar(QStringLiteral("DELETE FROM orvex_pcp.registro_pesagem WHERE sequencia = 1"));
    const QString quinzeHoras =
        engine::fromDayCount(hoje + 15 / 24.0).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));

    EXPECT_EQ(verificar().codigo, 1);
    Verificacao desde = verificar({QStringLiteral("--from"), quinzeHoras});
    EXPECT_EQ(desde.codigo, 0) << desde.saida.toStdString();
    EXPECT_TRUE(desde.saida.contains(QStringLiteral("ESTACAO01: 2 weighing record(s) verified")))
        << desde.saida.toStdString();

    // Tampering after the starting record: record 4's tare grows by 0.1, and the check starting at
    // 15:00 must name sequence 4.
    executar(
        QStringLiteral("UPDATE orvex_pcp.registro_pesagem SET tara = tara + 0.1\n"
                       " WHERE sequencia = 4"));
    desde = verificar({QStringLiteral("--from"), quinzeHoras});
    EXPECT_EQ(desde.codigo, 1) << desde.saida.toStdString();
    EXPECT_TRUE(desde.saida.contains(QStringLiteral("sequence 4,"))) << desde.saida.toStdString();
}

// One way of tampering and what the check must say of it.
struct Adulteracao {
    const char* nome;
    // The statement, run with the record table's guard off; :s is the sequence it aims at.
    const char* comando;
    // Bound to :s in comando.
    int sequencia;
    // The check's words, and the sequence and record whose box it must name.
    const char* tipo;
    // 0 means the output is not searched for a sequence; used when the deleted record was the last
    // one.
    int sequenciaNomeada;
    // The sequence of the record whose numero_caixa the output must name.
    int caixaDoRegistro;
};

// Lets gtest print a parameter by its name rather than by its raw bytes.
void PrintTo(const Adulteracao& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class AdulteracaoPesagemTest : public RegistroPesagemTest,
                               public testing::WithParamInterface<Adulteracao> {};

TEST_P(AdulteracaoPesagemTest, IsFoundWithItsBoxNamed) {
    const Adulteracao& caso = GetParam();
    pesarQuatroCaixas();
    ASSERT_EQ(verificar().codigo, 0);
    // The box number is read before tampering, because a delete removes the row it comes from.
    const QString caixa = doRegistro("numero_caixa", caso.caixaDoRegistro);
    ASSERT_FALSE(caixa.isEmpty());

    desligarGuarda();
    executar(QString::fromLatin1(caso.comando), {{"s", double(caso.sequencia)}});

    const Verificacao verificacao = verificar();
    EXPECT_EQ(verificacao.codigo, 1) << verificacao.saida.toStdString();
    // Each case must begin its output with "weighing record" plus its words. For example,
    // RecordDeleted removes record 3, and the check names sequence 4, whose link no longer fits,
    // along with record 3's box.
    EXPECT_TRUE(
        verificacao.saida.startsWith(QStringLiteral("weighing record ") + QLatin1String(caso.tipo)))
        << verificacao.saida.toStdString();
    if (caso.sequenciaNomeada > 0) {
        EXPECT_TRUE(verificacao.saida.contains(
            QStringLiteral("station ESTACAO01, sequence %1,").arg(caso.sequenciaNomeada)))
            << verificacao.saida.toStdString();
    }
    EXPECT_TRUE(verificacao.saida.contains(QStringLiteral("box ") + caixa))
        << verificacao.saida.toStdString();
}

// Record 2 is the refused box; 1, 3 and 4 are stored boxes.
const Adulteracao kAdulteracoes[] = {
    {"RecordWeightChanged",
     "UPDATE orvex_pcp.registro_pesagem SET peso_liquido = peso_liquido - 0.5\n"
     " WHERE sequencia = :s",
     3, "altered", 3, 3},
    {"RecordDeleted", "DELETE FROM orvex_pcp.registro_pesagem WHERE sequencia = :s", 3, "removed",
     4, 3},
    {"LastRecordDeleted", "DELETE FROM orvex_pcp.registro_pesagem WHERE sequencia = :s", 4,
     "removed", 0, 4},
    {"RecordCopiedInWithAnotherBoxsSequence",
     "INSERT INTO orvex_pcp.registro_pesagem\n"
     "SELECT id_registro_pesagem + 100, nome_terminal, sequencia + 1, id_linha_producao,\n"
     "       data_registro, leitura, formato_leitura, peso_bruto, tara, peso_liquido,\n"
     "       id_pre_etiqueta, numero_caixa, id_producao_automatica, id_lote_entrada,\n"
     "       codigo_resultado, hash_anterior, hash\n"
     "  FROM orvex_pcp.registro_pesagem WHERE sequencia = :s",
     3, "inserted", 4, 3},
    {"RecordCopiedInAtTheEnd",
     "INSERT INTO orvex_pcp.registro_pesagem\n"
     "SELECT r.id_registro_pesagem + 100, r.nome_terminal, u.sequencia + 1,\n"
     "       r.id_linha_producao, r.data_registro, r.leitura, r.formato_leitura,\n"
     "       r.peso_bruto, r.tara, r.peso_liquido, r.id_pre_etiqueta, r.numero_caixa,\n"
     "       r.id_producao_automatica, r.id_lote_entrada, r.codigo_resultado, u.hash, r.hash\n"
     "  FROM orvex_pcp.registro_pesagem r\n"
     "  JOIN orvex_pcp.registro_pesagem_ultimo u ON u.nome_terminal = r.nome_terminal\n"
     " WHERE r.sequencia = :s",
     1, "altered or forged", 5, 1},
    {"StockWeightChangedBehindItsRecord",
     "UPDATE orvex_pcp.lote_entrada SET peso = peso + 0.5\n"
     " WHERE id_lote_entrada = (SELECT id_lote_entrada FROM orvex_pcp.registro_pesagem\n"
     "                           WHERE sequencia = :s)",
     3, "contradicted by its box's rows", 3, 3},
};

// Each case is named after its nome, e.g.
// Registro/AdulteracaoPesagemTest.IsFoundWithItsBoxNamed/RecordDeleted.
INSTANTIATE_TEST_SUITE_P(Registro, AdulteracaoPesagemTest, testing::ValuesIn(kAdulteracoes),
                         [](const testing::TestParamInfo<Adulteracao>& caso) {
                             return std::string(caso.param.nome);
                         });

}  // namespace
