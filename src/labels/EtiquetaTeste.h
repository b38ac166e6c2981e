#pragma once

#include <QString>

namespace labels {

// Prints one test label of layout idLayout on a printer port through a real label job
// (direct port, one copy, a new box number), with a record filled from the first open
// order item of the database "Data_Base": its product, line, company and order, the
// product's standard weights, today's server date and the product's shelf life. Waits
// until the job has finished; returns true when the label printed. Raises ErroEtiqueta when
// there is no open order item, or the database's error. The job's messages go through the
// operator seam, so with an operator that shows windows this must not run on the main
// thread.
bool ImprimirEtiquetaTeste(double idLayout, const QString& portaImpressora);

}  // namespace labels
