#pragma once

#include <QString>

namespace engine {
class ServerSession;
}

// Pieces of the stand-in's server routines that are worth testing on their own.
namespace erpdb::interno {

// The user-facing text of a database error's whole message (see MensagemErro.cpp).
QString mensagemUsuario(const QString& mensagemCompleta);

// The label text of a separation lot (see EtiquetaLote.cpp).
QString etiquetaLote(double dataLote, const QString& codigoProduto, qint64 sequenciaLote,
                     const QString& formato);

// The check behind "SET ROLE role IDENTIFIED BY senha" (see SenhaPapel.cpp).
void verificarPapel(engine::ServerSession& sessao, const QString& papel, const QString& senha);

}  // namespace erpdb::interno
