#pragma once

#include "bandreport.h"

#include <map>

namespace wg::report {

// Lays a banded report out on pages. Each page is handed on as soon as it is complete, so
// that a preview can show the first pages while the rest are still being laid out.
class BandLayout {
public:
    using PageReady = std::function<void(const Document& document, qsizetype pageIndex)>;

    BandLayout(Document& document, QDate printDate, PageReady pageReady = {});

    // Lays out every row of the set (nothing is laid out for an empty set) and finishes
    // the document.
    void run(const BandReport& report, const RowSet& rows);

private:
    void printRows(const BandReport& report, const RowSet& rows, const Row* master, qreal indent);
    void printBand(const Band& band, const Row& row, qreal indent);
    qreal bandHeight(const Band& band, const Row& row) const;
    void placeItem(const Item& item, const Row& row, QPointF origin);
    QString itemText(const Item& item, const Row& row) const;

    void startPage();
    void finishPage();
    void addToSums(const BandReport& report, const Row& row);
    void resetSums(const Band& band);

    Document& m_document;
    QDate m_printDate;
    PageReady m_pageReady;
    const BandReport* m_main = nullptr;
    Page* m_page = nullptr;
    qreal m_y = 0;
    qreal m_contentTop = 0;
    qreal m_bottom = 0;
    std::map<const Item*, double> m_sums;
};

} // namespace wg::report
