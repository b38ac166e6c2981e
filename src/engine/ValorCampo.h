#pragma once

#include "Variant.h"

#include <QString>

namespace engine {

class Query;

// The value of a column of the current row, read where an empty result means "absent":
// Null when the query is not open or has no current row. A name the open statement does
// not return still raises, so a misspelt column is never read as absent.
Variant FieldValueOrNull(const Query& query, const QString& name);

}  // namespace engine
