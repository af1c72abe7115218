/*
 * Keeps a TDateFilter and four input widgets in step. A new choice runs choiceChanged, which
 * enables and labels the fields and then calls recompute. recompute copies the choice and count
 * into the filter, has the filter compute its range against today's local date, and writes the
 * count and dates back into the widgets. Typed dates go straight into the filter only for a fixed
 * range, and m_showing stops recompute's own writes from being taken as typing. The plus and minus
 * keys step the count box through an event filter.
 */
#include "daterangepanel.h"

#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/ui/dbcontrols.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace wg {

namespace {
// Asked afresh each time, so every computation and every default date uses the local day at that
// moment.
QDate today() { return os::Clock::nowLocal().date(); }
} // namespace

DateRangePanel::DateRangePanel(TDateFilter& filter, bool withNext, QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_choice(new QComboBox(this))
    , m_countLabel(new QLabel(tr("Days"), this))
    , m_count(new QLineEdit(this))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
{
    m_choice->setObjectName(QStringLiteral("cbxDateOp"));
    m_choice->addItems(TDateFilter::choiceTexts(withNext));
    m_choice->setMaxVisibleItems(16);
    m_countLabel->setObjectName(QStringLiteral("lblDateCt"));
    m_count->setObjectName(QStringLiteral("edtDateCt"));
    // Counts are whole numbers from 0 to 9999, which matches the four-character limit set below.
    m_count->setValidator(new QIntValidator(0, 9999, m_count));
    m_count->setMaxLength(4);
    m_count->setMaximumWidth(70);
    // Lets eventFilter see plus and minus before the line edit types them.
    m_count->installEventFilter(this);
    m_countLabel->setBuddy(m_count);
    m_from->setObjectName(QStringLiteral("edtDateFr"));
    m_to->setObjectName(QStringLiteral("edtDateTo"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(db::Session::displayDateFormat());
        edit->setCalendarPopup(true);
        edit->setDate(today());
        edit->setMinimumWidth(120);
    }

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_choice, 0, 0, 1, 4);
    layout->addWidget(m_countLabel, 1, 0);
    layout->addWidget(m_count, 1, 1);
    auto* fromLabel = new QLabel(tr("From"), this);
    fromLabel->setBuddy(m_from);
    layout->addWidget(fromLabel, 2, 0);
    layout->addWidget(m_from, 2, 1, 1, 2);
    auto* toLabel = new QLabel(tr("To"), this);
    toLabel->setBuddy(m_to);
    layout->addWidget(toLabel, 3, 0);
    layout->addWidget(m_to, 3, 1, 1, 2);
    layout->setColumnStretch(3, 1);

    connect(m_choice, &QComboBox::currentIndexChanged, this, &DateRangePanel::choiceChanged);
    connect(m_count, &QLineEdit::editingFinished, this, &DateRangePanel::recompute);
    // A fixed range takes the dates as they are typed.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // m_showing is true while recompute writes computed dates, so those writes never reach the
        // filter as if typed.
        if (!m_showing && m_filter.choice == TDateFilter::FixedRange)
            m_filter.from = date;
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!m_showing && m_filter.choice == TDateFilter::FixedRange)
            m_filter.to = date;
    });

    // Both ends default to today, so a fixed range starts as the single current day.
    if (!m_filter.from.isValid())
        m_filter.from = today();
    if (!m_filter.to.isValid())
        m_filter.to = today();
    m_count->setText(QString::number(m_filter.count));
    m_choice->setCurrentIndex(m_filter.choice);
    // After addItems the index is already 0, and setCurrentIndex(0) emits nothing, so this call
    // makes sure the fields are set up and the range is computed at least once.
    choiceChanged();
}

void DateRangePanel::setDatesEditable(bool editable)
{
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setReadOnly(!editable);
        edit->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
        edit->setCalendarPopup(editable);
        QPalette palette = edit->palette();
        // An editable box gets the panel's own base colour back; a read-only one gets the shared
        // read-only colour.
        palette.setColor(QPalette::Base, editable ? QWidget::palette().color(QPalette::Base) : ui::readOnlyColour());
        edit->setPalette(palette);
    }
}

QString DateRangePanel::countUnit(int choice)
{
    switch (choice) {
    case TDateFilter::PastDays:
    case TDateFilter::NextDays:
        return tr("Days");
    case TDateFilter::PastMonths:
    case TDateFilter::NextMonths:
        return tr("Months");
    case TDateFilter::PastYears:
    case TDateFilter::NextYears:
        return tr("Years");
    default:
        // Counted choices without a day, month or year unit fall here; for the year-based ones the
        // count holds a year number.
        return tr("Year");
    }
}

void DateRangePanel::choiceChanged()
{
    const int choice = m_choice->currentIndex();
    // Relies on the choice order: every choice from PastDays onwards takes a count, except
    // FixedRange, which uses the typed dates instead.
    const bool counted = choice >= TDateFilter::PastDays && choice != TDateFilter::FixedRange;
    m_countLabel->setEnabled(counted);
    m_count->setEnabled(counted);
    m_from->setEnabled(choice != TDateFilter::AllDates);
    m_to->setEnabled(choice != TDateFilter::AllDates);
    // Only a fixed range lets the user type dates; every other choice shows the computed dates
    // read-only.
    setDatesEditable(choice == TDateFilter::FixedRange);
    if (choice == TDateFilter::FixedRange)
        m_from->setFocus();
    if (counted) {
        m_countLabel->setText(countUnit(choice));
        // For the year-based choices, the count is replaced by the current year each time one of
        // them is chosen.
        if (choice >= TDateFilter::CalendarYear && choice <= TDateFilter::DecemberOf)
            m_count->setText(QString::number(today().year()));
        m_count->setFocus();
        m_count->selectAll();
    }
    recompute();
}

void DateRangePanel::recompute()
{
    m_filter.choice = m_choice->currentIndex();
    // An empty count reads as 0.
    m_filter.count = m_count->text().toInt();
    m_filter.Compute(today());
    m_showing = true;
    // Shows whatever count Compute left in the filter, not just what was typed.
    m_count->setText(QString::number(m_filter.count));
    m_from->setDate(m_filter.from);
    m_to->setDate(m_filter.to);
    m_showing = false;
}

void DateRangePanel::stepCount(int sign)
{
    // Clamped at zero, so a count of 0 stepped down stays 0.
    m_count->setText(QString::number(std::max(0, m_count->text().toInt() + sign)));
    recompute();
}

bool DateRangePanel::eventFilter(QObject* watched, QEvent* event)
{
    // "+" and "-" step the count instead of being typed.
    if (watched == m_count && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
            stepCount(key == Qt::Key_Plus ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wg
