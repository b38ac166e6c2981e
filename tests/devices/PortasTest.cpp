/*
 * Tests the devices layer's serial ports, scale sockets, PORT.INI file and station temporary
 * folder. The fixture maps port names to pseudo-terminals or to absent ports, and an operator
 * recorder captures every warning. ConfigurarPortaBalanca and ConfigurarPortaLeitor apply a
 * parameter record to a port or socket object. FecharComunicacao closes the object and stores its
 * settings in PORT.INI, under the object's name, inside PastaTemporaria. A later configuration
 * without a parameter row reads those settings back. Socket tests run against local TCP servers,
 * including a proxy that never answers, to pin down when the connection check returns and what the
 * operator is told.
 */
#include "PortasFixture.h"

#include <QNetworkProxy>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include "support/QtPrinters.h"

using devices::TParametrizacaoPeriferico;
using devices::TParidadePeriferico;
using devices::TPortaSerial;

namespace {

// Every warning the tests expect carries this title.
const QString kAdvertencia = QString::fromUtf8(".:: Advertência ::.");

// A missing port makes both configure calls fail and warn once each, with the same text naming the
// port.
TEST_F(PortasFixture, PortaInexistenteDaOAvisoExato) {
    // ausente makes the map answer for COM7 as if no such device existed.
    m_mapa.ausente(QStringLiteral("COM7"));
    TParametrizacaoPeriferico parametro = parametros(QStringLiteral("COM7"));
    parametro.PortaComunicacaoLeitor = QStringLiteral("COM7");

    TPortaSerial balanca;
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&balanca, parametro));
    TPortaSerial leitor;
    devices::TPacoteDados pacote;
    EXPECT_FALSE(devices::ConfigurarPortaLeitor(&leitor, &pacote, parametro));
    EXPECT_FALSE(balanca.conectada());
    EXPECT_FALSE(leitor.conectada());
    // PortaSerialExiste agrees with the map, so the warnings do not come from some other cause.
    EXPECT_FALSE(devices::PortaSerialExiste(QStringLiteral("COM7")));

    const QString texto = QString::fromUtf8(
        "Porta de Comunicação parametrizada \"COM7\" não existe ou está indisponível.");
    const auto mensagens = m_operador->mensagens();
    ASSERT_EQ(mensagens.size(), 2u);
    for (const auto& mensagem : mensagens) {
        EXPECT_EQ(mensagem.titulo, kAdvertencia);
        EXPECT_EQ(mensagem.texto, texto);
    }
}

// A QObject that is neither a serial port nor a socket is refused with the unknown-device warning.
// The reader accepts a null package in this case.
TEST_F(PortasFixture, ComponenteDesconhecido) {
    QObject outro;
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&outro, parametros(QStringLiteral("COM1"))));
    EXPECT_FALSE(
        devices::ConfigurarPortaLeitor(&outro, nullptr, parametros(QStringLiteral("COM1"))));
    const auto mensagens = m_operador->mensagens();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0].titulo, kAdvertencia);
    // The text joins its two sentences with a carriage return, not a newline. Only the first of
    // the two warnings is checked word for word.
    EXPECT_EQ(
        mensagens[0].texto,
        QString::fromUtf8("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
}

// The speed bits of a line set to a rate of its own (the kernel's BOTHER, which the C
// library's headers do not name).
constexpr speed_t kVelocidadePersonalizada = 0010000;

// The first four fields are what goes into the record; the rest are what the port and the device
// side must show afterwards.
struct CasoSerial {
    int baudRate;
    int dataBits;
    double stopBits;
    TParidadePeriferico paridade;
    // The speed expected from cfgetospeed on the pseudo-terminal's side.
    speed_t velocidade;
    // Data bits and parity are checked on the port object, since the device side does not keep
    // them.
    QSerialPort::DataBits dataBitsPorta;
    bool doisStopBits;
    QSerialPort::Parity paridadePorta;
};

// A pseudo-terminal keeps the speed and the stop bits it is given (the kernel forces eight
// data bits without parity on it), so those two are read back from the device side.
TEST_F(PortasFixture, ConfiguraAPortaDaBalancaPelasTabelas) {
    PseudoTerminal& terminal = m_mapa.terminal(QStringLiteral("COM3"));
    // Stop bits of 2, 0 and 1.5 all come out as two stop bits, and only 1 gives one. The fifth
    // row's B2400 and Data5 are the fourth row's values carried over.
    const CasoSerial casos[] = {
        {19200, 7, 2, TParidadePeriferico::ppPar, B19200, QSerialPort::Data7, true,
         QSerialPort::EvenParity},
        {9600, 8, 1, TParidadePeriferico::ppNenhum, B9600, QSerialPort::Data8, false,
         QSerialPort::NoParity},
        {57600, 6, 0, TParidadePeriferico::ppImpar, B57600, QSerialPort::Data6, true,
         QSerialPort::OddParity},
        {2400, 5, 1.5, TParidadePeriferico::ppMarca, B2400, QSerialPort::Data5, true,
         QSerialPort::MarkParity},
        // Values outside the tables leave the previous baud rate and data bits.
        {12345, 9, 1, TParidadePeriferico::ppEspaco, B2400, QSerialPort::Data5, false,
         QSerialPort::SpaceParity},
        // A rate of the table without a standard Linux speed is set as a custom one.
        {14400, 8, 1, TParidadePeriferico::ppNenhum, kVelocidadePersonalizada, QSerialPort::Data8,
         false, QSerialPort::NoParity},
    };
    // One port object serves every case, so each configure call reconfigures an open port. That
    // reuse is what lets an out-of-table value keep the previous case's setting.
    TPortaSerial porta;
    for (const auto& caso : casos) {
        TParametrizacaoPeriferico parametro = parametros(QStringLiteral("COM3"));
        parametro.BitsSegundos = caso.baudRate;
        parametro.BitsDados = caso.dataBits;
        parametro.BitsParada = caso.stopBits;
        parametro.Paridade = caso.paridade;
        ASSERT_TRUE(devices::ConfigurarPortaBalanca(&porta, parametro))
            << porta.ultimoErro().toStdString();
        EXPECT_TRUE(porta.conectada());
        EXPECT_EQ(porta.porta(), QStringLiteral("COM3"));
        EXPECT_EQ(porta.dataBits(), caso.dataBitsPorta);
        EXPECT_EQ(porta.parity(), caso.paridadePorta);

        // The line mode is read back from the device side after each configuration.
        const termios modo = terminal.modo();
        EXPECT_EQ(cfgetospeed(&modo), caso.velocidade) << caso.baudRate;
        EXPECT_EQ((modo.c_cflag & CSTOPB) != 0, caso.doisStopBits) << caso.stopBits;
    }
    // Values outside the tables are dropped without any warning to the operator.
    EXPECT_TRUE(m_operador->mensagens().empty());
}

// 57600 is accepted for the scale above, yet the reader keeps its earlier 4800. The reader's rate
// table is therefore not the scale's.
TEST_F(PortasFixture, BaudRateForaDaTabelaDoLeitorMantemOAnterior) {
    PseudoTerminal& terminal = m_mapa.terminal(QStringLiteral("COM2"));
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.PortaComunicacaoLeitor = QStringLiteral("COM2");
    parametro.BitsSegundosLeitor = 57600;
    parametro.BitsDadosLeitor = 8;
    parametro.BitsParadaLeitor = 1;

    TPortaSerial leitor;
    // A rate set before configuration is the "previous" value that survives.
    leitor.setBaudRate(4800);
    ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, nullptr, parametro));
    EXPECT_EQ(leitor.baudRate(), 4800);
    const termios modo = terminal.modo();
    EXPECT_EQ(cfgetospeed(&modo), speed_t(B4800));
}

// The object names ComPortBalanca and ComPortLeitor are the groups under which closing stores each
// port's settings in PORT.INI.
TEST_F(PortasFixture, FecharGravaPortIniEOutraEstacaoSemParametrosUsaAConfiguracao) {
    PseudoTerminal& terminalLeitor = m_mapa.terminal(QStringLiteral("COM2"));
    m_mapa.terminal(QStringLiteral("COM4"));

    // A station with parameters opens and closes its ports: their settings are kept.
    {
        TParametrizacaoPeriferico parametro = parametros(QStringLiteral("COM4"));
        parametro.BitsSegundos = 2400;
        parametro.PortaComunicacaoLeitor = QStringLiteral("COM2");
        parametro.BitsSegundosLeitor = 4800;
        parametro.BitsDadosLeitor = 7;
        parametro.BitsParadaLeitor = 2;
        parametro.ParidadeLeitor = TParidadePeriferico::ppPar;
        TPortaSerial balanca;
        balanca.setObjectName(QStringLiteral("ComPortBalanca"));
        TPortaSerial leitor;
        leitor.setObjectName(QStringLiteral("ComPortLeitor"));
        ASSERT_TRUE(devices::ConfigurarPortaBalanca(&balanca, parametro));
        ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, nullptr, parametro));
        devices::FecharComunicacao(&balanca);
        devices::FecharComunicacao(&leitor);
        EXPECT_FALSE(leitor.conectada());
    }
    // PastaTemporaria ends with a separator, so the file name is appended directly.
    const QString arquivo = devices::PastaTemporaria() + QStringLiteral("PORT.INI");
    ASSERT_TRUE(QFile::exists(arquivo));
    // The folder is created under the TMPDIR that the fixture points at its own temporary
    // directory.
    EXPECT_TRUE(arquivo.startsWith(m_temporaria.path() + QStringLiteral("/CALVERA-")));

    // Without a parameter row the scale gets its stored settings but, with no scale port
    // in the record, stays closed; the reader opens under its stored name and settings.
    const TParametrizacaoPeriferico semParametros;
    TPortaSerial balanca;
    balanca.setObjectName(QStringLiteral("ComPortBalanca"));
    // The scale takes COM4 and 2400 from the file but does not open, so the call reports false.
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&balanca, semParametros));
    EXPECT_FALSE(balanca.conectada());
    EXPECT_EQ(balanca.porta(), QStringLiteral("COM4"));
    EXPECT_EQ(balanca.baudRate(), 2400);

    TPortaSerial leitor;
    leitor.setObjectName(QStringLiteral("ComPortLeitor"));
    devices::TPacoteDados pacote;
    // The reader opens COM2 with every stored setting: 4800, two stop bits, seven data bits and
    // even parity.
    ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, &pacote, semParametros));
    EXPECT_TRUE(leitor.conectada());
    EXPECT_EQ(leitor.porta(), QStringLiteral("COM2"));
    const termios modo = terminalLeitor.modo();
    EXPECT_EQ(cfgetospeed(&modo), speed_t(B4800));
    EXPECT_NE(modo.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(leitor.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(leitor.parity(), QSerialPort::EvenParity);
    EXPECT_TRUE(m_operador->mensagens().empty());
}

// A value of PORT.INI out of its range is refused: the port keeps its previous value, takes
// the others of the file, opens, and the operator is told the file and the key.
TEST_F(PortasFixture, PortIniComValorForaDaFaixaERecusado) {
    // The reader's port must exist, since every case still expects the port to open.
    m_mapa.terminal(QStringLiteral("COM2"));
    struct Caso {
        const char* chave;
        const char* valor;
    };
    // The refused values are negative or too large, 12345 (not in the table), non-numeric, data
    // bits outside 5 to 8, and enum codes QSerialPort does not define. Those codes are StopBits 0,
    // Parity 1 and FlowControl 7.
    const Caso casos[] = {
        {"BaudRate", "-5"},     {"BaudRate", "99999999"}, {"BaudRate", "12345"},
        {"BaudRate", "rapido"}, {"DataBits", "3"},        {"DataBits", "9"},
        {"StopBits", "0"},      {"Parity", "1"},          {"FlowControl", "7"},
    };
    const QString arquivo = devices::PastaTemporaria() + QStringLiteral("PORT.INI");
    const TParametrizacaoPeriferico semParametros;
    for (const Caso& caso : casos) {
        const QString chave = QLatin1String(caso.chave);
        // Each case starts from a fresh file, so only its one bad key is in it.
        QFile::remove(arquivo);
        {
            QSettings ini(arquivo, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("ComPortLeitor"));
            ini.setValue(QStringLiteral("Port"), QStringLiteral("COM2"));
            ini.setValue(QStringLiteral("BaudRate"), 4800);
            ini.setValue(QStringLiteral("DataBits"), int(QSerialPort::Data7));
            ini.setValue(QStringLiteral("StopBits"), int(QSerialPort::TwoStop));
            ini.setValue(QStringLiteral("Parity"), int(QSerialPort::EvenParity));
            ini.setValue(QStringLiteral("FlowControl"), int(QSerialPort::SoftwareControl));
            // The bad value overwrites one good key, stored as text so that non-numbers can be
            // tried too.
            ini.setValue(chave, QLatin1String(caso.valor));
        }
        // Clearing the recorder makes the single expected warning belong to this case alone.
        m_operador->limpar();

        TPortaSerial leitor;
        leitor.setObjectName(QStringLiteral("ComPortLeitor"));
        // A fresh port supplies the defaults that a refused key must keep.
        const TPortaSerial novo;
        ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, nullptr, semParametros))
            << caso.chave << leitor.ultimoErro().toStdString();

        const std::string descricao = chave.toStdString() + "=" + caso.valor;
        const auto mensagens = m_operador->mensagens();
        ASSERT_EQ(mensagens.size(), 1u) << descricao;
        EXPECT_EQ(mensagens[0].titulo, kAdvertencia);
        // The warning names the file path, then group/key=value of the refused entry, after a
        // carriage return.
        EXPECT_EQ(mensagens[0].texto,
                  QString::fromUtf8("Valores fora da faixa em \"") + arquivo +
                      QStringLiteral("\", mantidos os anteriores:\rComPortLeitor/") + chave +
                      QLatin1Char('=') + QLatin1String(caso.valor));
        // The refused key keeps the port's previous value, the others come from the file.
        const auto esperado = [&](const char* nome, int doArquivo, int anterior) {
            return chave == QLatin1String(nome) ? anterior : doArquivo;
        };
        EXPECT_EQ(leitor.baudRate(), esperado("BaudRate", 4800, novo.baudRate())) << descricao;
        EXPECT_EQ(int(leitor.dataBits()), esperado("DataBits", 7, novo.dataBits())) << descricao;
        EXPECT_EQ(int(leitor.stopBits()), esperado("StopBits", 2, novo.stopBits())) << descricao;
        EXPECT_EQ(int(leitor.parity()), esperado("Parity", 2, novo.parity())) << descricao;
        EXPECT_EQ(int(leitor.flowControl()), esperado("FlowControl", 2, novo.flowControl()))
            << descricao;
    }

    // The scale reads the same file the same way.
    TPortaSerial balanca;
    // The scale object is given the reader's group name so that it reads the ComPortLeitor group.
    // The file left over is the last case's, holding FlowControl=7.
    balanca.setObjectName(QStringLiteral("ComPortLeitor"));
    m_operador->limpar();
    // The record names no scale port, so the scale stays closed and the call fails even though the
    // file was read and its bad key reported.
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&balanca, semParametros));
    ASSERT_EQ(m_operador->mensagens().size(), 1u);
    EXPECT_TRUE(m_operador->mensagens()[0].texto.endsWith(QStringLiteral("FlowControl=7")));
}

// The station's temporary folder, where PORT.INI lives, is the user's own and private.
TEST_F(PortasFixture, PastaTemporariaDoUsuarioEPrivada) {
    // The folder is named from a fixed prefix and the effective user id, inside the fixture's
    // TMPDIR.
    const QString esperada =
        m_temporaria.filePath(QStringLiteral("CALVERA-") + QString::number(::geteuid()));
    EXPECT_EQ(devices::PastaTemporaria(), esperada + QLatin1Char('/'));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(esperada).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The permission bits, masked with 07777, must be exactly owner read, write and search.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    // An own folder left open to others is made private again.
    ASSERT_EQ(::chmod(QFile::encodeName(esperada).constData(), 0777), 0);
    EXPECT_EQ(devices::PastaTemporaria(), esperada + QLatin1Char('/'));
    ASSERT_EQ(::lstat(QFile::encodeName(esperada).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(m_operador->mensagens().empty());
}

// A folder in its place that is not plainly the user's is not used: a PORT.INI someone else
// planted there is not read, closing a port writes nothing through it, and the operator is
// told why.
TEST_F(PortasFixture, PastaTemporariaQueNaoEDoUsuarioNaoEUsada) {
    m_mapa.terminal(QStringLiteral("COM2"));
    const QString pasta =
        m_temporaria.filePath(QStringLiteral("CALVERA-") + QString::number(::geteuid()));
    const QString alheia = m_temporaria.filePath(QStringLiteral("alheia"));
    // Writes a PORT.INI pointing the reader at COM2 into the foreign folder. sync and status
    // confirm that the file really exists before the case relies on it.
    const auto plantar = [&] {
        QSettings ini(alheia + QStringLiteral("/PORT.INI"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ComPortLeitor/Port"), QStringLiteral("COM2"));
        ini.sync();
        return ini.status() == QSettings::NoError;
    };
    const struct {
        const char* nome;
        std::function<bool()> preparar;
        bool soComoRoot;
    } casos[] = {
        {"a link to another folder",
         [&] { return QDir().mkpath(alheia) && plantar() && QFile::link(alheia, pasta); }, false},
        {"a file",
         [&] {
             QFile arquivo(pasta);
             return arquivo.open(QIODevice::WriteOnly);
         },
         false},
        {"another user's folder",
         [&] {
             return QDir().mkpath(pasta) &&
                    ::chown(QFile::encodeName(pasta).constData(), 65534, 65534) == 0;
         },
         true},
    };
    for (const auto& caso : casos) {
        // The ownership case needs chown to another user, which fails for anyone but root.
        if (caso.soComoRoot && ::geteuid() != 0) {
            continue;  // only root can give a folder away
        }
        ASSERT_TRUE(caso.preparar()) << caso.nome;
        m_operador->limpar();
        // An empty path is how PastaTemporaria reports that no folder can be used.
        EXPECT_TRUE(devices::PastaTemporaria().isEmpty()) << caso.nome;

        TPortaSerial leitor;
        leitor.setObjectName(QStringLiteral("ComPortLeitor"));
        // Configuration fails, and the port name is not COM2, so the planted file was not read
        // through the link.
        EXPECT_FALSE(devices::ConfigurarPortaLeitor(&leitor, nullptr, TParametrizacaoPeriferico()))
            << caso.nome;
        EXPECT_NE(leitor.porta(), QStringLiteral("COM2")) << caso.nome;

        // The planted file is removed first, so an empty folder after the close shows that the
        // close wrote nothing there.
        QFile::remove(alheia + QStringLiteral("/PORT.INI"));
        leitor.setPorta(QStringLiteral("COM2"));
        // The port is opened directly, to give the close something to store.
        ASSERT_TRUE(leitor.abrir()) << caso.nome;
        devices::FecharComunicacao(&leitor);
        EXPECT_EQ(QDir(alheia).entryList(QDir::Files), QStringList())
            << caso.nome << " (PORT.INI after the close)";

        const auto mensagens = m_operador->mensagens();
        ASSERT_FALSE(mensagens.empty()) << caso.nome;
        // Only the prefix is checked; the reason after it varies by case.
        EXPECT_TRUE(mensagens.front().texto.startsWith(QString::fromUtf8("Pasta temporária \"") +
                                                       pasta +
                                                       QString::fromUtf8("\" não utilizada: ")))
            << mensagens.front().texto.toStdString();
        // The path may be a link, a file or a folder, so both removals run before the next case.
        QFile::remove(pasta);
        QDir(pasta).removeRecursively();
        QDir(alheia).removeRecursively();
    }
}

// FecharComunicacao is called from a std::thread other than the one that owns the port.
TEST_F(PortasFixture, FecharDeOutraThreadFechaNaThreadDaPorta) {
    m_mapa.terminal(QStringLiteral("COM2"));
    TPortaSerial porta;
    porta.setObjectName(QStringLiteral("ComPortLeitor"));
    porta.setPorta(QStringLiteral("COM2"));
    ASSERT_TRUE(porta.abrir());

    std::thread leitura([&] { devices::FecharComunicacao(&porta); });
    leitura.join();
    // The test waits with aguardar rather than checking at once, since the close is expected to
    // happen on the port's own thread as events are processed.
    EXPECT_TRUE(aguardar([&] { return !porta.conectada(); }));
    QSettings ini(devices::PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
    // Closing from another thread still stores the port under its group in PORT.INI.
    EXPECT_EQ(ini.value(QStringLiteral("ComPortLeitor/Port")).toString(), QStringLiteral("COM2"));
}

// The reader cuts packets from the start string to the end string, across separate writes.
TEST_F(PortasFixture, PacotesDoLeitorCortadosPeloInicioEFim) {
    PseudoTerminal& terminal = m_mapa.terminal(QStringLiteral("COM1"));
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.PortaComunicacaoLeitor = QStringLiteral("COM1");
    parametro.BitsSegundosLeitor = 9600;
    // STX (0x02) opens a packet and CR LF closes it.
    parametro.StringInicioLeitor = QStringLiteral("\x02");
    parametro.StringFimLeitor = QStringLiteral("\r\n");

    TPortaSerial leitor;
    devices::TPacoteDados pacote;
    QStringList recebidos;
    QObject::connect(&pacote, &devices::TPacoteDados::pacote,
                     [&](const QString& texto) { recebidos << texto; });
    ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, &pacote, parametro));
    EXPECT_EQ(pacote.porta(), &leitor);

    // The "ru" before the start string is noise that must not appear in any packet.
    terminal.enviar(
        "ru\x02"
        "0001");
    // Waiting for the connection here keeps the later sends from racing the open.
    ASSERT_TRUE(aguardar([&] { return leitor.conectada(); }));
    // The first packet's end and the second's start arrive in one write, and the second's CR LF is
    // split across this send and the next.
    terminal.enviar(
        "234567\r\n\x02"
        "0009876543\r");
    terminal.enviar("\n");
    ASSERT_TRUE(aguardar([&] { return recebidos.size() == 2; }))
        << recebidos.join(u'|').toStdString();
    // The start and end strings are stripped, leaving only the digits between them.
    EXPECT_EQ(recebidos, (QStringList{QStringLiteral("0001234567"), QStringLiteral("0009876543")}));

    // What the station writes reaches the device.
    EXPECT_TRUE(leitor.escrever("OK"));
    // The pseudo-terminal's recebido shows what the station wrote to the device.
    EXPECT_EQ(terminal.recebido(), QByteArray("OK"));
}

// LerPortaSerial points the one port object at each named port and returns whatever text is
// waiting.
TEST_F(PortasFixture, LerPortaSerial) {
    PseudoTerminal& balanca = m_mapa.terminal(QStringLiteral("COM5"));
    m_mapa.terminal(QStringLiteral("COM6"));
    m_mapa.ausente(QStringLiteral("COM8"));
    TPortaSerial porta;

    // A port with no data gives an empty string yet stays connected.
    EXPECT_EQ(devices::LerPortaSerial(porta, QStringLiteral("COM6")), QString());
    EXPECT_TRUE(porta.conectada());
    // An absent port also gives an empty string, and leaves the object disconnected.
    EXPECT_EQ(devices::LerPortaSerial(porta, QStringLiteral("COM8")), QString());
    EXPECT_FALSE(porta.conectada());

    balanca.enviar(" 0012345\r\n");
    // The read keeps the trailing CR LF, and the object now points at COM5.
    EXPECT_EQ(devices::LerPortaSerial(porta, QStringLiteral("COM5")),
              QStringLiteral(" 0012345\r\n"));
    EXPECT_TRUE(porta.conectada());
    EXPECT_EQ(porta.porta(), QStringLiteral("COM5"));
}

// Bytes 0x80-0x9F are where Windows-1252 and Latin-1 differ: "€" and "Œ" must not arrive
// as control characters.
TEST_F(PortasFixture, TextoDosDispositivosNaPaginaDeCodigoDaEstacao) {
    // The euro sign, the OE ligature, a space and "AÇÃO" are what the bytes below must decode to.
    const QString esperado = QStringLiteral("\u20AC\u0152 A\u00C7\u00C3O");
    const QByteArray bytes("\x80\x8C A\xC7\xC3O");

    PseudoTerminal& balanca = m_mapa.terminal(QStringLiteral("COM5"));
    TPortaSerial porta;
    balanca.enviar(bytes);
    // The direct read decodes with the station's code page.
    EXPECT_EQ(devices::LerPortaSerial(porta, QStringLiteral("COM5")), esperado);

    PseudoTerminal& terminal = m_mapa.terminal(QStringLiteral("COM1"));
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.PortaComunicacaoLeitor = QStringLiteral("COM1");
    parametro.BitsSegundosLeitor = 9600;
    parametro.StringInicioLeitor = QStringLiteral("\x02");
    parametro.StringFimLeitor = QStringLiteral("\r\n");
    TPortaSerial leitor;
    devices::TPacoteDados pacote;
    QStringList recebidos;
    QObject::connect(&pacote, &devices::TPacoteDados::pacote,
                     [&](const QString& texto) { recebidos << texto; });
    ASSERT_TRUE(devices::ConfigurarPortaLeitor(&leitor, &pacote, parametro));
    ASSERT_TRUE(aguardar([&] { return leitor.conectada(); }));
    // The same bytes framed as a packet take the reader's path and must decode the same way.
    terminal.enviar("\x02" + bytes + "\r\n");
    ASSERT_TRUE(aguardar([&] { return recebidos.size() == 1; }));
    EXPECT_EQ(recebidos.first(), esperado);
}

// For a socket, the configure call reports false even when the peer is listening. Success is
// confirmed afterwards by VerificarConexaoSocket.
TEST_F(PortasFixture, SocketDaBalanca) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.balancaComunicacao = QStringLiteral("I");
    parametro.balancaIP = QStringLiteral("127.0.0.1");
    // The server's port is stored in the record's qint16 field.
    parametro.balancaIpPorta = qint16(servidor.serverPort());

    devices::TSocketCliente socket;
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&socket, parametro));
    EXPECT_TRUE(devices::VerificarConexaoSocket(&socket));
    ASSERT_TRUE(aguardar([&] { return servidor.hasPendingConnections(); }));
    QTcpSocket* lado = servidor.nextPendingConnection();
    lado->write("0012345ST");
    // All nine bytes written by the server side must reach the client socket.
    ASSERT_TRUE(aguardar([&] { return socket.bytesAvailable() == 9; }));

    devices::FecharComunicacao(&socket);
    // FecharComunicacao also accepts a server and stops it listening.
    devices::FecharComunicacao(&servidor);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(servidor.isListening());
    EXPECT_TRUE(m_operador->mensagens().empty());
}

// A port that was just free and is now closed gives a refused connection.
TEST_F(PortasFixture, SocketSemServidorAvisa) {
    quint16 portaLivre = 0;
    {
        QTcpServer servidor;
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
        // Listening on port 0 picks a free port; leaving the block closes the server, so nothing
        // listens there.
        portaLivre = servidor.serverPort();
    }
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.balancaComunicacao = QStringLiteral("I");
    parametro.balancaIP = QStringLiteral("127.0.0.1");
    parametro.balancaIpPorta = qint16(portaLivre);

    devices::TSocketCliente socket;
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&socket, parametro));
    // The check fails and the operator gets exactly one warning naming the address and port.
    EXPECT_FALSE(devices::VerificarConexaoSocket(&socket));
    const auto mensagens = m_operador->mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].titulo, kAdvertencia);
    EXPECT_EQ(mensagens[0].texto,
              QString::fromUtf8("Porta de Comunicação parametrizada \"127.0.0.1:") +
                  QString::number(portaLivre) +
                  QString::fromUtf8("\" não existe ou está indisponível."));
}

// A SOCKS5 proxy that takes connections and never answers: a socket sent through it stays
// connecting for as long as one likes.
class ProxyMudo {
public:
    // Listens on any free local port. Each accepted client is kept alive and never answered.
    ProxyMudo() {
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* cliente = m_servidor.nextPendingConnection()) {
                // Parenting to the server keeps the client open until the server itself is
                // destroyed.
                cliente->setParent(&m_servidor);
            }
        });
    }
    QNetworkProxy proxy() const {
        return {QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), m_servidor.serverPort()};
    }

private:
    QTcpServer m_servidor;
};

// The check of a scale socket ends with the peer's answer, connected or refused: a timer
// armed for the check's bound before the connection starts has not fired when the check
// returns. A peer that never answers is waited for up to the bound and then reported.
TEST_F(PortasFixture, VerificacaoDoSocketAcabaComARespostaDoPar) {
    // The three peers are one that listens, one that refuses because its server is closed, and one
    // mute proxy that never answers.
    enum class Par { Escuta, Recusa, Mudo };
    struct Caso {
        Par par;
        bool conectado;
    };
    const Caso casos[] = {{Par::Escuta, true}, {Par::Recusa, false}, {Par::Mudo, false}};
    for (const Caso& caso : casos) {
        QTcpServer servidor;
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
        const quint16 porta = servidor.serverPort();
        if (caso.par == Par::Recusa) {
            // Closing after taking the port number leaves a port with nothing listening, so the
            // connection is refused.
            servidor.close();
        }
        ProxyMudo proxy;
        TParametrizacaoPeriferico parametro = parametros(QString());
        parametro.balancaComunicacao = QStringLiteral("I");
        parametro.balancaIP = QStringLiteral("127.0.0.1");
        parametro.balancaIpPorta = qint16(porta);
        devices::TSocketCliente socket;
        if (caso.par == Par::Mudo) {
            // Only the mute case routes the socket through the proxy, so it stays connecting.
            socket.setProxy(proxy.proxy());
        }
        m_operador->limpar();

        // Started with the check's own bound just before the connection begins. If the timer is
        // still running when the check returns, the check ended before the bound.
        QTimer limite;
        limite.setSingleShot(true);
        limite.setTimerType(Qt::PreciseTimer);
        limite.start(devices::kLimiteConexaoSocketMs);
        EXPECT_FALSE(devices::ConfigurarPortaBalanca(&socket, parametro));
        EXPECT_EQ(devices::VerificarConexaoSocket(&socket), caso.conectado) << int(caso.par);
        // The mute peer is waited for up to the bound, so the timer may already have fired.
        if (caso.par != Par::Mudo) {
            EXPECT_TRUE(limite.isActive()) << "the check outlasted the peer's answer";
        }

        const auto mensagens = m_operador->mensagens();
        // A connected check warns nothing, and the message checks are skipped.
        if (caso.conectado) {
            EXPECT_TRUE(mensagens.empty());
            continue;
        }
        ASSERT_EQ(mensagens.size(), 1u) << int(caso.par);
        EXPECT_EQ(mensagens[0].texto,
                  QString::fromUtf8("Porta de Comunicação parametrizada \"127.0.0.1:") +
                      QString::number(porta) +
                      QString::fromUtf8("\" não existe ou está indisponível."));
    }
}

// An FTP caching proxy cannot carry this connection, so opening fails at once.
TEST_F(PortasFixture, SocketQueNaoAbreAvisaComOErro) {
    TParametrizacaoPeriferico parametro = parametros(QString());
    parametro.balancaComunicacao = QStringLiteral("I");
    parametro.balancaIP = QStringLiteral("127.0.0.1");
    parametro.balancaIpPorta = 4001;

    // A proxy that cannot carry the connection makes it fail at once.
    devices::TSocketCliente socket;
    // Port 1 of the proxy is never reached, since the proxy type alone fails the open.
    socket.setProxy(QNetworkProxy(QNetworkProxy::FtpCachingProxy, QStringLiteral("127.0.0.1"), 1));
    EXPECT_FALSE(devices::ConfigurarPortaBalanca(&socket, parametro));
    const auto mensagens = m_operador->mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].titulo, kAdvertencia);
    EXPECT_EQ(
        mensagens[0].texto,
        QString::fromUtf8("Não foi possível abrir a porta de comunicação \"127.0.0.1:4001\r") +
            socket.errorString());
    // The socket's error text must not be empty, or the warning would end with nothing after the
    // carriage return.
    EXPECT_FALSE(socket.errorString().isEmpty());
}

}  // namespace
