/*
 * Lists the .html pages of a folder, except contents.html, and strips their markup. It keeps only
 * pages that contain every search word as a case-insensitive substring. Each page is scored by its
 * total number of matches, and pages are sorted best first. Ties keep file-name order.
 */
#include "helpsearch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace wg::ui {

QList<HelpHit> SearchHelp(const QString& helpFolder, const QString& words)
{
    // simplified() collapses whitespace, so a blank search returns no hits without reading any
    // file.
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<HelpHit> hits;
    if (wanted.isEmpty())
        return hits;
    const QDir folder(helpFolder);
    // Non-greedy and matching across lines, so it takes the first <h1> even when it spans several
    // lines.
    static const QRegularExpression heading(QStringLiteral("<h1[^>]*>(.*?)</h1>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (name == QLatin1String("contents.html"))
            continue;
        QFile file(folder.filePath(name));
        // Files that cannot be opened are skipped without notice.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
        int count = 0;
        bool all = true;
        for (const QString& word : wanted) {
            // Substring counts: "tax" also matches "taxes". Example: searching "tax vat" in a page
            // with three "tax" and one "vat" gives 4. A page with no "vat" is dropped.
            const int n = int(text.count(word, Qt::CaseInsensitive));
            all = all && n > 0;
            count += n;
        }
        if (!all)
            continue;
        const QRegularExpressionMatch title = heading.match(html);
        // The heading's inner markup is turned into plain text; the file name is used when there
        // is no heading.
        hits.append({name, title.hasMatch() ? QTextDocumentFragment::fromHtml(title.captured(1)).toPlainText().trimmed() : name,
                     count});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const HelpHit& a, const HelpHit& b) { return a.count > b.count; });
    return hits;
}

} // namespace wg::ui
