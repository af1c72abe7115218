/*
 * Binds Qt editing widgets to one field of a data source's table and converts field values to and
 * from typed text. Each control holds a FieldLink, which connects the source's dataChanged and
 * stateChanged signals to the control's refresh. Refresh fills the widget with an m_refreshing
 * flag set, so the widget's own change signals are ignored. User input first asks the link to
 * start an edit, and refreshes back to the stored value when it cannot. Text controls keep what
 * was typed until they are left or Return is pressed, then store it under guarded; a hand-over
 * check registered for the table stores it as well.
 */
#include "dbcontrols.h"

#include "handover.h"
#include "platform/dialogs/guarded.h"
#include "platform/dialogs/dialogs.h"

#include "platform/db/dialect.h"
#include "platform/db/session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace wg::ui {

namespace {
// Picks the field's own format, or the session's default when it has none, and turns every
// lower-case m into M: "mm/dd/yyyy" becomes "MM/dd/yyyy". Only date formats pass through here.
QString qtFormat(const QString& original, const QString& fallback)
{
    // The original notation writes months and minutes alike as "m": in a date format
    // every "m" is a month.
    QString format = original.isEmpty() ? fallback : original;
    format.replace(QLatin1Char('m'), QLatin1Char('M'));
    return format;
}
} // namespace

// Null gives empty text. Dates use the field's date format and times always two-digit "HH:mm" (a
// quarter past nine gives "09:15"). Numbers and timestamps give their display text, anything else
// its plain string.
QString typedText(const db::Field& field)
{
    if (field.isNull())
        return {};
    switch (db::valueKind(field.type())) {
    case db::ValueKind::Date:
        return field.asDate().toString(qtFormat(field.displayFormat(), db::Session::displayDateFormat()));
    case db::ValueKind::Time:
        return field.asTime().toString(QStringLiteral("HH:mm"));
    case db::ValueKind::Number:
    case db::ValueKind::Timestamp:
        return field.displayText();
    default:
        return field.asString();
    }
}

// Only dates, times and numbers are parsed; any other kind comes back as the unchanged text, blank
// included.
QVariant typedValue(const db::Field& field, const QString& text)
{
    switch (db::valueKind(field.type())) {
    case db::ValueKind::Date: {
        if (text.trimmed().isEmpty())
            return QVariant();
        const QDate date = QDate::fromString(text.trimmed(), qtFormat(field.displayFormat(), db::Session::displayDateFormat()));
        if (!date.isValid())
            throw db::RuleError(QCoreApplication::translate("wg::ui::DBEdit", "'%1' is not a valid date").arg(text));
        return date;
    }
    case db::ValueKind::Time: {
        // Colons and '_' mask blanks are stripped before the blank test, so an entry holding only
        // them, such as ":" or "__:__", is stored as null.
        if (QString(text).remove(QLatin1Char(':')).remove(QLatin1Char('_')).trimmed().isEmpty())
            return QVariant();
        const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
        if (!time.isValid())
            throw db::RuleError(QCoreApplication::translate("wg::ui::DBEdit", "'%1' is not a valid time").arg(text));
        return time;
    }
    case db::ValueKind::Number: {
        if (text.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        // Commas are dropped and the rest is read in the C locale: "1,234.50" becomes 1234.5.
        const double value = QLocale::c().toDouble(QString(text).remove(QLatin1Char(',')).trimmed(), &ok);
        if (!ok)
            throw db::RuleError(QCoreApplication::translate("wg::ui::DBEdit", "'%1' is not a valid number").arg(text));
        return value;
    }
    default:
        return text;
    }
}

QColor browseColour() { return QColor(0x00, 0xff, 0x00); }
QColor readOnlyColour() { return QColor(0x00, 0xff, 0xff); }

// Rebinding first cuts every connection from the previous source to this control, so the control
// does not refresh twice or follow two sources.
void FieldLink::bind(db::DataSource* source, const QString& fieldName, QObject* control, std::function<void()> refresh,
                     std::function<bool()> handOver)
{
    if (m_source)
        QObject::disconnect(m_source, nullptr, control, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (handOver && source->dataSet()) {
        db::Table* table = source->dataSet();
        // The hand-over check is registered only when the control gives handOver and the source
        // has a table, and it captures that table.
        addHandOver(*table, control, [this, table, handOver] {
            db::Field* f = field();
            // Passes when the field is gone or now belongs to another table, so a rebound control
            // does not hold up its old table; otherwise the control's handOver decides.
            return !f || &f->table() != table || handOver();
        });
    }
    // A computed or looked-up field follows whatever it is computed from.
    QObject::connect(source, &db::DataSource::dataChanged, control, [this, refresh](db::Field* f) {
        const db::Field* own = field();
        // A null field also triggers a refresh, as does a change to the bound field itself.
        if (!f || f == own || (own && own->kind() != db::Field::Kind::Data))
            refresh();
    });
    QObject::connect(source, &db::DataSource::stateChanged, control, refresh);
    m_refresh = std::move(refresh);
    m_refresh();
}

void FieldLink::lock(bool unlockableByDoubleClick)
{
    locked = true;
    unlockable = unlockableByDoubleClick;
    if (m_refresh)
        m_refresh();
}

db::Field* FieldLink::field() const
{
    // Null when the source is gone (the QPointer clears), has no table, or its table is not
    // active.
    if (!m_source || !m_source->dataSet())
        return nullptr;
    db::Table* t = m_source->dataSet();
    return t->isActive() ? t->findField(m_fieldName) : nullptr;
}

bool FieldLink::editing() const
{
    db::Field* f = field();
    return f && f->table().isEditing();
}

bool FieldLink::readOnly() const
{
    db::Field* f = field();
    // No field counts as read-only. A double-click unlock overrides the field's own flag, a
    // computed kind and a lock alike.
    return !f || ((f->isReadOnly() || f->kind() != db::Field::Kind::Data || locked) && !unlocked);
}

// A read-only link refuses and a record already in edit accepts; otherwise only an auto-edit
// source puts the record into edit. Success is read from the table's editing state after edit()
// runs under guarded.
bool FieldLink::startEdit() const
{
    db::Field* f = field();
    if (!f || readOnly())
        return false;
    if (f->table().isEditing())
        return true;
    if (!m_source->autoEdit())
        return false;
    bool ok = false;
    guarded([&] {
        f->table().edit();
        ok = f->table().isEditing();
    });
    return ok;
}

void paintRecordState(QWidget* control, const FieldLink& link)
{
    QPalette palette = control->palette();
    // Read-only takes priority over editing, and editing over browsing. The text is forced black
    // so it stays readable on the lime and aqua bases.
    const QColor base = link.readOnly() ? readOnlyColour()
        : link.editing()                ? QApplication::palette().color(QPalette::Base)
                                        : browseColour();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, Qt::black);
    // A list shows its value on the button face.
    if (qobject_cast<QComboBox*>(control)) {
        palette.setColor(QPalette::Button, base);
        palette.setColor(QPalette::ButtonText, Qt::black);
    }
    control->setPalette(palette);
}

// ---- DBEdit -------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        // When typing cannot start an edit, the refresh puts the field's text back over the
        // keystroke.
        if (!m_link.startEdit())
            refresh();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { store(); });
}

void DBEdit::bind(db::DataSource* source, const QString& fieldName)
{
    // A value the window refused went back to the field's own: the record may still be saved.
    m_link.bind(source, fieldName, this, [this] { refresh(); }, [this] { return store() || !isModified(); });
}

QVariant DBEdit::valueFromText(const QString& text) const { return m_upper ? QVariant(text.toUpper()) : QVariant(text); }

QString DBEdit::editText(const db::Field& field) const
{
    return db::isNumericType(field.type()) || field.type() == db::FieldType::Timestamp ? field.displayText()
                                                                                       : field.asString();
}

void DBEdit::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    setText(!f ? QString() : m_link.editing() ? editText(*f) : f->displayText());
    // Typing is possible only when the link is writable and an edit is under way or can be started
    // by the source's auto-edit.
    setReadOnly(m_link.readOnly() || (!m_link.editing() && !(m_link.source() && m_link.source()->autoEdit())));
    paintRecordState(this, m_link);
    m_refreshing = false;
}

bool DBEdit::store()
{
    db::Field* f = m_link.field();
    // Nothing to store counts as success: a refresh or store already running, no field, no edit, a
    // read-only link or unchanged text.
    if (m_refreshing || m_storing || !f || !m_link.editing() || m_link.readOnly() || !isModified())
        return true;
    // The check of a typed value may open a dialog, which takes the focus from here.
    const QScopedValueRollback storing(m_storing, true);
    // A field unlocked by a double click takes the value although it is read-only.
    const bool lifted = m_link.unlocked && f->isReadOnly();
    if (lifted)
        f->setReadOnly(false);
    bool refused = false;
    // setModified(false) is reached only when conversion, onAccept and setValue did not throw, so
    // a failed value stays modified and is tried again the next time the control is left.
    const bool stored = guarded([&] {
        QVariant value = valueFromText(text());
        refused = onAccept && !onAccept(value);
        if (!refused)
            f->setValue(value);
        setModified(false);
    });
    // A refused value is replaced on screen by the field's own value.
    if (refused)
        refresh();
    if (lifted)
        f->setReadOnly(true);
    return stored && !refused;
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    // Stores before dropping a double-click unlock, since store needs the unlock to write to a
    // read-only field.
    store();
    if (m_link.unlocked) {
        m_link.unlocked = false;
        refresh();
    }
    QLineEdit::focusOutEvent(event);
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    // The window's own key handler goes first; a key it takes is neither stepped nor typed.
    if (onKey) {
        bool taken = false;
        guarded([&] { taken = onKey(event); });
        if (taken) {
            event->accept();
            return;
        }
    }
    if (onStep && steps() && (event->text() == QLatin1String("+") || event->text() == QLatin1String("-"))) {
        // What was typed is stored before stepping, so typing 5 then "+" stores 5 and then calls
        // onStep(1).
        store();
        guarded([&] { onStep(event->text() == QLatin1String("+") ? 1 : -1); });
        event->accept();
        return;
    }
    if (m_upper && !event->text().isEmpty() && event->text().at(0).isLower()) {
        // A lower-case key is replaced by an upper-case copy of the event, so typing "a" inserts
        // "A".
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), event->text().toUpper());
        QLineEdit::keyPressEvent(&upper);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool DBEdit::steps() const
{
    // Text keeps its signs: "C-GABC", "P/N 3037-1+A" are typed as they are.
    const db::Field* f = m_link.field();
    if (!f)
        return false;
    const db::ValueKind kind = db::valueKind(f->type());
    return kind == db::ValueKind::Number || kind == db::ValueKind::Date || kind == db::ValueKind::Time
        || kind == db::ValueKind::Timestamp;
}

// Opens only a bound, read-only, unlockable field whose record is in edit and that is not already
// open; refresh then makes it writable.
void DBEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A normally read-only field opens for one edit while its record is being edited.
    if (m_link.field() && m_link.editing() && !m_link.unlocked && m_link.unlockable && m_link.readOnly()) {
        m_link.unlocked = true;
        refresh();
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

// ---- dates, times, numbers -------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent)
    : DBEdit(parent)
{
}

QString DBDateEdit::editText(const db::Field& field) const { return typedText(field); }

QVariant DBDateEdit::valueFromText(const QString& text) const
{
    const db::Field* f = const_cast<DBDateEdit*>(this)->link().field();
    return f ? typedValue(*f, text) : QVariant();
}

DBTimeEdit::DBTimeEdit(QWidget* parent)
    : DBEdit(parent)
{
    setInputMask(QStringLiteral("99:99;_"));
}

QString DBTimeEdit::editText(const db::Field& field) const { return typedText(field); }

QVariant DBTimeEdit::valueFromText(const QString& text) const
{
    const db::Field* f = const_cast<DBTimeEdit*>(this)->link().field();
    return f ? typedValue(*f, text) : QVariant();
}

DBNumericEdit::DBNumericEdit(QWidget* parent)
    : DBEdit(parent)
{
    auto* validator = new QDoubleValidator(this);
    // The C locale makes the validator accept a dot as the decimal separator, matching the
    // C-locale parse in typedValue.
    validator->setLocale(QLocale::c());
    setValidator(validator);
    setAlignment(Qt::AlignRight);
}

QVariant DBNumericEdit::valueFromText(const QString& text) const
{
    const db::Field* f = const_cast<DBNumericEdit*>(this)->link().field();
    return f ? typedValue(*f, text) : QVariant();
}

// ---- memo, check box, combo boxes, radio group -----------------------------------------

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText in refresh also fires textChanged, which the flag ignores; a change that
        // cannot start an edit is undone by refresh.
        if (!m_refreshing && !m_link.startEdit())
            refresh();
    });
}

void DBMemo::bind(db::DataSource* source, const QString& fieldName)
{
    m_link.bind(source, fieldName, this, [this] { refresh(); }, [this] { return store(); });
}

void DBMemo::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    const QString text = f ? f->asString() : QString();
    // Text is replaced only when it differs, so a refresh with the same text leaves the cursor
    // where it was.
    if (toPlainText() != text)
        setPlainText(text);
    setReadOnly(m_link.readOnly() || (!m_link.editing() && !(m_link.source() && m_link.source()->autoEdit())));
    paintRecordState(this, m_link);
    m_refreshing = false;
}

bool DBMemo::store()
{
    db::Field* f = m_link.field();
    // Unchanged text, a refresh in progress or a field that cannot be written all count as nothing
    // to store.
    if (m_refreshing || !f || !m_link.editing() || m_link.readOnly() || f->asString() == toPlainText())
        return true;
    return guarded([&] { f->setValue(toPlainText()); });
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    store();
    QPlainTextEdit::focusOutEvent(event);
}

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        // setChecked in refresh also emits toggled, which the flag ignores; when no edit can
        // start, refresh sets the box back.
        if (m_refreshing)
            return;
        if (!m_link.startEdit()) {
            refresh();
            return;
        }
        guarded([&] { m_link.field()->setValue(on); });
    });
}

void DBCheckBox::bind(db::DataSource* source, const QString& fieldName)
{
    m_link.bind(source, fieldName, this, [this] { refresh(); });
}

void DBCheckBox::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    setChecked(f && f->asBoolean());
    setEnabled(f != nullptr && !m_link.readOnly());
    m_refreshing = false;
}

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing)
            return;
        if (!m_link.startEdit()) {
            refresh();
            return;
        }
        guarded([&] { m_link.field()->setValue(m_values.value(index)); });
    });
}

void DBComboBox::setItems(const QStringList& texts, const QVariantList& storedValues)
{
    m_refreshing = true;
    clear();
    addItems(texts);
    // With no stored values the texts themselves are stored: items "Yes" and "No" store "Yes" and
    // "No".
    m_values = storedValues.isEmpty() ? QVariantList(texts.cbegin(), texts.cend()) : storedValues;
    m_refreshing = false;
    refresh();
}

void DBComboBox::bind(db::DataSource* source, const QString& fieldName)
{
    m_link.bind(source, fieldName, this, [this] { refresh(); });
}

void DBComboBox::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    int index = -1;
    // Each stored value is normalised by the field before the comparison; the last match wins, and
    // no match leaves the box blank at index -1.
    if (f && !f->isNull())
        for (int i = 0; i < m_values.size(); ++i)
            if (f->normalized(m_values[i]) == f->value())
                index = i;
    setCurrentIndex(index);
    setEnabled(f != nullptr && !m_link.readOnly());
    paintRecordState(this, m_link);
    m_refreshing = false;
}

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing)
            return;
        if (!m_link.startEdit()) {
            refresh();
            return;
        }
        // The item's data is the lookup key; the blank entry carries a null value and so empties
        // the field.
        guarded([&] { m_link.field()->setValue(itemData(index)); });
    });
}

void DBLookupCombo::bind(db::DataSource* source, const QString& fieldName)
{
    m_link.bind(source, fieldName, this, [this] { refresh(); });
}

void DBLookupCombo::setLookup(db::Table* lookupTable, const QString& keyField, const QString& displayField)
{
    m_lookup = lookupTable;
    m_keyField = keyField;
    m_displayField = displayField;
    reload();
}

void DBLookupCombo::reload()
{
    m_refreshing = true;
    clear();
    // The blank entry comes first, at index 0, with null data.
    if (m_allowEmpty)
        addItem(QString(), QVariant());
    if (m_lookup && m_lookup->isActive()) {
        // The lookup table is walked from first to last, then sent back to its bookmarked record
        // when that is still valid, so filling the list does not move the table's position.
        const db::Bookmark mark = m_lookup->bookmark();
        for (m_lookup->first(); !m_lookup->eof(); m_lookup->next())
            addItem(m_lookup->field(m_displayField)->displayText(), m_lookup->field(m_keyField)->value());
        if (mark.isValid() && m_lookup->bookmarkValid(mark))
            m_lookup->gotoBookmark(mark);
    }
    m_refreshing = false;
    refresh();
}

void DBLookupCombo::setAllowEmpty(bool on)
{
    m_allowEmpty = on;
    reload();
}

void DBLookupCombo::setEditingOnly(bool on)
{
    m_editingOnly = on;
    refresh();
}

void DBLookupCombo::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    setCurrentIndex(f && !f->isNull() ? findData(f->value()) : -1);
    // This list is enabled by the field's presence and, when editing-only, by the edit state; the
    // read-only rule does not apply.
    setEnabled(f != nullptr && (!m_editingOnly || m_link.editing()));
    paintRecordState(this, m_link);
    m_refreshing = false;
}

DBRadioGroup::DBRadioGroup(const QString& caption, const QStringList& texts, const QVariantList& storedValues,
                           QWidget* parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
    , m_values(storedValues)
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QRadioButton(texts[i], this);
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // Button ids are the text positions, so an id picks the stored value at the same position.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_refreshing)
            return;
        if (!m_link.startEdit()) {
            refresh();
            return;
        }
        guarded([&] { m_link.field()->setValue(m_values.value(id)); });
    });
}

void DBRadioGroup::bind(db::DataSource* source, const QString& fieldName)
{
    m_link.bind(source, fieldName, this, [this] { refresh(); });
}

void DBRadioGroup::refresh()
{
    m_refreshing = true;
    db::Field* f = m_link.field();
    // An exclusive group keeps its checked button from being unchecked, so exclusivity is lifted
    // while all the buttons are cleared.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
    if (f && !f->isNull())
        for (int i = 0; i < m_values.size(); ++i)
            if (f->normalized(m_values[i]) == f->value())
                m_group->button(i)->setChecked(true);
    setEnabled(f != nullptr);
    m_refreshing = false;
}

IncrementalSearch::IncrementalSearch(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Each edit moves the table to the nearest record for the whole text typed so far;
        // clearing the text leaves the table where it is.
        if (m_table && m_table->isActive() && !text.isEmpty())
            guarded([&] { m_table->findNearest({m_upper ? text.toUpper() : text}); });
    });
}

} // namespace wg::ui
