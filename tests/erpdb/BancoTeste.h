#pragma once

#include "engine/Database.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace erpdb::teste {

// A temporary ERP stand-in for tests: a fresh file with the whole schema (and, when asked,
// the demo plant), opened as user ORVEX_TESTE and registered as the database "Data_Base"
// for as long as the object lives. Only one may exist at a time, since the name is unique
// in the process. Further sessions on the same file come from abrirSessao.
class BancoTeste {
public:
    enum class Conteudo { SomenteEsquema, PlantaDemo };

    explicit BancoTeste(Conteudo conteudo = Conteudo::SomenteEsquema,
                        const OpcoesPlantaDemo& opcoes = {}) {
        if (!m_pasta.isValid()) {
            throw std::runtime_error("BancoTeste: no temporary folder");
        }
        m_conexao = abrir(caminho(), QString::fromUtf16(usuarioTeste), true);
        criarEsquema(*m_conexao);
        if (conteudo == Conteudo::PlantaDemo) {
            criarPlantaDemo(*m_conexao, opcoes);
        }
        m_banco.setHandle(m_conexao.get());
    }
    ~BancoTeste() { m_banco.setHandle(nullptr); }
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    QString caminho() const { return m_pasta.filePath(QStringLiteral("erp.db")); }
    engine::SqliteConnection& conexao() { return *m_conexao; }
    engine::Database& banco() { return m_banco; }

    // Another session on the same file (its own company, its own scratch tables).
    std::unique_ptr<engine::SqliteConnection> abrirSessao(
        const QString& usuario = QString::fromUtf16(usuarioTeste)) const {
        return abrir(caminho(), usuario);
    }

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<engine::SqliteConnection> m_conexao;
    engine::Database m_banco{host::kBancoDados};
};

}  // namespace erpdb::teste
