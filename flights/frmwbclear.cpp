/*
 * Lets the user choose a cutoff either as a number of days back from today or as a date, with the
 * two controls kept in step and limited to the range WBArchive allows. Today's date is captured
 * once at construction, so both controls and their limits count from that day. startErasure asks
 * for a yes/no answer and then a typed "Yes". Only after both does it hide the dialog and run
 * WBArchive::erase behind a working window with progress and Cancel. Every close, accepted or not,
 * goes through done, which saves the day count.
 */
#include "frmwbclear.h"

#include "wbarchive.h"
#include "datacore/dmops.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1027;
const QString kSection = QStringLiteral("frmWBClear");
} // namespace

TfrmWBClear::TfrmWBClear(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_today(os::Clock::nowLocal().date())
    , m_settings(new ui::TIniOut(this))
{
    setObjectName(QStringLiteral("frmWBClear"));
    setWindowTitle(tr("Erase W&B Information"));
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));

    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(tr("Weight and balance figures (CG, its limits and the gross weights) of the legs "
                                      "dated before the day below are erased for good. The legs themselves stay."),
                                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* form = new QFormLayout;
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("spnDayCount"));
    m_days->setRange(WBArchive::kMinimumDays, WBArchive::kMaximumDays);
    m_days->setSuffix(tr(" days"));
    form->addRow(tr("Erase W&&B information older than"), m_days);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpPriorTo"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(db::Session::displayDateFormat());
    // The date limits mirror the day limits: kMaximumDays back is the earliest date allowed and
    // kMinimumDays back the latest.
    m_date->setDateRange(m_today.addDays(-WBArchive::kMaximumDays), m_today.addDays(-WBArchive::kMinimumDays));
    form->addRow(tr("...dated prior to"), m_date);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    auto* start = buttons->addButton(tr("Start Erasure"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("btnStart"));
    buttons->addButton(QDialogButtonBox::Cancel);
    auto* help = buttons->addButton(QDialogButtonBox::Help);
    connect(start, &QPushButton::clicked, this, [this] { guarded([this] { startErasure(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);

    // The count and the date follow each other.
    connect(m_days, &QSpinBox::valueChanged, this, [this](int days) {
        const QSignalBlocker quiet(m_date);
        m_date->setDate(m_today.addDays(-days));
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        const QSignalBlocker quiet(m_days);
        // daysTo counts forward to today, so a date 10 days back gives 10.
        m_days->setValue(int(date.daysTo(m_today)));
    });
    // A stored count outside the allowed range is pulled back into it. The default is the minimum.
    const int days = std::clamp(m_settings->readInteger(kSection, QStringLiteral("DayCount"), WBArchive::kMinimumDays),
                                WBArchive::kMinimumDays, WBArchive::kMaximumDays);
    m_days->setValue(days);
    // Set explicitly because the spin box already starts at its minimum after setRange. When the
    // restored count equals that minimum, setValue emits nothing and the date would stay unset.
    m_date->setDate(m_today.addDays(-days));
    setFixedWidth(420);
}

void TfrmWBClear::startErasure()
{
    const QDate before = m_date->date();
    dialogs().beep();
    if (!dialogs().askYesNo(MessageTone::Warning,
                            tr("Are you sure you want to PERMANENTLY erase all W&B info in flights dated prior to %1?")
                                .arg(before.toString(db::Session::displayDateFormat()))))
        return;
    const std::optional<QString> typed =
        dialogs().inputText(windowTitle(), tr("Please confirm erasure by typing \"Yes\", then click OK"));
    // Cancelling the input, or typing anything other than "Yes" (ignoring case and surrounding
    // spaces), returns without erasing.
    if (!typed || typed->trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0)
        return;
    hide();
    dialogs().showWorking(windowTitle(), tr("Erasing W&B information..."), true, Dialogs::Animation::Search, true);
    // Runs however erase ends, whether it returns, is cancelled or throws. The working window
    // closes, and accept closes the dialog through done, which saves the day count.
    const auto finish = qScopeGuard([this] {
        dialogs().hideWorking();
        accept();
    });
    // After each progress report the callback returns false once Cancel has been pressed in the
    // working window.
    WBArchive::erase(*m_ops.adcOps(), before, [](int percent) {
        dialogs().setWorkingProgress(percent);
        return !dialogs().workingCancelled();
    });
}

void TfrmWBClear::done(int result)
{
    // Runs for Start, Cancel and idle close alike, so the last count shown is saved whether or not
    // anything was erased.
    m_settings->writeInteger(kSection, QStringLiteral("DayCount"), m_days->value());
    QDialog::done(result);
}

} // namespace wg
