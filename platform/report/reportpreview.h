#pragma once

#include "reportdocument.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace wg::report {

class PageView;

// The preview of a laid-out report: one page at a time, zoomed to the page width or to the
// whole page, paged through, printed through the system's print dialog or saved as PDF.
// Pages may still be arriving while it is shown: pagesAdded() takes them in.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Chooses the printer and its settings; the system's print dialog unless replaced (tests).
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static void setPrinterChooser(PrinterChooser chooser);

    const Document& document() const { return *m_document; }
    qsizetype currentPage() const { return m_current; }
    void showPage(qsizetype index);
    void zoomToWidth();
    void zoomToPage();
    // Prints every page (after the print dialog); false when cancelled or the printer failed.
    bool print();
    // Asks for a file through the dialogs service and writes the PDF there.
    bool saveAsPdf();

public Q_SLOTS:
    void pagesAdded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateControls();

    std::shared_ptr<const Document> m_document;
    qsizetype m_current = 0;
    bool m_fitWidth = true;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_pdf = nullptr;
};

} // namespace wg::report
