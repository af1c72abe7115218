/*
 * Builds the non-modal progress window and updates it while work runs on the same thread. Every
 * setter changes a control and then processes pending events, which is what lets the window
 * repaint and an Abort press register. The work has to poll cancelled to learn of the press.
 */
#include "workingwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg::ui {

WorkingWindow::WorkingWindow(const QString& caption, const QString& status, bool showProgress, bool showAnimation,
                             bool showAbort, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWorking"));
    setWindowTitle(caption);
    // Non-modal, so show returns and the caller's work can go on.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_status = new QLabel(status, this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_status->setMinimumWidth(300); // the window is at least that wide
    // An empty status starts with the line hidden; setStatus shows it again.
    m_status->setVisible(!status.isEmpty());
    layout->addWidget(m_status);
    // An endless bar stands in for the system's search animation.
    m_animation = new QProgressBar(this);
    // A range of zero to zero makes the bar run endlessly with no value.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setVisible(showAnimation);
    layout->addWidget(m_animation);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(showProgress);
    layout->addWidget(m_progress);
    m_abort = new QPushButton(tr("Abort"), this);
    m_abort->setObjectName(QStringLiteral("btnAbort"));
    m_abort->setVisible(showAbort);
    // Abort only beeps and sets the flag; the window stays up until it is deleted.
    connect(m_abort, &QPushButton::clicked, this, [this] {
        QApplication::beep();
        m_cancelled = true;
    });
    layout->addWidget(m_abort, 0, Qt::AlignHCenter);
    // The window takes the size of its visible contents and cannot be resized; it grows when a
    // hidden part is shown later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WorkingWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    repaintNow();
}

void WorkingWindow::setStatus(const QString& status)
{
    m_status->setText(status);
    m_status->setVisible(true);
    repaintNow();
}

void WorkingWindow::setProgress(int percent)
{
    // Values are clamped, so 140 shows 100 and -5 shows 0; the bar is shown even if the window was
    // built without it.
    m_progress->setValue(qBound(0, percent, 100));
    m_progress->setVisible(true);
    repaintNow();
}

void WorkingWindow::repaintNow()
{
    // Let paint messages through (the work runs on this thread), and the Abort press.
    QApplication::processEvents();
}

} // namespace wg::ui
