#pragma once

#include "Variant.h"

#include <QChar>
#include <QString>
#include <vector>

namespace engine::oracle {

// What the functions read of the session: its number characters (NLS_NUMERIC_CHARACTERS)
// and its date format (NLS_DATE_FORMAT), used where Oracle turns a number or a date into
// text without a format.
struct Nls {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    QString dateFormat = QStringLiteral("DD-MON-RR");
};

// Oracle caps a text result of SQL at this many bytes (VARCHAR2).
inline constexpr int kMaxTextBytes = 4000;

// Oracle's built-in functions of the subset, on plain values. A Null argument where
// Oracle gives Null gives Null; an empty text result is Null, as in Oracle. A value out of
// range (a date past the year 9999, a number that is not finite, a count too big for an
// integer) raises DatabaseError with Oracle's message, never undefined behaviour.
Variant nvl(const std::vector<Variant>& args, const Nls& nls = {});
Variant decode(const std::vector<Variant>& args, const Nls& nls = {});
// numbers, or dates with 'DD'/'MM'/'YYYY'
Variant trunc(const std::vector<Variant>& args, const Nls& nls = {});
Variant toChar(const std::vector<Variant>& args, const Nls& nls = {});  // dates, numbers, NLS
Variant lpad(const std::vector<Variant>& args, const Nls& nls = {});
Variant rpad(const std::vector<Variant>& args, const Nls& nls = {});
Variant substr(const std::vector<Variant>& args, const Nls& nls = {});
Variant instr(const std::vector<Variant>& args, const Nls& nls = {});
// A value as Oracle turns it into text for '||': a number in the session's number
// characters (12 gives "12", 0.5 gives ".5"), a date in the session's date format. Null
// gives an empty text, as '||' reads Null.
Variant concatOperand(const std::vector<Variant>& args, const Nls& nls = {});

using Function = Variant (*)(const std::vector<Variant>&, const Nls&);

// A function of the subset under the name the dialect gives it in SQLite, with the number
// of arguments Oracle accepts; callers check the count before they call.
struct Builtin {
    const char* sqliteName;
    Function function;
    int minArgs;
    int maxArgs;
};
const std::vector<Builtin>& builtins();

// Oracle's text of a number converted without a format.
QString numberToText(double value, QChar decimal);

}  // namespace engine::oracle
