#pragma once

// The library's entry points, called by the ERP host in this order: DBSync once its
// database connection is open, Ex_F_ProducaoAutomatizada each time the operator opens the
// console, LibExit before the host unloads the library. All three run on the host's main
// thread. A database error is not caught: it reaches the host's call. The library starts up
// on the first call of DBSync or Ex_F_ProducaoAutomatizada (its application object when the
// host has none, the operator, the error dialog, the data module, the process formats).

namespace engine {
class Connection;
}
namespace console {
class TF_ProducaoAutomatizada;
}

#define PRODUCAO_AUTOMATICA_EXPORT __attribute__((visibility("default")))

extern "C" {
// Adopts the host's open connection (the second argument; the others are not used),
// rebuilds the connection parameters from the host's session rows and selects the language.
PRODUCAO_AUTOMATICA_EXPORT void DBSync(void* reservado1, engine::Connection* conexaoHost,
                                       void* reservado3);
// Creates the console and opens it, modal when the flag (second argument) is non-zero.
PRODUCAO_AUTOMATICA_EXPORT void Ex_F_ProducaoAutomatizada(void* reservado, unsigned char modal);
// Releases the process-wide objects; a later DBSync or Ex_F_ProducaoAutomatizada starts the
// library again.
PRODUCAO_AUTOMATICA_EXPORT void LibExit();
}

namespace host {

// Second half of Ex_F_ProducaoAutomatizada. Modal: refuses a console whose server clock
// is more than three hours from the local clock (warning, console not shown), otherwise
// shows it and waits for it to close; the form is freed in both cases. Non-modal: shows it
// and returns at once (the form frees itself when closed); no clock comparison.
void AbrirConsole(console::TF_ProducaoAutomatizada* console, bool modal);

}  // namespace host
