/*
 * A progress dialog for an archive run. progress() hands the run two callbacks: one shows the
 * current item and its percentage, the other asks whether to go on. That answer turns false once
 * Cancel is clicked or Esc calls reject().
 */
#include "frmzipstatus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace wg::ui {

TfrmZipStatus::TfrmZipStatus(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_action(new QLabel(tr("Working..."), this))
    , m_meter(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmZipStatus"));
    setWindowTitle(caption);
    m_action->setObjectName(QStringLiteral("lblActionString"));
    m_action->setMinimumWidth(340);
    m_meter->setObjectName(QStringLiteral("ggeItemProgress"));
    m_meter->setRange(0, 100);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &TfrmZipStatus::cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_action);
    layout->addWidget(m_meter);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
}

archive::Progress TfrmZipStatus::progress(const QString& action)
{
    archive::Progress p;
    // The action prefix is captured by value. For example, item "a.txt" at 40 shows the action,
    // then "a.txt", then spaces, with the bar at 40. Any percentage of 100 or more resets the bar
    // to 0 and shows "Finished".
    p.onItem = [this, action](const QString& item, int percent) {
        if (percent >= 100) {
            m_meter->setValue(0);
            m_action->setText(tr("Finished   "));
        } else {
            m_action->setText(action + item + QStringLiteral("   "));
            m_meter->setValue(percent);
        }
        // Lets the dialog repaint and deliver a Cancel click while the run keeps the same thread
        // busy.
        QCoreApplication::processEvents();
    };
    // Read on each call; once set, m_cancelled is never cleared.
    p.proceed = [this] { return !m_cancelled; };
    return p;
}

} // namespace wg::ui
