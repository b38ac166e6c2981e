/*
 * Prints new-style label layouts in ZPL. ImprimirZPL reads the layout row from the database and
 * picks the template column for the printer resolution. It binds this list's typed values to the
 * parameters named in the layout's SQL, then fills the template for each result row with
 * PreencherModeloZPL and writes it with EnviarImpressora. The fill step keeps column values as
 * data, escaping the ZPL prefix characters according to whether the field being filled decodes
 * hex. Failures are raised as ErroEtiqueta with the message of the failing step.
 */
#include "U_EtiquetaZPL.h"

#include "MensagensEtiqueta.h"
#include "PortaImpressora.h"
#include "engine/FormatSettings.h"
#include "engine/OracleDialect.h"
#include "engine/Query.h"
#include "host/BancoDados.h"
#include "host/PaginaCodigo.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <QLoggingCategory>
#include <cmath>

namespace labels {
namespace {

Q_LOGGING_CATEGORY(lcZpl, "station.labels.zpl")

}  // namespace

QString ResolucaoDaEstacao() {
    engine::Query q(host::kBancoDados);
    q.addLine(QStringLiteral("select /*PRG #8214*/ B.RESOLUCAO_IMPRESSORA_ZEBRA"));
    q.addLine(QStringLiteral("  from orvex_pcp.parametro_balanca b"));
    q.addLine(QStringLiteral(" where b.codigo_empresa = :codigo_empresa"));
    q.addLine(QStringLiteral("   and b.estacao = :estacao"));
    q.ParamByName(QStringLiteral("codigo_empresa")).setAsInteger(host::EmpresaAtual().toInteger());
    q.ParamByName(QStringLiteral("estacao")).setAsString(host::NomeMaquina());
    q.Open();
    // Only the first row's first column is read; further rows for the same company and station are
    // ignored.
    return q.Eof() ? QStringLiteral("1") : q.Fields(0).asString();
}

engine::Variant ValorTipado(const TParametrosEtiqueta& p) {
    // A Null value of a known type binds as Null; with ftUnknown even a Null value falls through
    // the switch and raises.
    if (p.valor.isNull() && p.tipoDados != TFieldType::ftUnknown) {
        return engine::Variant::null();
    }
    switch (p.tipoDados) {
        case TFieldType::ftString:
            return engine::Variant(p.valor.toText());
        case TFieldType::ftInteger:
            return engine::Variant(p.valor.toInteger());
        case TFieldType::ftFloat:
            return engine::Variant(p.valor.toFloat());
        case TFieldType::ftDate:
            // floor drops the fraction of the date-time number, so 45000.75 is bound as 45000.
            return engine::Variant::dateTime(std::floor(p.valor.toDateTime()));
        case TFieldType::ftDateTime:
            return engine::Variant::dateTime(p.valor.toDateTime());
        case TFieldType::ftUnknown:
            break;
    }
    throw ErroEtiqueta(QStringLiteral("unknown data type"));
}

QString MensagemSemDados(const QString& id, engine::Query& dados) {
    QString mensagem = mensagens::semDadosInicio(id);
    for (const engine::Param& p : dados.params()) {
        // Each parameter adds one "name = value" line ended by CR, in the query's parameter order.
        mensagem += p.name() + QStringLiteral(" = ") + p.value().toText() + mensagens::CR;
    }
    return mensagem + mensagens::totalParametros(static_cast<int>(dados.params().size()));
}

QString TextoIdLayout(double idLayout) {
    // Uses the current decimal separator, so the same id reads "12,5" or "12.5" depending on the
    // format settings.
    return engine::floatToText(idLayout, engine::FormatSettings::current().decimalSeparator);
}

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    m_itens.push_back(std::move(Value));
    // The new record is last, so its index is the count minus one.
    return Count() - 1;
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(int Index) const {
    // at() checks the index: a negative Index becomes a huge size_t and, like one past the end,
    // throws std::out_of_range.
    return m_itens.at(static_cast<size_t>(Index)).get();
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString& ParamName) const {
    // Both sides are upper-cased and the list is scanned in insertion order, so of records named
    // "lote" and "LOTE" the one added first wins.
    const QString procurado = ParamName.toUpper();
    for (const auto& item : m_itens) {
        if (item->nome.toUpper() == procurado) {
            return item.get();
        }
    }
    return nullptr;
}

bool TParametrosEtiquetaList::ImprimirZPL(const QString& portaImpressora, const QString& sqlFixa,
                                          double idLayout, const QString& resolucao) const {
    const QString id = TextoIdLayout(idLayout);
    // An empty resolution asks the database for the station's, which itself falls back to "1".
    const QString resolucaoUsada = resolucao.isEmpty() ? ResolucaoDaEstacao() : resolucao;

    engine::Query layout(host::kBancoDados);
    layout.addLine(QStringLiteral("select /*PRG #8214*/ SQL, LAYOUT_ETIQUETA,"));
    layout.addLine(QStringLiteral("       LAYOUT_ETIQUETA_300dpi, LAYOUT_ETIQUETA_600dpi"));
    layout.addLine(QStringLiteral("  from ORVEX_VEN.LAYOUT_EXP"));
    layout.addLine(QStringLiteral(" where ID_LAYOUT_EXP = :ID_LAYOUT_EXP"));
    layout.addLine(QStringLiteral("   and NOVO_LAYOUT = 1"));
    layout.ParamByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    layout.Open();
    // Only rows with NOVO_LAYOUT = 1 match, so an old-style layout with this id reads as not
    // found.
    if (layout.Eof()) {
        throw ErroEtiqueta(mensagens::layoutZplNaoLocalizado(id));
    }
    // The layout's SQL must be present even when sqlFixa will replace it.
    if (layout.FieldByName("SQL").asString().trimmed().isEmpty()) {
        throw ErroEtiqueta(mensagens::comandoSqlVazio(id));
    }
    const struct {
        const char* codigo;
        const char* coluna;
        const char* dpi;
    } modelos[] = {{"1", "LAYOUT_ETIQUETA", "203"},
                   {"2", "LAYOUT_ETIQUETA_300dpi", "300"},
                   {"3", "LAYOUT_ETIQUETA_600dpi", "600"}};
    QString modelo;
    bool resolucaoConhecida = false;
    // Codes are compared exactly: "2" picks the 300 dpi column, while " 2" or "4" matches none and
    // leaves resolucaoConhecida false.
    for (const auto& m : modelos) {
        if (resolucaoUsada == QLatin1String(m.codigo)) {
            resolucaoConhecida = true;
            modelo = layout.FieldByName(m.coluna).asString();
            // A matching resolution with a blank template raises instead of sending an empty
            // label.
            if (modelo.trimmed().isEmpty()) {
                throw ErroEtiqueta(mensagens::codigoZplVazio(QLatin1String(m.dpi), id));
            }
        }
    }
    // Without a template nothing would reach the printer, yet the label would read printed.
    if (!resolucaoConhecida) {
        throw ErroEtiqueta(mensagens::resolucaoDesconhecida(resolucaoUsada, id));
    }

    engine::Query dados(host::kBancoDados);
    dados.setSql(sqlFixa.isEmpty() ? layout.FieldByName("SQL").asString() : sqlFixa);
    const QStringList parametros = engine::parameterNamesOf(dados.text());
    // Every name is checked before any is bound, so a missing parameter raises before the query
    // gets any value.
    for (const QString& nome : parametros) {
        if (GetParam(nome) == nullptr) {
            throw ErroEtiqueta(mensagens::parametroNaoPrevisto(nome, id));
        }
    }
    for (const QString& nome : parametros) {
        const TParametrosEtiqueta& valor = *GetParam(nome);
        try {
            // A conversion or binding error is logged at debug level and replaced by a message
            // with the name, the raw value and the type ordinal.
            dados.ParamByName(nome).setValue(ValorTipado(valor));
        } catch (const std::exception& e) {
            qCDebug(lcZpl) << nome << e.what();
            throw ErroEtiqueta(mensagens::problemaParametro(nome, valor.valor.toText(),
                                                            static_cast<int>(valor.tipoDados)));
        }
    }

    dados.Open();
    if (dados.Eof()) {
        throw ErroEtiqueta(MensagemSemDados(id, dados));
    }
    // Column names are read once; each row's fields are then taken by position in that order.
    const QStringList nomes = dados.fieldNames();
    for (; !dados.Eof(); dados.Next()) {
        std::vector<ColunaZPL> colunas;
        colunas.reserve(static_cast<size_t>(nomes.size()));
        for (int i = 0; i < nomes.size(); ++i) {
            colunas.push_back({nomes[i], dados.Fields(i).asString()});
        }
        // The template is filled from the unchanged modelo each time, so one row's values never
        // carry into the next.
        EnviarImpressora(PreencherModeloZPL(modelo, colunas), portaImpressora);
        // The use is stamped only after the row's send returned; a send that raises stops the loop
        // before stamping.
        host::RegistrarUsoLayout(host::kBancoDados, idLayout);
    }
    return true;
}

namespace {

// The hex indicator of the ZPL field open at posicao when that field has ^FH (the
// indicator follows the command; "_" when none does), or a null character when it has
// none. Only the text before posicao counts; a value put there earlier holds no command.
QChar indicadorHexDoCampo(const QString& texto, qsizetype posicao) {
    QChar indicador;
    // Prefixes are scanned in order until one whose two-letter command does not lie wholly before
    // posicao; the last ^FH, ^FS, ^XA or ^XZ seen decides. For "^FH\^FD<<X>>^FS" at the
    // placeholder, ^FH sets '\', ^FD leaves it, and '\' is returned.
    for (qsizetype i = texto.indexOf(QLatin1Char('^')); i >= 0 && i + 2 < posicao;
         i = texto.indexOf(QLatin1Char('^'), i + 1)) {
        const QString comando = texto.mid(i + 1, 2).toUpper();
        if (comando == QLatin1String("FH")) {
            // An ^FH ending right at posicao has no character of its own before it, so it gets the
            // default '_'.
            const QChar seguinte = i + 3 < posicao ? texto[i + 3] : QChar();
            const bool proprio =
                !seguinte.isNull() && seguinte != QLatin1Char('^') && seguinte != QLatin1Char('~');
            indicador = proprio ? seguinte : QLatin1Char('_');
        } else if (comando == QLatin1String("FS") || comando == QLatin1String("XA") ||
                   comando == QLatin1String("XZ")) {
            // Ending the field or the label clears the indicator, so a later ^FD without ^FH gets
            // spaces.
            indicador = QChar();
        }
    }
    return indicador;
}

// A value as data: the ZPL prefixes "^" and "~" could start a command or end the field,
// so they are written in hex where the field decodes it (^FH) and become spaces elsewhere.
QString valorComoDadoZpl(const QString& valor, QChar indicadorHex) {
    QString seguro;
    seguro.reserve(valor.size());
    for (const QChar c : valor) {
        if (c != QLatin1Char('^') && c != QLatin1Char('~')) {
            seguro += c;
        } else if (indicadorHex.isNull()) {
            seguro += QLatin1Char(' ');
        } else {
            // With indicator '_', a '^' (U+005E) becomes "_5E" and a '~' becomes "_7E".
            seguro += indicadorHex + QString::number(c.unicode(), 16).toUpper();
        }
    }
    return seguro;
}

// Replaces every occurrence of the placeholder, in any case, by the value made safe for
// the place it lands in.
void substituirMarcador(QString& texto, const QString& marcador, const QString& valor) {
    qsizetype de = 0;
    // The search resumes after the inserted text, so a value that contains the placeholder is not
    // replaced again and the loop ends.
    while ((de = texto.indexOf(marcador, de, Qt::CaseInsensitive)) >= 0) {
        // The indicator is worked out for each occurrence, since one placeholder can sit in fields
        // with and without ^FH.
        const QString seguro = valorComoDadoZpl(valor, indicadorHexDoCampo(texto, de));
        texto.replace(de, marcador.size(), seguro);
        de += seguro.size();
    }
}

}  // namespace

QString PreencherModeloZPL(const QString& modelo, const std::vector<ColunaZPL>& colunas) {
    QString texto = modelo;
    for (const ColunaZPL& coluna : colunas) {
        const QString simples = QStringLiteral("<<") + coluna.nome + QStringLiteral(">>");
        // The exact-case check only gates the replace, which ignores case: a template holding only
        // "<<lote>>" for column LOTE is left as is, but one that also holds "<<LOTE>>" gets both
        // filled.
        if (texto.contains(simples, Qt::CaseSensitive)) {
            substituirMarcador(texto, simples, coluna.texto);
        }
        const QString unicode = QStringLiteral("<<UNICODE ") + coluna.nome + QStringLiteral(">>");
        if (texto.contains(unicode, Qt::CaseSensitive)) {
            substituirMarcador(texto, unicode,
                               host::HexParaTexto(host::paraPaginaCodigo(coluna.texto)));
        }
    }
    return texto;
}

void EnviarImpressora(const QString& texto, const QString& portaImpressora) {
    // A blank text returns before the port is touched, so nothing is opened.
    if (texto.trimmed().isEmpty()) {
        return;
    }
    PortaImpressora porta(portaImpressora);
    if (!porta.atribuir()) {
        qCWarning(lcZpl) << portaImpressora << porta.erro();
        throw ErroEtiqueta(mensagens::abrirConexaoPorta(portaImpressora));
    }
    if (!porta.abrir()) {
        qCWarning(lcZpl) << portaImpressora << porta.erro();
        throw ErroEtiqueta(mensagens::abrirPorta(portaImpressora));
    }
    if (!porta.gravar((texto + QStringLiteral("\r\n")).toUtf8())) {
        qCWarning(lcZpl) << portaImpressora << porta.erro();
        // The port is closed before raising, and the close result is ignored so that the write
        // failure is the one reported.
        porta.fechar();
        throw ErroEtiqueta(mensagens::enviarDados());
    }
    if (!porta.fechar()) {
        qCWarning(lcZpl) << portaImpressora << porta.erro();
        throw ErroEtiqueta(mensagens::fecharConexao());
    }
}

}  // namespace labels
