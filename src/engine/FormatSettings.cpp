#include "FormatSettings.h"

#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;

// Built on first use, so that a library setting the formats while it loads never meets a
// copy that static initialisation resets afterwards.
FormatSettings& settings() {
    static FormatSettings current;
    return current;
}
}  // namespace

const FormatSettings& FormatSettings::current() {
    std::lock_guard lock(g_mutex);
    return settings();
}

void FormatSettings::setCurrent(const FormatSettings& value) {
    std::lock_guard lock(g_mutex);
    settings() = value;
}

}  // namespace engine
