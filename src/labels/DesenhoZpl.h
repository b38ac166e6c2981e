#pragma once

#include "RotuloZpl.h"

#include <QImage>
#include <QRect>
#include <QStringList>
#include <vector>

namespace labels {

// Draws one label format as the printer prints it: one pixel per dot, black on white, at
// dpi (203, 300 or 600) and the format's size (^PW, ^LL; 4 x 6 inches where it gives none).
// Barcodes are drawn from their modules, Code 128 in subset B unless the field asks for the
// automatic mode. A field that cannot be drawn (data its symbology refuses) is left out and
// described in problemas. areas receives, for each field in order, the rectangle it was drawn
// in (empty when it was left out). Needs a QGuiApplication (the offscreen platform will do);
// any thread may call once it exists.
QImage DesenharRotuloZpl(const RotuloZpl& rotulo, int dpi, QStringList* problemas = nullptr,
                         std::vector<QRect>* areas = nullptr);

// Every format of a ZPL text drawn, in order, with the problems of all of them.
std::vector<QImage> DesenharZpl(const QByteArray& zpl, int dpi, QStringList* problemas = nullptr);

// Draws every format of zpl and writes it as PNG: the first to arquivoPng, the next ones
// beside it with "-2", "-3", ... before the extension. Returns what was not drawn: the
// fields' problems and the skipped commands. Raises std::runtime_error when the text holds
// no format or a file cannot be written.
QStringList GravarPngZpl(const QByteArray& zpl, int dpi, const QString& arquivoPng);

// The resolution of a layout's printer setting ("1", "2", "3") in dots per inch; 203 for
// anything else, the printers' common one.
int DpiDaResolucao(const QString& resolucao);

}  // namespace labels
