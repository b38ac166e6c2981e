// Feeds the Oracle dialect's translator and Oracle's functions arbitrary input. Either may
// raise engine::Error; nothing may crash, and no result text may pass Oracle's cap.
//
// Input: one selector byte, then UTF-8 text. The text is translated as a statement, and,
// split at '|', gives the arguments of the function the selector picks: "n" is Null,
// "i<digits>" an integer, "f<number>" a float (inf, nan and 1e308 included), "d<number>" a
// date's day count, anything else text.
#include "engine/Errors.h"
#include "engine/OracleDialect.h"
#include "engine/OracleFunctions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

using engine::Variant;

Variant valueOf(const QString& piece) {
    const QString rest = piece.mid(1);
    if (piece == QLatin1String("n"))
        return Variant::null();
    if (piece.startsWith(QLatin1Char('i')))
        return Variant(rest.toLongLong());
    if (piece.startsWith(QLatin1Char('f')))
        return Variant(rest.toDouble());
    if (piece.startsWith(QLatin1Char('d')))
        return Variant::dateTime(rest.toDouble());
    return Variant(piece);
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    try {
        engine::translateOracle(
            text, [](const QString& name) { return name.startsWith(QLatin1String("ORVEX.PKG_")); },
            [](const QString& name) { return name.startsWith(QLatin1String("ORVEX")); });
    } catch (const engine::Error&) {
    }

    std::vector<Variant> args;
    for (const QString& piece : text.split(QLatin1Char('|')))
        args.push_back(valueOf(piece));
    const auto& functions = engine::oracle::builtins();
    const engine::oracle::Builtin& function = functions[selector % functions.size()];
    if (int(args.size()) < function.minArgs || int(args.size()) > function.maxArgs)
        return 0;
    engine::oracle::Nls nls;
    if (selector & 0x80) {
        nls.decimal = QLatin1Char(',');
        nls.group = QLatin1Char('.');
        nls.dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    }
    try {
        const Variant result = function.function(args, nls);
        if (result.type() == Variant::Type::Text && function.function != engine::oracle::nvl &&
            function.function != engine::oracle::decode &&
            function.function != engine::oracle::concatOperand) {
            require(result.toText().toUtf8().size() <= engine::oracle::kMaxTextBytes);
        }
    } catch (const engine::Error&) {
    }
    return 0;
}
