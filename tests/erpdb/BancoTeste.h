#pragma once

#include "engine/Database.h"
#include "engine/PostgresConnection.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "support/PostgresTestDatabase.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace erpdb::teste {

// Whether the tests run on the tests' PostgreSQL server rather than on SQLite files: the
// suites registered a second time for the server (name suffix _pg) set
// STATION_TEST_BACKEND=postgres.
inline bool noServidor() {
    return qEnvironmentVariable("STATION_TEST_BACKEND") == QLatin1String("postgres");
}

// A temporary ERP stand-in for tests: a fresh file with the whole schema (and, when asked,
// the demo plant; or nothing but the driver's own objects), or a fresh database on the tests'
// PostgreSQL server when the tests run there, opened as user ORVEX_TESTE. Further sessions on
// the same database come from abrirSessao.
class BaseTeste {
public:
    enum class Conteudo { Vazia, SomenteEsquema, PlantaDemo };

    explicit BaseTeste(Conteudo conteudo = Conteudo::SomenteEsquema,
                       const OpcoesPlantaDemo& opcoes = {}) {
        const QString usuario = QString::fromUtf16(usuarioTeste);
        if (noServidor()) {
            m_servidor = std::make_unique<PostgresTestDatabase>();
            m_conexao =
                std::make_unique<engine::PostgresConnection>(m_servidor->uri(usuario), true);
        } else {
            if (!m_pasta.isValid()) {
                throw std::runtime_error("BaseTeste: no temporary folder");
            }
            m_conexao = abrir(caminho(), usuario, true);
        }
        if (conteudo != Conteudo::Vazia) {
            criarEsquema(*m_conexao);
        }
        if (conteudo == Conteudo::PlantaDemo) {
            criarPlantaDemo(*m_conexao, opcoes);
        }
    }
    BaseTeste(const BaseTeste&) = delete;
    BaseTeste& operator=(const BaseTeste&) = delete;

    // The SQLite file (tests about the file itself run on SQLite only).
    QString caminho() const { return m_pasta.filePath(QStringLiteral("erp.db")); }
    // Where another process finds the database as user ORVEX_TESTE: the file, or the
    // server database's URI (see erpdb::conectar).
    QString local() const {
        return m_servidor ? m_servidor->uri(QString::fromUtf16(usuarioTeste)) : caminho();
    }
    engine::Connection& conexao() { return *m_conexao; }

    // Another session on the same database (its own company, its own scratch tables).
    std::unique_ptr<engine::Connection> abrirSessao(
        const QString& usuario = QString::fromUtf16(usuarioTeste)) const {
        if (m_servidor) {
            return std::make_unique<engine::PostgresConnection>(m_servidor->uri(usuario));
        }
        return abrir(caminho(), usuario);
    }

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<PostgresTestDatabase> m_servidor;  // dropped after the connection closes
    std::unique_ptr<engine::Connection> m_conexao;
};

// A BaseTeste registered as the database "Data_Base" for as long as the object lives. Only
// one may exist at a time, since the name is unique in the process.
class BancoTeste : public BaseTeste {
public:
    explicit BancoTeste(Conteudo conteudo = Conteudo::SomenteEsquema,
                        const OpcoesPlantaDemo& opcoes = {})
        : BaseTeste(conteudo, opcoes) {
        m_banco.setHandle(&conexao());
    }
    ~BancoTeste() { m_banco.setHandle(nullptr); }

    engine::Database& banco() { return m_banco; }

private:
    engine::Database m_banco{host::kBancoDados};
};

}  // namespace erpdb::teste
