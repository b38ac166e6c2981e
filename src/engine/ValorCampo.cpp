/*
 * Reads one column of a query's current row. An inactive query gives Null, but a name the open
 * statement does not return raises Error.
 */
#include "ValorCampo.h"

#include "Errors.h"
#include "Query.h"

#include <algorithm>

namespace engine {

Variant FieldValueOrNull(const Query& query, QAnyStringView name) {
    if (!query.active()) {
        return Variant::null();
    }
    const QStringList columns = query.fieldNames();
    // Names are matched ignoring case, so "id" finds a column returned as ID.
    const bool returned =
        std::any_of(columns.begin(), columns.end(), [name](const QString& coluna) {
            return QAnyStringView::compare(coluna, name, Qt::CaseInsensitive) == 0;
        });
    if (!returned) {
        throw Error(QStringLiteral("Field '%1' not found").arg(name.toString()));
    }
    const Variant* value = query.findField(name);
    return value ? *value : Variant::null();
}

}  // namespace engine
