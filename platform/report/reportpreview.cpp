/*
 * A preview window for a Document that may still be growing. PageView paints one page into an
 * image whose resolution matches the zoom. ReportPreview keeps the current page index, the zoom
 * mode and the toolbar in step through updateControls, which every navigation, zoom, viewport
 * resize and pagesAdded call ends in. Printing and saving a PDF stay disabled until the document
 * is complete, since before then a page-count text still reads ?. Printing asks a chooser
 * function, held in a static shared by every preview, for the printer.
 */
#include "reportpreview.h"

#include "pagerenderer.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg::report {

namespace {

ReportPreview::PrinterChooser& printerChooser()
{
    // The default shows the standard print dialog; setPrinterChooser replaces it for every preview
    // in the process.
    static ReportPreview::PrinterChooser chooser = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

} // namespace

// One page drawn at the zoom of the preview, on a white sheet with a shadow.
class PageView : public QWidget {
public:
    PageView(const Document& document, QWidget* parent)
        : QWidget(parent)
        , m_document(document)
    {
    }

    void setPage(qsizetype index, qreal pixelsPerPoint)
    {
        m_index = index;
        m_scale = pixelsPerPoint;
        const QSizeF points = m_document.setup().pageSize();
        // Example: a Letter page at 1.25 pixels per point is 765 by 990 pixels, plus an 8-pixel
        // border on each side.
        setFixedSize((points * m_scale).toSize() + QSize(2 * kBorder, 2 * kBorder));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect sheet = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(sheet, Qt::white);
        // Before any page exists, or for an index out of range, only the blank sheet shows.
        if (m_index < 0 || m_index >= m_document.pageCount())
            return;
        // Drawn into an image of the sheet's resolution so the page's own scaling applies.
        QImage image(sheet.size(), QImage::Format_RGB32);
        // The image gets scale × 72 dots per inch, so paintPage's dpi/72 scale equals the zoom; a
        // zoom of 1.25 gives 90 dpi.
        const int dotsPerMetre = qRound(m_scale * 72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        {
            QPainter pagePainter(&image);
            paintPage(pagePainter, m_document, m_index);
        }
        painter.drawImage(sheet.topLeft(), image);
        painter.setPen(Qt::gray);
        painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    }

private:
    static constexpr int kBorder = 8;
    const Document& m_document;
    qsizetype m_index = -1;
    qreal m_scale = 1;
};

ReportPreview::ReportPreview(std::shared_ptr<const Document> document, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_document(std::move(document))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_document->title().isEmpty() ? tr("Print Preview") : tr("Print Preview - %1").arg(m_document->title()));
    // The window deletes itself on close; the document lives as long as some holder, this one
    // included, keeps a shared pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);

    const auto button = [this](const QString& name, const QString& tip, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        return b;
    };
    m_print = button(QStringLiteral("btnPrint"), tr("Print..."), QStyle::SP_DialogSaveButton);
    m_print->setText(tr("&Print..."));
    m_print->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pdf = button(QStringLiteral("btnSavePdf"), tr("Save as PDF..."), QStyle::SP_FileIcon);
    m_pdf->setText(tr("Save as P&DF..."));
    m_pdf->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* width = button(QStringLiteral("btnPageWidth"), tr("Zoom to page width"), QStyle::SP_TitleBarMaxButton);
    auto* whole = button(QStringLiteral("btnWholePage"), tr("Whole page"), QStyle::SP_TitleBarNormalButton);
    m_first = button(QStringLiteral("btnFirstPage"), tr("First page"), QStyle::SP_MediaSkipBackward);
    m_previous = button(QStringLiteral("btnPriorPage"), tr("Previous page"), QStyle::SP_MediaSeekBackward);
    m_next = button(QStringLiteral("btnNextPage"), tr("Next page"), QStyle::SP_MediaSeekForward);
    m_last = button(QStringLiteral("btnLastPage"), tr("Last page"), QStyle::SP_MediaSkipForward);
    auto* close = button(QStringLiteral("btnClose"), tr("Close the preview"), QStyle::SP_DialogCloseButton);
    close->setText(tr("&Close"));
    close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_print, m_pdf, width, whole, m_first, m_previous})
        bar->addWidget(w);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addStretch();
    bar->addWidget(close);

    // The view keeps only a reference to the document, which m_document keeps alive for the
    // preview's lifetime.
    m_view = new PageView(*m_document, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // The filter follows viewport resizes to refit the zoom.
    m_scroll->viewport()->installEventFilter(this);

    connect(m_print, &QToolButton::clicked, this, [this] { print(); });
    connect(m_pdf, &QToolButton::clicked, this, [this] { saveAsPdf(); });
    connect(width, &QToolButton::clicked, this, &ReportPreview::zoomToWidth);
    connect(whole, &QToolButton::clicked, this, &ReportPreview::zoomToPage);
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_document->pageCount() - 1); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    resize(900, 700);
    // Sets the first zoom and disables what the current page count does not allow yet.
    updateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPrinterChooser(PrinterChooser chooser) { printerChooser() = std::move(chooser); }

void ReportPreview::showPage(qsizetype index)
{
    // With no pages yet there is nothing to show, and the index stays as it was.
    if (m_document->pageCount() == 0)
        return;
    // Requests out of range, such as next on the last page, stay on the nearest page.
    m_current = std::clamp<qsizetype>(index, 0, m_document->pageCount() - 1);
    updateControls();
}

void ReportPreview::zoomToWidth()
{
    m_fitWidth = true;
    updateControls();
}

void ReportPreview::zoomToPage()
{
    m_fitWidth = false;
    updateControls();
}

void ReportPreview::pagesAdded() { updateControls(); }

void ReportPreview::updateControls()
{
    const QSizeF points = m_document->setup().pageSize();
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    const qreal byWidth = room.width() / points.width();
    // Example: a 900 by 700 viewport leaves 876 by 676, so a Letter page gets 1.43 by width and
    // 0.85 by height; whole page uses 0.85. No zoom goes below 0.2.
    const qreal scale = std::max(0.2, m_fitWidth ? byWidth : std::min(byWidth, room.height() / points.height()));
    m_view->setPage(m_current, scale);
    const qsizetype count = m_document->pageCount();
    // The trailing dots show that more pages may still come.
    m_pageLabel->setText(m_document->complete() ? tr("Page %1 of %2").arg(m_current + 1).arg(count)
                                                : tr("Page %1 of %2...").arg(m_current + 1).arg(count));
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_last->setEnabled(m_current + 1 < count);
    // Print and PDF wait for the last page, when the page count is known and every page exists.
    m_print->setEnabled(m_document->complete());
    m_pdf->setEnabled(m_document->complete());
}

bool ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document->title());
    printer.setPageLayout(m_document->setup().pageLayout());
    // Full page puts the painter's origin at the sheet's corner, matching the margins the report
    // draws itself.
    printer.setFullPage(true);
    if (!printerChooser()(printer, this))
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        dialogs().message(MessageTone::Error, tr("The printer could not be started."));
        return false;
    }
    // The dialog's page numbers start at 1 and are 0 when no range is chosen; pages 2 to 5 of a
    // 3-page document print indexes 1 to 2.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last = printer.toPage() > 0 ? std::min<int>(printer.toPage(), m_document->pageCount()) - 1
                                          : int(m_document->pageCount()) - 1;
    for (int i = first; i <= last; ++i) {
        // begin opened the first page; each later one needs newPage.
        if (i > first)
            printer.newPage();
        paintPage(painter, *m_document, i);
    }
    // Returns whether the painter ended without error.
    return painter.end();
}

bool ReportPreview::saveAsPdf()
{
    QString name = m_document->title().isEmpty() ? tr("Report") : m_document->title();
    // Characters that Windows file names do not allow become underscores.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    const std::optional<QString> path =
        dialogs().saveFile(tr("Save as PDF"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           name + QStringLiteral(".pdf"), tr("PDF files (*.pdf)"));
    if (!path)
        return false;
    try {
        writePdf(*m_document, *path);
    } catch (const std::exception&) {
        // writePdf throws on failure; the user gets a message instead and false is returned.
        dialogs().message(MessageTone::Error, tr("The file %1 could not be written.").arg(*path));
        return false;
    }
    return true;
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_current + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_current - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(m_document->pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Escape:
        close();
        return;
    default:
        break;
    }
    // Keys not handled here, Home and End without Ctrl among them, go to the base class.
    QWidget::keyPressEvent(event);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The zoom follows the room the page area has, whenever it changes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateControls();
    // The event is passed on, not consumed, so the viewport still handles its resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace wg::report
