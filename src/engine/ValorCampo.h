#pragma once

#include "Variant.h"

#include <QAnyStringView>

namespace engine {

class Query;

// The value of a column of the current row, read where an empty result means "absent":
// Null when the query is not open or has no current row. A name the open statement does
// not return still raises, so a misspelt column is never read as absent. The name may be a
// literal ("ID"), a QLatin1StringView or a QString.
Variant FieldValueOrNull(const Query& query, QAnyStringView name);

}  // namespace engine
