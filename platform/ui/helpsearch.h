#pragma once

#include <QList>
#include <QString>

namespace wg::ui {

// The help pages that hold every word of a search, best first (most occurrences).
struct HelpHit {
    QString file;
    QString title; // the page's <h1>, else its file name
    int count = 0;
};
QList<HelpHit> SearchHelp(const QString& helpFolder, const QString& words);

} // namespace wg::ui
