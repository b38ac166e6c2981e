// Faults on a running line through the whole production cycle: each box ends with its rows
// (stock entry and event row together, or one coded error row), the labels reach the
// printer that is there, and the line goes on once the fault is gone.

#include "console/CatalogoErros.h"
#include "host/PaginaCodigo.h"
#include "labels/OuvinteTcp.h"
#include "reading/AplipackFixture.h"
#include "reading/AsuanFixture.h"
#include "reading/CicloCompletoFixture.h"
#include "reading/LeitorBalancaFixture.h"
#include "reading/Persistencia.h"
#include "reading/TorfresmaFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include <sys/mount.h>

namespace {

using erpdb::teste::valor;
using Linhas = std::vector<std::pair<QString, double>>;

// One stored box: its success row carries a stock entry that exists.
void esperarGuardada(const Linhas& linhas) {
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
    ASSERT_GT(linhas[0].second, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada "
                                   "WHERE id_lote_entrada = :id"),
                    {{"id", linhas[0].second}})
                  .toInteger(),
              1);
}

// The box number of a stored box, which its label carries.
QByteArray numeroCaixa(double idLote) {
    return valor(QStringLiteral("SELECT numero_caixa FROM orvex_pcp.lote_entrada "
                                "WHERE id_lote_entrada = :id"),
                 {{"id", idLote}})
        .toText()
        .toLatin1();
}

qint64 contarEstoque() {
    return valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada")).toInteger();
}

// Stock entries without their event row: none may ever exist.
qint64 contarEstoqueSemEvento() {
    return valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada l WHERE NOT EXISTS "
                                "(SELECT 1 FROM orvex_pcp.producao_automatica p "
                                "WHERE p.id_lote_entrada = l.id_lote_entrada)"))
        .toInteger();
}

QByteArray paraCp1252(const QString& texto) {
    return host::paraPaginaCodigo(texto);
}

using FalhaTorfresma = CicloCompleto<TorfresmaTest>;

TEST_F(FalhaTorfresma, APrinterThatGoesAwayAndComesBackFailsOnlyTheBoxesItMissed) {
    const quint16 portaImpressora = portaLivre();  // nothing listens there yet
    impressoraEm(portaImpressora);
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    const QByteArray semEtiqueta = ok + paraCp1252(QStringLiteral("400: ") + console::ERROR_9992());
    EXPECT_EQ(respostas(esteira, "0001001010002000001R1012%12480g", semEtiqueta.size()),
              semEtiqueta);
    const Linhas primeira = eventos(2000001);
    ASSERT_EQ(primeira.size(), 2u);
    EXPECT_EQ(primeira[1].first, console::ERROR_9992());
    esperarGuardada({primeira[0]});
    EXPECT_EQ(primeira[1].second, primeira[0].second);

    OuvinteTcp impressora(OuvinteTcp::Comportamento::LerTudo, portaImpressora);
    EXPECT_EQ(respostas(esteira, "0001001010002000002R1012%12480g", ok.size()), ok);
    const Linhas segunda = eventos(2000002);
    esperarGuardada(segunda);
    ASSERT_TRUE(impressora.esperar(1));
    esvaziarEventos(300);
    ASSERT_EQ(impressora.recebidos().size(), 1u);
    EXPECT_TRUE(impressora.recebidos().front().contains(numeroCaixa(segunda[0].second)));
}

TEST_F(FalhaTorfresma, AConveyorThatReconnectsHasItsNextBoxesStored) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    {
        QTcpSocket esteira;
        conectar(esteira);
        EXPECT_EQ(respostas(esteira, "0001001010002000001R1012%12480g", ok.size()), ok);
        esteira.abort();  // the cable is pulled
    }
    esvaziarEventos(500);
    QTcpSocket esteira;
    conectar(esteira);
    EXPECT_EQ(respostas(esteira, "0001001010002000002R1012%12480g", ok.size()), ok);

    esperarGuardada(eventos(2000001));
    esperarGuardada(eventos(2000002));
    EXPECT_TRUE(impressora.esperar(2));
}

using FalhaAplipack = CicloCompleto<AplipackTest>;

TEST_F(FalhaAplipack, TheStationReconnectsToAConveyorThatWentAway) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);
    enviar(esteira, "01A000001 100101012 12.48\r\n");
    ASSERT_TRUE(aguardar([] { return !eventos(1000001).empty(); }));
    esteira->abort();
    ASSERT_TRUE(
        aguardar([this] { return producao->status().contains(QStringLiteral("indisponível")); }));

    QTcpSocket* segunda = conectar();
    ASSERT_TRUE(segunda);
    enviar(segunda, "01A000002 100101012 12.48\r\n");
    ASSERT_TRUE(aguardar([] { return !eventos(1000002).empty(); }));

    esperarGuardada(eventos(1000001));
    esperarGuardada(eventos(1000002));
    EXPECT_TRUE(impressora.esperar(2));
    EXPECT_EQ(mensagens(), QStringList(2, reading::kGeradoLoteEntrada()));
}

// "Parar" while the box's label is held by a jammed printer: the box completes as stored
// with a failed label, recorded once.
TEST_F(FalhaAplipack, StoppingDuringABoxRecordsItOnce) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::seconds(1));
    OuvinteTcp impressora(OuvinteTcp::Comportamento::NuncaAtender);
    impressoraEm(impressora.porta());
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);
    enviar(esteira, "01A000001 100101012 12.48\r\n");
    ASSERT_TRUE(aguardar([] { return eventos(1000001).size() == 1; }));

    producao->parar();
    ASSERT_TRUE(aguardar([this] { return thread() == nullptr; }));
    esvaziarEventos(500);

    const Linhas linhas = eventos(1000001);
    ASSERT_EQ(linhas.size(), 2u);
    esperarGuardada({linhas[0]});
    EXPECT_EQ(linhas[1].first, console::ERROR_9992());
    EXPECT_EQ(linhas[1].second, linhas[0].second);
    EXPECT_EQ(mensagens().size(), 2);
}

using FalhaBalanca = CicloCompleto<LeitorBalancaTest>;

TEST_F(FalhaBalanca, ASilentScaleFailsItsBoxAndTheNextBoxWeighsAgain) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    const qint64 estoqueAntes = contarEstoque();
    iniciar(kLinhaSerial);
    ler(kCodigo);  // the scale says nothing for the whole window
    ASSERT_TRUE(aguardar([this] { return !mensagens().isEmpty(); }));
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_0002()});

    ler(kCodigo2);
    pesar(2, {"ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([] { return !eventos(4000002).empty(); }));
    const Linhas segunda = eventos(4000002);
    esperarGuardada(segunda);
    ASSERT_TRUE(impressora.esperar(1));
    esvaziarEventos(300);
    ASSERT_EQ(impressora.recebidos().size(), 1u);
    EXPECT_TRUE(impressora.recebidos().front().contains(numeroCaixa(segunda[0].second)));
    // The silent box has no stock entry: only the weighed one was added.
    EXPECT_EQ(contarEstoque(), estoqueAntes + 1);
}

using FalhaPlc = CicloCompleto<AsuanTest>;

// Product 100102 weighs at least 20 kg. Each run of failed reads of the identifier is one row;
// between and after them the boxes are stored.
TEST_F(FalhaPlc, EachRunOfReadFailuresIsOneRowAndTheLineGoesOn) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(20)));
    const struct {
        double preEtiqueta;
        std::string evento;
    } caixas[] = {{3000001, "0001001020003000001R1012%22480g"},
                  {3000002, "0001001020003000002R1012%22480g"}};
    int falhas = 0;
    for (const auto& caixa : caixas) {
        opc::SimuladorPlc::Falhas leiturasComErro;
        leiturasComErro.leiturasIdentificadorComErro = 3;
        plc.definirFalhas(leiturasComErro);
        ++falhas;
        ASSERT_TRUE(aguardar([&] { return mensagens().count(console::ERROR_9996()) == falhas; }));
        plc.enfileirar(caixa.evento);
        ASSERT_TRUE(aguardar([&] { return !eventos(caixa.preEtiqueta).empty(); }, 60000));
        esperarGuardada(eventos(caixa.preEtiqueta));
    }
    EXPECT_EQ(mensagens(), (QStringList{console::ERROR_9996(), reading::kGeradoLoteEntrada(),
                                        console::ERROR_9996(), reading::kGeradoLoteEntrada()}));
    EXPECT_TRUE(impressora.esperar(2));
}

// The database becomes unusable while a box is stored: no row can be written, so the box
// leaves a monitor line and the line stops; no stock entry is left without its event row; once
// the fault is gone, "Iniciar" again and the next box is stored and labelled (the conveyor's
// same message again would be a repeat, not a box).
class FalhaBanco : public FalhaTorfresma {
protected:
    void pararPelaFalhaEVoltar(const std::function<void()>& causar,
                               const std::function<void()>& desfazer) {
        OuvinteTcp impressora;
        impressoraEm(impressora.porta());
        const qint64 estoqueAntes = contarEstoque();
        iniciar(kLinhaTorfresma);
        QTcpSocket esteira;
        conectar(esteira);

        causar();
        esteira.write("0001001010002000001R1012%12480g");
        esteira.flush();
        const bool parou = aguardar([this] { return thread() == nullptr; }, 120000);
        desfazer();
        ASSERT_TRUE(parou) << mensagens().join(QLatin1Char('|')).toStdString();
        const QStringList monitor = producao->monitor();
        EXPECT_TRUE(std::any_of(monitor.begin(), monitor.end(), [](const QString& linha) {
            return linha.contains(QStringLiteral("ERROR_9999"));
        })) << monitor.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(eventos(2000001).empty());
        EXPECT_EQ(contarEstoque(), estoqueAntes);
        EXPECT_EQ(contarEstoqueSemEvento(), 0);
        EXPECT_TRUE(impressora.recebidos().empty());

        esteira.abort();
        iniciar(kLinhaTorfresma);
        ASSERT_NE(thread(), nullptr);
        QTcpSocket outra;
        conectar(outra);
        const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
        EXPECT_EQ(respostas(outra, "0001001010002000002R1012%12480g", ok.size()), ok);
        const Linhas linhas = eventos(2000002);
        esperarGuardada(linhas);
        EXPECT_EQ(contarEstoque(), estoqueAntes + 1);
        EXPECT_EQ(contarEstoqueSemEvento(), 0);
        ASSERT_TRUE(impressora.esperar(1));
        EXPECT_TRUE(impressora.recebidos().front().contains(numeroCaixa(linhas[0].second)));
    }
};

// Another process holds the write lock past the busy time-out.
TEST_F(FalhaBanco, WriteLockedByAnotherProcess) {
    QProcess trava;
    pararPelaFalhaEVoltar(
        [&] {
            trava.start(QStringLiteral(TRAVA_BANCO), {banco.caminho()});
            ASSERT_TRUE(trava.waitForReadyRead(30000)) << trava.readAllStandardError().constData();
            ASSERT_EQ(trava.readLine().trimmed(), QByteArray("travado"));
        },
        [&] {
            trava.write("\n");
            trava.closeWriteChannel();
            ASSERT_TRUE(trava.waitForFinished(30000));
        });
}

// The file is taken from its path (the station's open handle would still write into it),
// then put back.
TEST_F(FalhaBanco, FileTakenAwayAndPutBack) {
    const QString fora = banco.caminho() + QStringLiteral(".fora");
    pararPelaFalhaEVoltar([&] { ASSERT_TRUE(QFile::rename(banco.caminho(), fora)); },
                          [&] { ASSERT_TRUE(QFile::rename(fora, banco.caminho())); });
}

// A small memory-backed disk of the test's own, where the test's files (the database among them)
// are made: it is mounted before the fixture makes them, and taken away after. Not mounted when
// the test may not mount (it needs root).
class DiscoPequeno {
protected:
    DiscoPequeno()
        : m_tmpdirAntes(qgetenv("TMPDIR")), m_tmpdirDefinido(qEnvironmentVariableIsSet("TMPDIR")) {
        const QByteArray ponto = QFile::encodeName(m_ponto.path());
        m_montado = m_ponto.isValid() &&
                    ::mount("tmpfs", ponto.constData(), "tmpfs", 0, "size=64m,mode=0700") == 0;
        if (m_montado) {
            qputenv("TMPDIR", ponto);
        }
    }
    ~DiscoPequeno() {
        if (m_montado) {
            if (m_tmpdirDefinido) {
                qputenv("TMPDIR", m_tmpdirAntes);
            } else {
                qunsetenv("TMPDIR");
            }
            ::umount2(QFile::encodeName(m_ponto.path()).constData(), MNT_DETACH);
        }
    }

    bool montado() const { return m_montado; }
    // Fills the disk to its last byte.
    void encher() {
        QFile enchimento(enchimentoCaminho());
        ASSERT_TRUE(enchimento.open(QIODevice::WriteOnly));
        const QByteArray bloco(64 * 1024, 'x');
        while (enchimento.write(bloco) == bloco.size() && enchimento.flush()) {
        }
    }
    void esvaziar() { ASSERT_TRUE(QFile::remove(enchimentoCaminho())); }

private:
    QString enchimentoCaminho() const { return m_ponto.filePath(QStringLiteral("enchimento")); }

    QTemporaryDir m_ponto;
    QByteArray m_tmpdirAntes;
    bool m_tmpdirDefinido;
    bool m_montado = false;
};

class FalhaDisco : public DiscoPequeno, public FalhaBanco {};

// The disk under the database fills up during a box, then is freed.
TEST_F(FalhaDisco, DiskFullAndFreedAgain) {
    if (!montado()) {
        GTEST_SKIP() << "a disk of the test's own needs the right to mount (root)";
    }
    pararPelaFalhaEVoltar([&] { encher(); }, [&] { esvaziar(); });
    // The operator reads what happened: a full disk, not a missing sequence, and which row
    // could not be written.
    const QStringList monitor = producao->monitor();
    const QString texto = monitor.join(QLatin1Char('\n'));
    EXPECT_TRUE(
        texto.contains(console::ERROR_9999() + QStringLiteral(": database or disk is full")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("não existe"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Linha de exceção não gravada em ORVEX_PCP.PRODUCAO_AUTOMATICA "
                       "(pré-etiqueta 0002000001): database or disk is full")))
        << texto.toStdString();
}

}  // namespace
