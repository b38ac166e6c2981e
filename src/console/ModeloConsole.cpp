#include "ModeloConsole.h"

#include "host/RotinasEstacao.h"

#include <cmath>

namespace console {

ModeloConsole::ModeloConsole(QObject* parent) : QObject(parent) {}

void ModeloConsole::aoMostrar() {
    m_dataProducao = std::floor(host::DataHoraServidor());
    m_nomeEstacao = host::NomeMaquina();
    m_status = kStatusAguardandoInicio;
    emit alterado();
}

}  // namespace console
