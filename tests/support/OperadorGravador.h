#pragma once

#include "host/Operador.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

// An operator that records every message instead of showing it and answers at once (Yes to
// questions). Any thread may call it.
class OperadorGravador : public host::Operador {
public:
    struct Mensagem {
        QString titulo;  // empty for a standard message
        QString texto;
        int tamanhoFonte = 0;
        bool somErro = false;
        // "caption: text", or the text alone for a standard message.
        QString linha() const {
            return titulo.isEmpty() ? texto : titulo + QStringLiteral(": ") + texto;
        }
    };

    // Installs a fresh recorder as the process's operator; it lives until the next one is
    // installed (host::Operador::instalar(nullptr) brings the headless one back).
    static OperadorGravador& instalar() {
        auto gravador = std::make_unique<OperadorGravador>();
        OperadorGravador& referencia = *gravador;
        host::Operador::instalar(std::move(gravador));
        return referencia;
    }

    void mensagem(const QString& titulo, const QString& texto, Icone) override {
        gravar({titulo, texto});
    }
    void mensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) override {
        gravar({QString(), texto, tamanhoFonte, tocarSomErro});
    }
    bool pergunta(const QString& titulo, const QString& texto) override {
        gravar({titulo, texto});
        return true;
    }

    std::vector<Mensagem> mensagens() const {
        std::lock_guard trava(m_mutex);
        return m_mensagens;
    }
    QStringList linhas() const {
        QStringList todas;
        for (const Mensagem& m : mensagens())
            todas << m.linha();
        return todas;
    }
    void limpar() {
        std::lock_guard trava(m_mutex);
        m_mensagens.clear();
    }

private:
    void gravar(Mensagem m) {
        std::lock_guard trava(m_mutex);
        m_mensagens.push_back(std::move(m));
    }
    mutable std::mutex m_mutex;
    std::vector<Mensagem> m_mensagens;
};
