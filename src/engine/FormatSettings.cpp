#include "FormatSettings.h"

#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
FormatSettings g_settings;
}  // namespace

const FormatSettings& FormatSettings::current() {
    std::lock_guard lock(g_mutex);
    return g_settings;
}

void FormatSettings::setCurrent(const FormatSettings& settings) {
    std::lock_guard lock(g_mutex);
    g_settings = settings;
}

}  // namespace engine
