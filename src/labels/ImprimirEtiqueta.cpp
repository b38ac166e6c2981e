// Rendering and printing of one layout of a label job: new-style layouts through
// ImprimirZPL, old-style layouts through a statement built from the field definitions.
#include "CampoLayout.h"
#include "MensagensEtiqueta.h"
#include "ParametrosLayout.h"
#include "PastaImpressao.h"
#include "TransporteArquivo.h"
#include "U_EtiquetaZPL.h"
#include "U_GeraEtiquetaProducao.h"
#include "engine/OracleDialect.h"
#include "engine/Query.h"
#include "host/PaginaCodigo.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <thread>

namespace labels {
namespace {

// what() is read as UTF-8.
QString textoErro(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QStringList nomesParametros(const engine::Query& q) {
    return engine::parameterNamesOf(q.text());
}

// Binds the layout parameters the statement uses; any other parameter of an old-style
// layout's SQL stays without value and reads as Null.
void vincular(engine::Query& q, const std::vector<TParametrosEtiqueta>& parametros) {
    // Every parameter the statement names is cleared first, so one the layout gives no value for
    // reads as Null rather than keeping an old value.
    for (const QString& nome : nomesParametros(q)) {
        q.ParamByName(nome).clear();
    }
    for (const TParametrosEtiqueta& p : parametros) {
        q.ParamByName(p.nome).setValue(ValorTipado(p));
    }
}

// The kind of a column of the data query that a field names, by the first value that is
// not Null (a column without values reads as text). The name must match exactly, as a
// quoted name does on the server.
TipoColunaDados tipoDaColuna(engine::Query& dados, const QString& coluna) {
    // indexOf is an exact, case-sensitive match, so a column named in a different case is reported
    // as missing.
    const int indice = static_cast<int>(dados.fieldNames().indexOf(coluna));
    if (indice < 0) {
        throw ErroEtiqueta(QStringLiteral("Campo \"") + coluna +
                           QStringLiteral("\" não encontrado no SQL do layout."));
    }
    TipoColunaDados tipo = TipoColunaDados::Texto;
    // Rows are scanned from the first until one holds a non-Null value; the break after the switch
    // stops there. A column holding Null, Null, 12.5 gives Numero.
    for (dados.First(); !dados.Eof(); dados.Next()) {
        const engine::Variant valor = dados.Fields(indice).value();
        if (valor.isNull()) {
            continue;
        }
        switch (valor.type()) {
            case engine::Variant::Type::Integer:
            case engine::Variant::Type::Float:
                tipo = TipoColunaDados::Numero;
                break;
            case engine::Variant::Type::DateTime:
                tipo = TipoColunaDados::DataHora;
                break;
            case engine::Variant::Type::Text:
                tipo = TipoColunaDados::Texto;
                break;
            default:
                tipo = TipoColunaDados::Outro;
                break;
        }
        break;
    }
    // The scan moves the cursor, so it is put back on the first row for the later readers of
    // dados.
    dados.First();
    return tipo;
}

// The part of a result column's name before the first "_": the record (line) it belongs to.
QString registroDaColuna(const QString& nome) {
    // "R1_NOME" gives "R1"; a name without "_" is its own record.
    return nome.section(QLatin1Char('_'), 0, 0);
}

// Deletes the print file and resets single-text mode however the print ends.
class Encerramento {
public:
    // Holds references, so it deletes the file name assigned after construction and clears the
    // caller's flag itself, on normal return and on exceptions alike.
    Encerramento(QString& arquivo, bool& impressaoDll) : m_arquivo(arquivo), m_dll(impressaoDll) {}
    ~Encerramento() {
        if (!m_arquivo.isEmpty() && QFileInfo::exists(m_arquivo)) {
            QFile::remove(m_arquivo);
        }
        m_dll = false;
    }

private:
    QString& m_arquivo;
    bool& m_dll;
};

}  // namespace

bool TGeraEtiquetaTesteira::ImprimirEtiqueta(bool secundaria) {
    double idLayout = etiqueta.idLayoutImpressao;
    if (secundaria) {
        // A secondary print with no secondary layout (0, or a fraction such as 0.4 that truncates
        // to 0) does nothing and counts as printed.
        if (std::trunc(etiqueta.idLayoutImpressaoSecundaria) <= 0) {
            return true;
        }
        idLayout = etiqueta.idLayoutImpressaoSecundaria;
    }

    engine::Query layout(dataBaseNameThread);
    layout.addLine(
        QStringLiteral("SELECT /*PRG #8214*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO,"));
    layout.addLine(QStringLiteral("       TIPO, ID_IDIOMA, SQL, ATIVO, NOVO_LAYOUT"));
    layout.addLine(QStringLiteral("  FROM ORVEX_VEN.LAYOUT_EXP"));
    layout.addLine(QStringLiteral(" WHERE ID_LAYOUT_EXP = :ID_LAYOUT"));
    layout.ParamByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
    layout.Open();
    // An unknown layout warns the operator and ends the whole job through FimDoTrabalho instead of
    // returning false.
    if (layout.Eof()) {
        Avisar(mensagens::layoutInexistente(TextoIdLayout(idLayout)), mensagens::kFonteGrande,
               true);
        throw FimDoTrabalho();
    }

    const engine::Field novoLayout = layout.FieldByName(QStringLiteral("NOVO_LAYOUT"));
    // Only a non-Null NOVO_LAYOUT equal to 1 selects the new style; Null or any other value takes
    // the old one.
    const bool novo = !novoLayout.isNull() && novoLayout.asInteger() == 1;
    etiquetaImpressa =
        novo ? ImprimirLayoutNovo(idLayout, layout.FieldByName(QStringLiteral("SQL")).asString())
             : ImprimirLayoutAntigo(idLayout, layout);
    return etiquetaImpressa;
}

bool TGeraEtiquetaTesteira::ImprimirLayoutNovo(double idLayout, const QString& sqlLayout) {
    // The statement is never opened; it only supplies the parameter names that ParametrosDoLayout
    // fills in new style.
    engine::Query sql(dataBaseNameThread);
    sql.setSql(sqlLayout);
    TParametrosEtiquetaList lista;
    for (TParametrosEtiqueta& p :
         ParametrosDoLayout(etiqueta, nomesParametros(sql), EstiloLayout::Novo)) {
        lista.Add(std::make_unique<TParametrosEtiqueta>(std::move(p)));
    }
    try {
        // Failures of the ZPL print are shown to the operator and turned into false rather than
        // propagated.
        return lista.ImprimirZPL(etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, idLayout,
                                 QString());
    } catch (const std::exception& e) {
        Avisar(textoErro(e), mensagens::kFonteGrande, true);
        return false;
    }
}

bool TGeraEtiquetaTesteira::ImprimirLayoutAntigo(double idLayout, const engine::Query& layout) {
    QString arquivo;
    // Declared before the inner block, so it is destroyed last: the print file still exists while
    // it is sent below, and is removed when the method returns.
    Encerramento encerramento(arquivo, Impressaodll);
    bool resultado = false;
    bool arquivoGravado = false;
    {
        engine::Query dados(dataBaseNameThread);
        engine::Query definicoes(dataBaseNameThread);
        engine::Query completo(dataBaseNameThread);
        try {
            // The name is chosen before any check; if this throws, arquivo stays empty and
            // Encerramento deletes nothing.
            arquivo = NomeArquivoImpressao();
            const engine::Field ativo = layout.FieldByName(QStringLiteral("ATIVO"));
            // Only an explicit 0 in ATIVO marks the layout as inactive; Null counts as active.
            if (!ativo.isNull() && ativo.asInteger() == 0) {
                Avisar(mensagens::layoutInativo(TextoIdLayout(idLayout)), mensagens::kFonteGrande,
                       true);
                throw ErroEtiqueta(mensagens::operacaoAbortada());
            }

            // A non-blank fixed SQL on the record replaces the layout's own SQL; whitespace alone
            // counts as blank.
            const QString sql = etiqueta.sqlFixaImpressao.trimmed().isEmpty()
                                    ? layout.FieldByName(QStringLiteral("SQL")).asString()
                                    : etiqueta.sqlFixaImpressao;
            dados.setSql(sql);
            const std::vector<TParametrosEtiqueta> parametros =
                ParametrosDoLayout(etiqueta, nomesParametros(dados), EstiloLayout::Antigo);
            vincular(dados, parametros);
            dados.Open();

            definicoes.addLine(QStringLiteral(
                "SELECT /*PRG #8214*/ r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO,"));
            definicoes.addLine(QStringLiteral(
                "       l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, l.FORMATO, l.TAMANHO,"));
            definicoes.addLine(
                QStringLiteral("       l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO"));
            definicoes.addLine(QStringLiteral("  FROM ORVEX_VEN.LAYOUT_EXP_CAMPO l"));
            definicoes.addLine(QStringLiteral("  JOIN ORVEX_VEN.LAYOUT_EXP_REGISTRO r"));
            definicoes.addLine(
                QStringLiteral("    ON r.id_layout_exp_registro = l.id_layout_exp_registro"));
            definicoes.addLine(QStringLiteral(" WHERE r.id_layout_exp = :id_layout_exp"));
            definicoes.addLine(QStringLiteral(" ORDER BY r.ordem, l.ordem"));
            definicoes.ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(idLayout);
            definicoes.Open();

            QString colunas;
            // Definitions arrive in record order, then field order; each gives at most one
            // expression, joined into one SELECT list separated by ", \r".
            for (; !definicoes.Eof(); definicoes.Next()) {
                DefinicaoCampo d;
                d.ordemRegistro =
                    static_cast<int>(definicoes.FieldByName("ORDEM_REGISTRO").asInteger());
                d.tipo = definicoes.FieldByName("TIPO").asString();
                d.formato = definicoes.FieldByName("FORMATO").asString();
                d.tamanho = static_cast<int>(definicoes.FieldByName("TAMANHO").asInteger());
                d.conteudo = definicoes.FieldByName("CONTEUDO").asString();
                d.eliminaEspacoVazio =
                    !definicoes.FieldByName("ELIMINA_ESPACO_VAZIO").isNull() &&
                    definicoes.FieldByName("ELIMINA_ESPACO_VAZIO").asInteger() == 1;
                d.fixo = !definicoes.FieldByName("FIXO").isNull() &&
                         definicoes.FieldByName("FIXO").asInteger() == 1;
                const TipoColunaDados tipo =
                    ehCampoDeColuna(d) ? tipoDaColuna(dados, d.conteudo) : TipoColunaDados::Texto;
                const QString expressao = AdicionarCampoLayout(d, tipo);
                if (!expressao.isEmpty()) {
                    colunas +=
                        (colunas.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", \r")) +
                        expressao;
                }
                // A single field of type "U" switches the whole print from a file to one text sent
                // straight to the port.
                if (d.tipo == QLatin1String("U")) {
                    Impressaodll = true;
                }
            }

            // The data statement becomes a subquery. With no expressions, NULL LINHA still yields
            // one row per data row, so an empty result is detected. Expressions "SELECT A, \rB"
            // give "SELECT A, \rB   FROM (sql)".
            completo.setSql(colunas.isEmpty()
                                ? QStringLiteral("SELECT NULL LINHA FROM (") + sql +
                                      QLatin1Char(')')
                                : colunas + QStringLiteral("   FROM (") + sql + QLatin1Char(')'));
            vincular(completo, parametros);
            completo.Open();

            // No rows: the operator is warned, nothing is printed and the result stays false.
            if (completo.Eof()) {
                Avisar(MensagemSemDados(TextoIdLayout(idLayout), dados), mensagens::kFonteGrande,
                       true);
            } else if (Impressaodll) {
                const QString texto = TextoImpressaoUnica(completo);
                try {
                    EnviarImpressora(texto, etiqueta.portaImpressora);
                    resultado = true;
                } catch (const std::exception&) {
                    // A failed send in single-text mode only gives false; no message is shown
                    // here.
                    resultado = false;
                }
            } else {
                // Printing of the file waits until after the block, once the queries are gone.
                GravarArquivoImpressao(arquivo, completo);
                arquivoGravado = true;
            }
        } catch (const std::exception& e) {
            // The message names the layout by its id and description; any failure in the block
            // ends up here and leaves the result false.
            const QString descricao =
                layout.FieldByName(QStringLiteral("ID_LAYOUT_EXP")).asString() +
                QStringLiteral(" - ") + layout.FieldByName(QStringLiteral("DESCRICAO")).asString();
            Avisar(mensagens::erroImprimirEtiqueta() + mensagens::CR + descricao +
                       QLatin1Char('!') + mensagens::CR + mensagens::CR + textoErro(e),
                   mensagens::kFontePequena, true);
            resultado = false;
        }
    }

    // The use is recorded for any nonzero id, whether the print succeeded, found no data or
    // failed.
    if (idLayout != 0) {
        host::RegistrarUsoLayout(dataBaseNameThread, idLayout);
    }
    if (arquivoGravado) {
        // Lets the printing helpers report through Avisar.
        const Mensageiro mensagem = [this](const QString& texto, int fonte, bool som) {
            Avisar(texto, fonte, som);
        };
        // The spool path succeeds on a return of 0; a true return from ImprimirArquivoPorta counts
        // as failure.
        resultado = etiqueta.usaSpoolImpressora
                        ? ImprimirArquivoSpool(arquivo, QString(), mensagem) == 0
                        : !ImprimirArquivoPorta(arquivo, etiqueta.portaImpressora, mensagem);
    }
    return resultado;
}

QString TGeraEtiquetaTesteira::TextoImpressaoUnica(engine::Query& completo) const {
    const QStringList nomes = completo.fieldNames();
    QString texto;
    for (completo.First(); !completo.Eof(); completo.Next()) {
        for (int i = 0; i < nomes.size(); ++i) {
            const QString valor = completo.Fields(i).asString();
            // Every column of every row is joined with no separator. A column whose name contains
            // "UNICODE" is converted to the code page and then read as hex by HexParaTexto; the
            // others go in as they are.
            texto += nomes[i].contains(QLatin1String("UNICODE"))
                         ? host::HexParaTexto(host::paraPaginaCodigo(valor))
                         : valor;
        }
    }
    return texto;
}

void TGeraEtiquetaTesteira::GravarArquivoImpressao(const QString& arquivo,
                                                   engine::Query& completo) const {
    QFile saida(arquivo);
    // NewOnly makes opening fail if the file already exists, so an existing file is never
    // overwritten; NomeArquivoImpressao picks a name not yet present.
    if (!saida.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw ErroEtiqueta(saida.fileName() + QStringLiteral(": ") + saida.errorString());
    }
    const auto gravarLinha = [&](const QString& linha) {
        // Each line is trimmed, ended with CR LF and written in the code page; a failed write
        // aborts the whole file.
        if (saida.write(host::paraPaginaCodigo(linha.trimmed() + QStringLiteral("\r\n"))) < 0) {
            throw ErroEtiqueta(saida.fileName() + QStringLiteral(": ") + saida.errorString());
        }
    };

    const QStringList nomes = completo.fieldNames();
    for (completo.First(); !completo.Eof(); completo.Next()) {
        QString linha;
        // Within a row, consecutive columns with the same record prefix form one line, and a
        // change of prefix starts a new one. Columns A_X, A_Y, B_Z holding "1", "2", "3" give the
        // lines "12" and "3"; A_, B_, A_ give three lines. A result with no columns writes one
        // empty line per row.
        QString registroAnterior = nomes.isEmpty() ? QString() : registroDaColuna(nomes.first());
        for (int i = 0; i < nomes.size(); ++i) {
            const QString registro = registroDaColuna(nomes[i]);
            const QString valor = completo.Fields(i).asString();
            if (registro != registroAnterior) {
                gravarLinha(linha);
                linha = valor;
            } else {
                linha += valor;
            }
            registroAnterior = registro;
        }
        gravarLinha(linha);
    }
    // Buffered data is flushed explicitly so a write error surfaces as an exception here rather
    // than being lost on close.
    if (!saida.flush()) {
        throw ErroEtiqueta(saida.fileName() + QStringLiteral(": ") + saida.errorString());
    }
    saida.close();
}

QString TGeraEtiquetaTesteira::NomeArquivoImpressao() const {
    const QString pasta = PastaImpressao();
    // The box number comes from the database; it never chooses another folder.
    QString numero = etiqueta.numeroCaixa;
    // Both slash kinds become "_", so a box number such as "12/3" gives "etiqueta_12_3" inside the
    // print folder.
    numero.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString base = pasta + QStringLiteral("/etiqueta_") + numero;

    QString nome = base;
    // The bare name is used when free; otherwise the current time is appended directly to it. From
    // the second timestamped try on, each try first waits 100 ms. After 11 timestamped names
    // (tentativa 0 to 10) all exist, the check at 11 throws.
    for (int tentativa = 0; QFileInfo::exists(nome); ++tentativa) {
        if (tentativa == 11) {
            throw ErroEtiqueta(QStringLiteral("Não foi possível criar o arquivo de impressão ") +
                               nome);
        }
        if (tentativa > 0) {
            // Names of the same second repeat; let the clock move on.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_hh_mm_ss"));
    }
    return nome;
}

}  // namespace labels
