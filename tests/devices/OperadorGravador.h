/*
 * A test operator that records each title and text under a mutex and answers every question with
 * yes. gravar installs a new instance as the current operator and returns a reference, which stays
 * valid only while that installation owns the object.
 */
#pragma once

#include "host/Operador.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

// An operator that records every message and answers at once; installed for the life of
// the object, the headless one comes back afterwards.
class OperadorGravador : public host::Operador {
public:
    struct Mensagem {
        QString titulo;
        QString texto;
    };

    static OperadorGravador& gravar() {
        // The reference is taken before the move, because operador is empty after it.
        auto operador = std::make_unique<OperadorGravador>();
        auto& referencia = *operador;
        host::Operador::instalar(std::move(operador));
        return referencia;
    }

    void mensagem(const QString& titulo, const QString& texto, Icone) override {
        std::lock_guard lock(m_mutex);
        m_mensagens.push_back({titulo, texto});
    }
    void mensagemPadrao(const QString& texto, int, bool) override {
        std::lock_guard lock(m_mutex);
        m_mensagens.push_back({QString(), texto});
    }
    bool pergunta(const QString& titulo, const QString& texto) override {
        // Recorded like an information message.
        mensagem(titulo, texto, Icone::Informacao);
        return true;
    }

    std::vector<Mensagem> mensagens() const {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so callers read it without holding the lock while other threads add
        // messages.
        return m_mensagens;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Mensagem> m_mensagens;
};
