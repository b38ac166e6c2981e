#pragma once

#include "DespachanteIdioma.h"
#include "Localizador.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace engine {
class Connection;
class Database;
}  // namespace engine

namespace host {

// The library's one holder of the database connection: the database "Data_Base" that every
// query of the station names, the language dispatcher and the grid suite's localizer.
// Created when the library loads; during DBSync it adopts the host's open connection and
// rebuilds its parameter list from the rows the host left in orvex.orvex_session.
// Belongs to the main thread; the queries that run over its database may come from any.
class TDataModule_Library {
public:
    // Opens a connection of the module's own from its parameter list (NAME=VALUE lines).
    using FabricaConexao =
        std::function<std::unique_ptr<engine::Connection>(const QStringList& parametros)>;

    // Registers "Data_Base" (detached) with the design-time parameter list.
    TDataModule_Library();
    ~TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    // The design-time parameters of "Data_Base" (installation values left out).
    static const QStringList& parametrosProjeto();

    // Loads the localizer from "traducaodevexpress.ini" in the host executable's folder and
    // selects the file's second language; no file, nothing happens. Raises engine::Error
    // when the file is there but cannot be read.
    void DataModuleCreate(const QString& pastaExecutavelHost);

    // DBSync's work on the database: detaches, adopts the host's handle, reads and deletes
    // the host's "*BDE*" rows, replaces the parameter list with them, adopts the handle
    // again and selects the language of "LANGUAGE" (1 when missing or not a number). A
    // database error propagates and leaves the parameter list as it was. The handle stays
    // the host's: detaching never closes it.
    void AdotarConexaoHost(engine::Connection* conexaoHost);

    // Reads the host's connection parameter rows in n_value order as "NAME=VALUE" lines
    // (each ended by a line break, every "*BDE*" removed from the name) and deletes them.
    QString LerParametrosSessao();

    // Makes the company current for the session.
    void SetEmpresa(double codigoEmpresa);

    // Opens a connection of the module's own (no host handle) with the factory and runs
    // Database1AfterConnect on it; a failure closes it again and propagates.
    void Conectar(const FabricaConexao& fabrica);

    // Runs on a connection the module opened itself: enables the application role (password
    // from the protected setting, see lerSenhaPapel), sets the server's language and
    // number settings, and makes "DEFAULT COMPANY" (1 when missing or not a number) current.
    void Database1AfterConnect();

    engine::Database& Database1() { return *m_database1; }
    DespachanteIdioma& siLangDispatcher_Main() { return m_siLangDispatcher_Main; }
    const Localizador& cxLocalizer() const { return m_cxLocalizer; }

private:
    std::unique_ptr<engine::Database> m_database1;
    std::unique_ptr<engine::Connection> m_conexaoPropria;
    DespachanteIdioma m_siLangDispatcher_Main;
    Localizador m_cxLocalizer;
};

// The process's database module; null before the library loads and after LibExit.
extern TDataModule_Library* DataModule_Library;

// The language a "LANGUAGE" parameter selects: its integer, 1 when empty or not a number.
int idiomaDoParametro(const QString& valor);

}  // namespace host
