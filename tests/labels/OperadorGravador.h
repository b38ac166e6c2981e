#pragma once

#include "host/Operador.h"

#include <QString>
#include <mutex>
#include <vector>

// The operator of the label tests: records every standard message and answers at once.
class OperadorGravador : public host::Operador {
public:
    struct Mensagem {
        QString texto;
        int tamanhoFonte = 0;
        bool somErro = false;
    };

    // Installs a fresh recorder as the process's operator; it lives until the next one.
    static OperadorGravador& instalar() {
        auto gravador = std::make_unique<OperadorGravador>();
        OperadorGravador& referencia = *gravador;
        host::Operador::instalar(std::move(gravador));
        return referencia;
    }

    void mensagem(const QString& titulo, const QString& texto, Icone) override {
        gravar({titulo + QStringLiteral(": ") + texto, 0, false});
    }
    void mensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) override {
        gravar({texto, tamanhoFonte, tocarSomErro});
    }
    bool pergunta(const QString&, const QString&) override { return true; }

    std::vector<Mensagem> mensagens() const {
        std::lock_guard trava(m_mutex);
        return m_mensagens;
    }

private:
    void gravar(Mensagem m) {
        std::lock_guard trava(m_mutex);
        m_mensagens.push_back(std::move(m));
    }
    mutable std::mutex m_mutex;
    std::vector<Mensagem> m_mensagens;
};
