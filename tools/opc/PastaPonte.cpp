#include "PastaPonte.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace opc {
namespace {

// The folder of the file this code was loaded from: the OPC library, or the program it is
// linked into.
std::filesystem::path pastaDoModulo() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&pastaPonteOpcUa), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::filesystem::path pastaDoPrograma() {
    std::error_code erro;
    const auto programa = std::filesystem::read_symlink("/proc/self/exe", erro);
    return erro ? std::filesystem::path() : programa.parent_path();
}

}  // namespace

std::string pastaPonteOpcUa() {
    const std::filesystem::path instaladas[] = {
        pastaDoModulo() / OPC_PONTE_DA_BIBLIOTECA,
        pastaDoPrograma() / OPC_PONTE_DO_PROGRAMA,
    };
    for (const auto& pasta : instaladas) {
        std::error_code erro;
        if (!pasta.parent_path().empty() &&
            std::filesystem::is_regular_file(pasta / "ponte.js", erro)) {
            return pasta.lexically_normal().string();
        }
    }
    return OPC_PONTE_OPCUA;
}

}  // namespace opc
