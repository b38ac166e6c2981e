/*
 * Bipe plays the function set by instalarBipe when one is set and falls back to QApplication::beep
 * otherwise.
 */
#include "SinalSonoro.h"

#include <QApplication>

namespace dialogs {
namespace {
// A function-local static, so it exists before any call.
std::function<void()>& bipeInstalado() {
    static std::function<void()> bipe;
    return bipe;
}
}  // namespace

void Bipe() {
    if (bipeInstalado()) {
        bipeInstalado()();
    } else {
        QApplication::beep();
    }
}

void instalarBipe(std::function<void()> bipe) {
    bipeInstalado() = std::move(bipe);
}

}  // namespace dialogs
