#pragma once

#include <functional>

namespace dialogs {

// The short warning sound of the station's windows (a rejected key, a standard message
// without its sound file). One seam, so that tests can hear it. Main thread.
void Bipe();
// Replaces the sound (an empty function restores the system beep).
void instalarBipe(std::function<void()> bipe);

}  // namespace dialogs
