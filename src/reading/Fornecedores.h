#pragma once

#include <QString>

namespace reading {

// The conveyor suppliers a line names (compared exactly, case-sensitive).
inline QString kAplipack() {
    return QStringLiteral("Aplipack");
}
inline QString kTorfresma() {
    return QStringLiteral("Torfresma");
}
inline QString kAsuan() {
    return QStringLiteral("Asuan");
}

}  // namespace reading
