/*
 * Shows a frameless splash window with the program name and a progress bar, centred on the primary
 * screen. setProgress moves the bar and then runs pending events, so the window repaints while
 * start-up work keeps the thread busy.
 */
#include "banner.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace wg {

TfrmBanner::TfrmBanner()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmBanner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    auto* title = new QLabel(tr("Wingledger"), this);
    QFont font = title->font();
    font.setPointSize(font.pointSize() * 3);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* loading = new QLabel(tr("Loading..."), this);
    loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(loading);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    // The width is at least 360 and the height follows the layout's hint. The size is fixed before
    // centring, so rect() already has its final extent when the move is computed.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmBanner::setProgress(int percent)
{
    m_progress->setValue(percent);
    // User input events stay queued rather than being handled in the middle of start-up; only
    // paint and other events run here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace wg
