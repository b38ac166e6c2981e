#pragma once

#include "engine/Variant.h"

#include <QString>

// The shared database routines the label subsystem uses, behind one small seam so that
// they can be the host's own once those land (same names, same contracts).
namespace labels::rotinas {

engine::Variant BuscarValor(const QString& tabela, const QString& coluna, const QString& chave,
                            const QString& condicao, const engine::Variant& valorChave);
int EmpresaAtual();
double ProximoSequencial(const QString& sequencia);
void RegistrarUsoLayout(const QString& nomeBanco, double idLayout);
QString NomeMaquina();
double DataHoraServidor();
QString HexParaTexto(const QByteArray& hexadecimal);

}  // namespace labels::rotinas
