#pragma once

#include "reportdocument.h"

class QPainter;

namespace wg::report {

// The height in points that a text needs in a given width, laid out with the system's fonts
// as every output draws it (wrapped at word boundaries when wrap is set).
qreal textHeight(const QString& text, const QFont& font, qreal width, bool wrap);
// The width in points of a text on one line.
qreal textWidth(const QString& text, const QFont& font);

// Draws one page of a document on a painter whose device shows the whole sheet; the page's
// points are scaled to the device's resolution.
void paintPage(QPainter& painter, const Document& document, qsizetype pageIndex);

// Headless outputs; both throw std::runtime_error when the file cannot be written.
void writePdf(const Document& document, const QString& path);
// One PNG per page: <base>-1.png, <base>-2.png, ... at the given resolution. Returns the files.
QStringList writePngs(const Document& document, const QString& basePath, int dotsPerInch = 100);

} // namespace wg::report
