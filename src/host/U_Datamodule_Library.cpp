/*
 * Sets up the database module and does its session work. The constructor registers the detached
 * database with the design-time parameters. AdotarConexaoHost later swaps in the host's handle and
 * the host's parameter rows, while Conectar instead opens a connection the module owns and
 * prepares its session through Database1AfterConnect. m_database1 points either at the host's
 * connection or at m_conexaoPropria, and each switch detaches first, so the database never keeps
 * the handle of a destroyed connection.
 */
#include "U_Datamodule_Library.h"

#include "BancoDados.h"
#include "SenhaPapel.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Variant.h"

#include <QDir>
#include <QFileInfo>

namespace host {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Prefix that marks the host's parameter rows; it is stripped from each name.
constexpr QLatin1StringView kParametrosSessao{"*BDE*"};

// The number in a parameter, with the process's default formats; `padrao` when it is empty
// or not a number.
double numeroDoParametro(const QString& valor, double padrao) {
    if (valor.trimmed().isEmpty()) {
        return padrao;
    }
    try {
        // Parsed through engine::Variant; a ConversionError falls back to the default, so "abc"
        // gives padrao.
        return engine::Variant(valor.trimmed()).toFloat();
    } catch (const engine::ConversionError&) {
        return padrao;
    }
}

}  // namespace

int idiomaDoParametro(const QString& valor) {
    bool numero = false;
    // Example: " 2 " gives 2, while "" or "pt" gives 1.
    const int idioma = valor.trimmed().toInt(&numero);
    return numero ? idioma : 1;
}

TDataModule_Library::TDataModule_Library()
    : m_database1(std::make_unique<engine::Database>(host::kBancoDados)) {
    m_database1->setParams(parametrosProjeto());
}

TDataModule_Library::~TDataModule_Library() {
    // Detached before m_database1 is destroyed, so destruction never acts on the host's
    // connection.
    m_database1->setHandle(nullptr);
}

const QStringList& TDataModule_Library::parametrosProjeto() {
    static const QStringList parametros = {
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    return parametros;
}

void TDataModule_Library::DataModuleCreate(const QString& pastaExecutavelHost) {
    const QString caminho =
        QDir(pastaExecutavelHost).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(caminho)) {
        return;
    }
    m_cxLocalizer.carregar(caminho);
    m_cxLocalizer.ativar(1);
}

void TDataModule_Library::AdotarConexaoHost(engine::Connection* conexaoHost) {
    if (!conexaoHost) {
        throw engine::Error(QStringLiteral("DBSync: o host não entregou a conexão do banco."));
    }
    // Queries read every row when they open, so no dataset holds the connection: detaching
    // is all that closing the database takes.
    m_database1->setHandle(nullptr);
    // The owned connection is dropped only after the database has detached from it.
    m_conexaoPropria.reset();
    m_database1->setHandle(conexaoHost);
    const QString parametros = LerParametrosSessao();
    // The parameter list is replaced while the database is detached, and the handle is attached
    // again afterwards.
    m_database1->setHandle(nullptr);
    QStringList linhas = parametros.split(QLatin1Char('\n'));
    // Example: "A=1\nB=2\n" splits into "A=1", "B=2" and an empty string, and this drops the empty
    // string; with no rows the text is empty and the list ends up empty.
    linhas.removeLast();  // the text ends with a line break
    m_database1->setParams(linhas);
    m_database1->setHandle(conexaoHost);
    m_siLangDispatcher_Main.definirIdiomaAtivo(
        idiomaDoParametro(m_database1->param(QStringLiteral("LANGUAGE"))));
}

QString TDataModule_Library::LerParametrosSessao() {
    engine::Query query(host::kBancoDados);
    query.setSql(QStringLiteral(
        "select * from orvex.orvex_session where name like '*BDE*%' order by n_value"));
    query.Open();
    QStringList linhas;
    // The rows are collected first and then deleted with the same query object, so they are
    // consumed and a second call finds none.
    for (; !query.Eof(); query.Next()) {
        const QString nome =
            query.FieldByName(QStringLiteral("name")).asString().remove(kParametrosSessao);
        linhas.append(nome + QLatin1Char('=') +
                      query.FieldByName(QStringLiteral("c_value")).asString());
    }
    query.setSql(QStringLiteral("delete orvex.orvex_session where name like '*BDE*%'"));
    query.ExecSQL();
    QString texto;
    for (const QString& linha : linhas) {
        texto += linha + QLatin1Char('\n');
    }
    return texto;
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa) {
    engine::Query query(host::kBancoDados);
    query.setSql(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"));
    query.ParamByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.ExecSQL();
}

void TDataModule_Library::Conectar(const FabricaConexao& fabrica) {
    m_database1->setHandle(nullptr);
    // The factory receives whichever list is current: the design-time one, or the host's rows if a
    // host connection was adopted before.
    m_conexaoPropria = fabrica(m_database1->params());
    m_database1->setHandle(m_conexaoPropria.get());
    try {
        Database1AfterConnect();
    } catch (...) {
        m_database1->setHandle(nullptr);
        m_conexaoPropria.reset();
        throw;
    }
}

void TDataModule_Library::Database1AfterConnect() {
    engine::Query query(host::kBancoDados);
    // The role is enabled first, so the ORVEX package calls below run with it in place.
    query.setSql(QStringLiteral("SET ROLE ORVEX_USER IDENTIFIED BY ") + lerSenhaPapel());
    query.ExecSQL();
    query.setSql(QStringLiteral("BEGIN ORVEX.SET_NLS_PARAMETERS; END;"));
    query.ExecSQL();
    query.setSql(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"));
    query.ParamByName(QStringLiteral("empresa"))
        .setAsFloat(numeroDoParametro(m_database1->param(QStringLiteral("DEFAULT COMPANY")), 1));
    query.ExecSQL();
}

}  // namespace host
