#include "ValorCampo.h"

#include "Errors.h"
#include "Query.h"

namespace engine {

Variant FieldValueOrNull(const Query& query, const QString& name) {
    if (!query.active()) {
        return Variant::null();
    }
    if (!query.fieldNames().contains(name, Qt::CaseInsensitive)) {
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    }
    return query.Eof() ? Variant::null() : query.FieldByName(name).value();
}

}  // namespace engine
