/*
 * Builds one panel for each search field marked to be asked for, chosen by the field's kind. Each
 * panel registers a closure in m_apply that writes its value into the very SearchField it was made
 * for. The closures hold references into the caller's list, so the list must not change size while
 * the dialog is open. accept runs the closures in order, and the first one that returns a message
 * undoes every change and keeps the dialog open. AskSearchValues opens the dialog only when the
 * query is built from the pages and has a field to ask for.
 */
#include "dlgautosearch.h"

#include "daterangepanel.h"
#include "datacore/commonroutines.h"
#include "platform/os/clock.h"
#include "platform/ui/helpviewer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1052;
} // namespace

TmyAutoSearchDialog::TmyAutoSearchDialog(QList<SearchField>& fields, ItemPicker pickItems, QWidget* parent)
    : QDialog(parent)
    , m_fields(fields)
    , m_pickItems(std::move(pickItems))
{
    setObjectName(QStringLiteral("dlgAutoSearch"));
    setWindowTitle(tr("Report Search Filter (press F1 for help)"));
    auto* panels = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panels);
    for (SearchField& field : m_fields) {
        // Fields not asked for get no panel and are left untouched on OK.
        if (!field.autoSearch)
            continue;
        QWidget* panel = nullptr;
        if (field.kind == SearchKind::Date)
            panel = datePanel(field);
        else if (field.kind == SearchKind::Number)
            panel = numberPanel(field);
        else if (field.kind == SearchKind::Logical && field.field.compare(QLatin1String("COMPONENT"), Qt::CaseInsensitive) == 0)
            panel = choicePanel(field, {tr("Components"), tr("Inspections"), tr("Both")}, &SearchCriteria::SetComponent);
        else if (field.kind == SearchKind::Logical)
            panel = choicePanel(field, {tr("True"), tr("False"), tr("Either")}, &SearchCriteria::SetLogical);
        else
            panel = textPanel(field);
        // Each branch also appends exactly one closure to m_apply, so m_apply.size() counts the
        // panels.
        panelLayout->addWidget(panel);
    }
    panelLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(panels);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TmyAutoSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TmyAutoSearchDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    // The height starts at 140 and grows by 130 per panel, stopping at 640: three panels give 530,
    // and four would give 660, so they get 640.
    resize(460, std::min(640, 140 + 130 * int(m_apply.size())));
}

QWidget* TmyAutoSearchDialog::datePanel(SearchField& field)
{
    auto* box = new QGroupBox(field.alias, this);
    box->setObjectName(QStringLiteral("pnl") + field.field);
    auto* layout = new QVBoxLayout(box);
    auto* within = new QComboBox(box);
    within->addItems({tr("is within"), tr("is not within")});
    // "Is not within" is preselected only for an active field whose operator is NotBetween.
    within->setCurrentIndex(field.active && field.op == SearchOperator::NotBetween ? 1 : 0);
    // The range panel holds this filter by reference, so sharing it with the apply closure keeps
    // it alive after this method returns.
    auto filter = std::make_shared<TDateFilter>();
    filter->count = 0;
    // withNext is true, so the next-period choices are offered here.
    auto* range = new DateRangePanel(*filter, true, box);
    layout->addWidget(within);
    layout->addWidget(range);
    m_apply << [&field, within, filter, range] {
        // A count still being typed counts.
        range->recompute();
        // The range is computed against today's local date; a date panel never refuses.
        SearchCriteria::SetDateRange(field, within->currentIndex() == 0, *filter, os::Clock::nowLocal().date());
        return QString();
    };
    return box;
}

QWidget* TmyAutoSearchDialog::textPanel(SearchField& field)
{
    auto* box = new QGroupBox(field.alias, this);
    box->setObjectName(QStringLiteral("pnl") + field.field);
    auto* layout = new QHBoxLayout(box);
    auto* op = new QComboBox(box);
    op->addItems(SearchCriteria::TextChoiceTexts());
    auto* value = new QLineEdit(box);
    const auto [choice, text] = SearchCriteria::TextOf(field);
    op->setCurrentIndex(choice);
    value->setText(text);
    // Choices from IsBlank on need no value, so the value box is hidden for them.
    const auto showValue = [op, value] { value->setVisible(op->currentIndex() < SearchCriteria::IsBlank); };
    connect(op, &QComboBox::currentIndexChanged, box, showValue);
    showValue();
    layout->addWidget(op);
    layout->addWidget(value, 1);
    if (IsItemField(field.field) && m_pickItems) {
        // A code list's items are picked from the list; they are kept in capitals.
        connect(value, &QLineEdit::textEdited, value, [value](const QString& text) {
            // setText moves the cursor to the end, so its place is saved and restored around the
            // capitalising.
            const int at = value->cursorPosition();
            value->setText(text.toUpper());
            value->setCursorPosition(at);
        });
        auto* pick = new QPushButton(tr("..."), box);
        pick->setObjectName(QStringLiteral("btnPick") + field.field);
        pick->setMaximumWidth(32);
        connect(pick, &QPushButton::clicked, this, [this, &field, op, value] {
            const std::optional<QString> picked = m_pickItems(field.field, value->text(), this);
            // An empty optional means the pick was cancelled, and the typed value stays.
            if (!picked)
                return;
            value->setText(*picked);
            // After a pick, the operator becomes InList; InList and NotInList are both left as
            // chosen.
            if (op->currentIndex() != SearchCriteria::InList && op->currentIndex() != SearchCriteria::NotInList)
                op->setCurrentIndex(SearchCriteria::InList);
        });
        layout->addWidget(pick);
    }
    // Reads the panel when OK is pressed, not while the user types.
    m_apply << [&field, op, value] {
        const auto chosen = SearchCriteria::TextChoice(op->currentIndex());
        if (chosen < SearchCriteria::IsBlank && value->text().trimmed().isEmpty()) {
            // Nothing typed: the field narrows nothing this time.
            field.active = false;
            return QString();
        }
        SearchCriteria::SetText(field, chosen, value->text());
        return QString();
    };
    return box;
}

QWidget* TmyAutoSearchDialog::numberPanel(SearchField& field)
{
    auto* box = new QGroupBox(field.alias, this);
    box->setObjectName(QStringLiteral("pnl") + field.field);
    auto* layout = new QHBoxLayout(box);
    auto* op = new QComboBox(box);
    op->addItems(SearchCriteria::NumberChoiceTexts());
    auto* value = new QLineEdit(box);
    const auto [choice, text] = SearchCriteria::NumberOf(field);
    op->setCurrentIndex(choice);
    value->setText(text);
    // Choices before index 6 take a value; from 6 on, the value box is hidden.
    const auto showValue = [op, value] { value->setVisible(op->currentIndex() < 6); };
    connect(op, &QComboBox::currentIndexChanged, box, showValue);
    showValue();
    layout->addWidget(op);
    layout->addWidget(value, 1);
    m_apply << [&field, op, value] {
        if (op->currentIndex() < 6 && value->text().trimmed().isEmpty()) {
            field.active = false;
            return QString();
        }
        // Valueless choices need no number; any other must parse as a double, so "abc" or "12,5"
        // is refused with a message naming the field.
        bool ok = op->currentIndex() >= 6;
        if (!ok)
            value->text().trimmed().toDouble(&ok);
        if (!ok)
            return tr("%1: \"%2\" is not a number.").arg(field.alias, value->text().trimmed());
        // The value is passed on as typed, together with the choice index.
        SearchCriteria::SetNumber(field, op->currentIndex(), value->text());
        return QString();
    };
    return box;
}

QWidget* TmyAutoSearchDialog::choicePanel(SearchField& field, const QStringList& choices, void (*set)(SearchField&, int))
{
    auto* box = new QGroupBox(field.alias, this);
    box->setObjectName(QStringLiteral("pnl") + field.field);
    auto* layout = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    // An inactive field starts on the third button; an active one starts on the first when its
    // expression is True, in any case, and on the second otherwise.
    const int current = !field.active ? 2 : field.expression.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], box);
        // Button ids equal positions, so checkedId passes 0, 1 or 2 to the setter.
        group->addButton(button, i);
        button->setChecked(i == current);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    m_apply << [&field, group, set] {
        set(field, group->checkedId());
        return QString();
    };
    return box;
}

void TmyAutoSearchDialog::accept()
{
    // A wrong value leaves every field as it was. The panels hold the fields themselves, so
    // they are put back one by one into the same places (a copy of its own to take from).
    const QList<SearchField> before(m_fields.cbegin(), m_fields.cend());
    for (const auto& apply : m_apply)
        if (const QString refused = apply(); !refused.isEmpty()) {
            for (qsizetype i = 0; i < before.size(); ++i)
                m_fields[i] = before[i];
            ShowWarning(refused);
            // The dialog stays open so the user can correct the value.
            return;
        }
    QDialog::accept();
}

bool TmyAutoSearchDialog::AskSearchValues(QueryDesign& query, const ItemPicker& pickItems, QWidget* parent)
{
    // Returns true without asking when the SQL is typed or no field is to be asked for.
    if (!query.sql.trimmed().isEmpty()
        || std::none_of(query.criteria.cbegin(), query.criteria.cend(), [](const SearchField& f) { return f.autoSearch; }))
        return true;
    TmyAutoSearchDialog dialog(query.criteria, pickItems, parent);
    // Any rejection, including an idle close, gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace wg
