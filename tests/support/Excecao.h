#pragma once

#include <QString>
#include <exception>
#include <utility>

// The message of the exception of type E that the action raises, or "<no error>" when it
// raises none; an exception of another type escapes and fails the test. Compared with the
// expected text in an EXPECT_EQ, a wrong type, a wrong message and a missing error all
// show in the failure.
template <typename E = std::exception, typename Acao>
QString mensagemDaExcecao(Acao&& acao) {
    try {
        std::forward<Acao>(acao)();
    } catch (const E& erro) {
        return QString::fromUtf8(erro.what());
    }
    return QStringLiteral("<no error>");
}
