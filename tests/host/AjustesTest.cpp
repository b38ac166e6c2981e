#include "host/Ajustes.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace host::ajustes;

// Gives the millisecond count as plain text, so 800 ms becomes "800".
QString ms(std::chrono::milliseconds valor) {
    return QString::number(valor.count());
}

// Each setting's value as a text, as the station reads it now.
const std::map<QByteArray, std::function<QString()>>& leitores() {
    // Built once, keyed by each setting's name. Each reader calls the setting's accessor at call
    // time, so it sees the environment as it is during the current case. The code page is
    // converted through Latin-1 and the locale through its name.
    static const std::map<QByteArray, std::function<QString()>> todos{
        {kPastaMapaPortas.nome, [] { return pastaMapaPortas(); }},
        {kArquivoSenhaPapel.nome, [] { return arquivoSenhaPapel(); }},
        {kPaginaCodigo.nome, [] { return QString::fromLatin1(paginaCodigo()); }},
        {kArquivoSomErro.nome, [] { return arquivoSomErro(); }},
        {kTocadorSom.nome, [] { return tocadorSom(); }},
        {kEnderecoTestePorta.nome, [] { return enderecoTestePorta(); }},
        {kIntervaloOpc.nome, [] { return ms(intervaloOpc()); }},
        {kPausaEtiqueta.nome, [] { return ms(pausaEtiqueta()); }},
        {kReconexaoEsteira.nome, [] { return ms(reconexaoEsteira()); }},
        {kMaximoClientesEsteira.nome, [] { return QString::number(maximoClientesEsteira()); }},
        {kLocalNumeros.nome, [] { return localNumeros().name(); }},
        {kEnderecoEstado.nome, [] { return enderecoEstado(); }},
        {kChavePesagem.nome, [] { return arquivoChavePesagem(); }},
    };
    return todos;
}

// Sets (or, with no value, unsets) a setting for the life of the object.
class AjusteDefinido {
public:
    // The destructor always unsets the variable rather than restoring it, so a value set before
    // this object existed is gone after it.
    AjusteDefinido(const QByteArray& nome, const std::optional<QByteArray>& valor) : m_nome(nome) {
        if (valor) {
            qputenv(m_nome.constData(), *valor);
        } else {
            qunsetenv(m_nome.constData());
        }
    }
    ~AjusteDefinido() { qunsetenv(m_nome.constData()); }
    // Copying is forbidden so that only one object unsets the variable.
    AjusteDefinido(const AjusteDefinido&) = delete;
    AjusteDefinido& operator=(const AjusteDefinido&) = delete;

private:
    QByteArray m_nome;
};

// The cases show the rules for each kind of setting. Numbers are trimmed (" 40 " gives 40).
// Negative, fractional, non-numeric and overflowing values fall back to the default. Zero is
// accepted for the label pause and conveyor reconnect but falls back for the OPC poll and the
// client limit. An empty value counts as unset. Unknown code pages and locales fall back to the
// default.
TEST(Ajustes, EachSettingByTheRuleOfItsKind) {
    struct Caso {
        QByteArray nome;
        std::optional<QByteArray> valor;
        QString esperado;
    };
    // The locale's default is the system's locale, so its expected text is taken at run time.
    const QString sistema = QLocale::system().name();
    const Caso casos[] = {
        {"STATION_PORT_MAP", std::nullopt, {}},
        {"STATION_PORT_MAP", "/srv/portas", QStringLiteral("/srv/portas")},
        {"STATION_ROLE_PASSWORD_FILE", std::nullopt, {}},
        {"STATION_ROLE_PASSWORD_FILE", "/srv/senha", QStringLiteral("/srv/senha")},
        {"STATION_CODE_PAGE", std::nullopt, QStringLiteral("windows-1252")},
        {"STATION_CODE_PAGE", " ISO-8859-1 ", QStringLiteral("ISO-8859-1")},
        {"STATION_CODE_PAGE", "pagina-inventada", QStringLiteral("windows-1252")},
        {"STATION_ERROR_SOUND", std::nullopt, QStringLiteral("c:\\work\\Erro.wav")},
        {"STATION_ERROR_SOUND", "/srv/erro.wav", QStringLiteral("/srv/erro.wav")},
        {"STATION_SOUND_PLAYER", std::nullopt, QStringLiteral("aplay")},
        {"STATION_SOUND_PLAYER", "paplay", QStringLiteral("paplay")},
        {"STATION_PORT_TEST_ADDRESS", std::nullopt, QStringLiteral("127.0.0.1")},
        {"STATION_PORT_TEST_ADDRESS", "10.0.0.7", QStringLiteral("10.0.0.7")},
        {"STATION_OPC_POLL_MS", std::nullopt, QStringLiteral("20")},
        {"STATION_OPC_POLL_MS", "5", QStringLiteral("5")},
        {"STATION_OPC_POLL_MS", "0", QStringLiteral("20")},
        {"STATION_OPC_POLL_MS", "rapido", QStringLiteral("20")},
        {"STATION_LABEL_PAUSE_MS", std::nullopt, QStringLiteral("800")},
        {"STATION_LABEL_PAUSE_MS", "", QStringLiteral("800")},
        {"STATION_LABEL_PAUSE_MS", "0", QStringLiteral("0")},
        {"STATION_LABEL_PAUSE_MS", "250", QStringLiteral("250")},
        {"STATION_LABEL_PAUSE_MS", " 40 ", QStringLiteral("40")},
        {"STATION_LABEL_PAUSE_MS", "-5", QStringLiteral("800")},
        {"STATION_LABEL_PAUSE_MS", "abc", QStringLiteral("800")},
        {"STATION_LABEL_PAUSE_MS", "1.5", QStringLiteral("800")},
        {"STATION_LABEL_PAUSE_MS", "99999999999", QStringLiteral("800")},
        {"STATION_CONVEYOR_RECONNECT_MS", std::nullopt, QStringLiteral("5000")},
        {"STATION_CONVEYOR_RECONNECT_MS", "200", QStringLiteral("200")},
        {"STATION_CONVEYOR_RECONNECT_MS", "0", QStringLiteral("0")},
        {"STATION_CONVEYOR_RECONNECT_MS", "-1", QStringLiteral("5000")},
        {"STATION_CONVEYOR_MAX_CLIENTS", std::nullopt, QStringLiteral("4")},
        {"STATION_CONVEYOR_MAX_CLIENTS", "3", QStringLiteral("3")},
        {"STATION_CONVEYOR_MAX_CLIENTS", "0", QStringLiteral("4")},
        {"STATION_CONVEYOR_MAX_CLIENTS", "dois", QStringLiteral("4")},
        {"STATION_NUMBER_LOCALE", std::nullopt, sistema},
        {"STATION_NUMBER_LOCALE", "pt_BR", QStringLiteral("pt_BR")},
        {"STATION_NUMBER_LOCALE", "C", QStringLiteral("C")},
        {"STATION_NUMBER_LOCALE", "xx_inventado", sistema},
        {"STATION_STATUS_ADDRESS", std::nullopt, QString()},
        {"STATION_STATUS_ADDRESS", "127.0.0.1:9464", QStringLiteral("127.0.0.1:9464")},
        {"STATION_WEIGHING_KEY", "/srv/estacao/pesagem.key",
         QStringLiteral("/srv/estacao/pesagem.key")},
    };
    // The AjusteDefinido lives for one loop pass only, so each case starts with its variable unset
    // after the previous case.
    for (const Caso& caso : casos) {
        // Stops at a case whose setting has no reader, which would otherwise throw from at().
        ASSERT_TRUE(leitores().contains(caso.nome)) << caso.nome.constData();
        const AjusteDefinido definido(caso.nome, caso.valor);
        // The failure message prints the setting as name=value, or "(unset)" when the case leaves
        // it unset.
        EXPECT_EQ(leitores().at(caso.nome)(), caso.esperado)
            << caso.nome.constData() << "=" << caso.valor.value_or("(unset)").constData();
    }
    EXPECT_EQ(leitores().size(), todos().size());
}

// The station's log receives the warnings of the settings.
class LogAjustes {
public:
    // qInstallMessageHandler takes a plain function pointer, which cannot reach an object, so the
    // captured lines live in a static list. The list is cleared here and the previous handler is
    // restored by the destructor.
    LogAjustes() {
        s_linhas.clear();
        m_anterior = qInstallMessageHandler(&LogAjustes::guardar);
    }
    ~LogAjustes() { qInstallMessageHandler(m_anterior); }
    LogAjustes(const LogAjustes&) = delete;
    LogAjustes& operator=(const LogAjustes&) = delete;
    const QStringList& linhas() const { return s_linhas; }

private:
    // Keeps only warnings in the "station.settings" category. Other messages are dropped and are
    // not passed on to the previous handler.
    static void guardar(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
        if (tipo == QtWarningMsg && qstrcmp(contexto.category, "station.settings") == 0) {
            s_linhas << texto;
        }
    }
    static inline QStringList s_linhas;
    QtMessageHandler m_anterior = nullptr;
};

// The reconnect setting is read twice but logged once. The refused code page adds a second line,
// and the empty sound player adds none, so exactly two lines are expected in this order.
TEST(Ajustes, ARefusedValueIsLoggedOnceWithTheDefaultKept) {
    const LogAjustes log;
    {
        const AjusteDefinido definido("STATION_CONVEYOR_RECONNECT_MS", "5s");
        EXPECT_EQ(reconexaoEsteira(), std::chrono::milliseconds(5000));
        EXPECT_EQ(reconexaoEsteira(), std::chrono::milliseconds(5000));
    }
    {
        const AjusteDefinido definido("STATION_CODE_PAGE", "cp-de-ninguem");
        EXPECT_EQ(paginaCodigo(), QByteArrayLiteral("windows-1252"));
    }
    {
        const AjusteDefinido definido("STATION_SOUND_PLAYER", "");
        EXPECT_EQ(tocadorSom(), QStringLiteral("aplay"));  // empty is unset: nothing refused
    }
    // Both sides are joined into one string, so a failure shows the whole log next to the expected
    // text.
    EXPECT_EQ(log.linhas().join(QLatin1Char('\n')).toStdString(),
              (QStringList{QStringLiteral("STATION_CONVEYOR_RECONNECT_MS \"5s\" is not a number of "
                                          "milliseconds of at least 0: the default, 5000 ms, "
                                          "is used"),
                           QStringLiteral("STATION_CODE_PAGE \"cp-de-ninguem\" is not an encoding "
                                          "this platform knows: the default, windows-1252, "
                                          "is used")}
                   .join(QLatin1Char('\n'))
                   .toStdString()));
}

// The README's settings table names, as read by the station, exactly the settings here.
TEST(Ajustes, TheReadmeListsEverySettingOfTheStation) {
    // The settings section runs from "## Settings" to the next "## " heading. If no heading
    // follows, indexOf returns -1, the length is negative, and mid() takes the rest of the file.
    QFile readme(QStringLiteral(STATION_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype inicio = texto.indexOf(QStringLiteral("\n## Settings\n"));
    ASSERT_GE(inicio, 0);
    const qsizetype fim = texto.indexOf(QStringLiteral("\n## "), inicio + 1);
    // Matches table rows whose first cell is a backquoted STATION_ name. Only rows whose second
    // cell begins "environment of the station" are counted.
    static const QRegularExpression linha(
        QStringLiteral("^\\| `(STATION_[A-Z_]+)` \\| ([^|]+) \\|"),
        QRegularExpression::MultilineOption);
    QStringList daEstacao;
    auto encontradas = linha.globalMatch(texto.mid(inicio, fim - inicio));
    while (encontradas.hasNext()) {
        const auto encontrada = encontradas.next();
        if (encontrada.captured(2).startsWith(QStringLiteral("environment of the station"))) {
            daEstacao << encontrada.captured(1);
        }
    }
    QStringList conhecidas;
    for (const Ajuste& ajuste : todos()) {
        conhecidas << QString::fromLatin1(ajuste.nome);
    }
    // Both lists are sorted so that table order does not matter; only the set of names is
    // compared.
    daEstacao.sort();
    conhecidas.sort();
    EXPECT_EQ(daEstacao.join(QLatin1Char(' ')).toStdString(),
              conhecidas.join(QLatin1Char(' ')).toStdString());
}

}  // namespace
