#pragma once

#include "platform/db/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class QButtonGroup;

namespace wg::ui {

// The record colours: lime while browsing, the window colour while editing, aqua for
// read-only and computed fields.
QColor browseColour();
QColor readOnlyColour();

// What every data-aware control shares: its source and field, and whether it may be
// typed into now (entering edit by itself when the source allows).
class FieldLink {
public:
    // Follows fieldName on source and calls refresh on control whenever that field or
    // the source's state changes. A control that keeps what is typed until it is left
    // gives handOver, which stores it (false when the field refused it).
    void bind(db::DataSource* source, const QString& fieldName, QObject* control, std::function<void()> refresh,
              std::function<bool()> handOver = {});
    db::DataSource* source() const { return m_source; }
    db::Field* field() const;
    bool editing() const;
    bool readOnly() const;
    // Puts the record into edit when the source edits as it is typed in.
    bool startEdit() const;
    // Locks or unlocks a normally read-only control for one edit (double click).
    bool unlocked = false;
    // A control read-only by itself (a computed figure the window shows), and whether a
    // double click may open it.
    bool locked = false;
    bool unlockable = true;
    // Makes the control read-only now (shown in the read-only colour).
    void lock(bool unlockableByDoubleClick = false);

private:
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    std::function<void()> m_refresh;
};

void paintRecordState(QWidget* control, const FieldLink& link);

// A field's value as it is typed: dates in the field's display format ("mm/dd/yyyy" by
// default), times as hh:mm, numbers plain.
QString typedText(const db::Field& field);
// What was typed as the field's value; blank is null. Throws a rule error for a date,
// time or number that is not one.
QVariant typedValue(const db::Field& field, const QString& text);

// A data-aware edit: the field's display text while browsing, its value while editing.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);
    FieldLink& link() { return m_link; }
    // Stores what was typed, as leaving the control does; false when the field refused it.
    bool commit() { return store(); }
    // Text typed is converted to upper case (names, identifiers).
    void setUpperCase(bool on) { m_upper = on; }
    // "+" and "-" step a date, time or number field (a day, a minute, a unit) instead of being
    // typed; in a text field they are typed.
    std::function<void(int sign)> onStep;
    // A key the window handles itself (storing what was typed first when it acts on the
    // field: commit); true when it took the key.
    std::function<bool(QKeyEvent* event)> onKey;
    // Looks at a typed value before it is stored and may replace it; false refuses it and
    // the field keeps what it held.
    std::function<bool(QVariant& value)> onAccept;

protected:
    virtual QVariant valueFromText(const QString& text) const;
    virtual QString editText(const db::Field& field) const;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();
    bool store();
    // Whether "+" and "-" step the bound field.
    bool steps() const;

    FieldLink m_link;
    bool m_upper = false;
    bool m_refreshing = false;
    bool m_storing = false;
};

// Dates typed in the display format of the field ("mm/dd/yyyy" by default).
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

protected:
    QVariant valueFromText(const QString& text) const override;
    QString editText(const db::Field& field) const override;
};

// Times of day typed as hh:mm behind a mask.
class DBTimeEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBTimeEdit(QWidget* parent = nullptr);

protected:
    QVariant valueFromText(const QString& text) const override;
    QString editText(const db::Field& field) const override;
};

// Numbers only; the display format shows while browsing.
class DBNumericEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBNumericEdit(QWidget* parent = nullptr);

protected:
    QVariant valueFromText(const QString& text) const override;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);
    FieldLink& link() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    bool store();
    FieldLink m_link;
    bool m_refreshing = false;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& caption, QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);
    FieldLink& link() { return m_link; }

private:
    void refresh();
    FieldLink m_link;
    bool m_refreshing = false;
};

// A combo box showing texts and storing the value that belongs to the chosen text.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);
    // A locked list shows its value and cannot be opened.
    FieldLink& link() { return m_link; }
    void setItems(const QStringList& texts, const QVariantList& storedValues);

private:
    void refresh();
    FieldLink m_link;
    QVariantList m_values;
    bool m_refreshing = false;
};

// A combo box listing another table's records: shows one field, stores the key.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);
    // Reads the list from the lookup table (opened by the caller) in its order.
    void setLookup(db::Table* lookupTable, const QString& keyField, const QString& displayField);
    void reload();
    // Offers its list only while the record is edited, not to start an edit.
    void setEditingOnly(bool on);
    // A blank first entry empties the field.
    void setAllowEmpty(bool on);

private:
    void refresh();
    FieldLink m_link;
    QPointer<db::Table> m_lookup;
    QString m_keyField;
    QString m_displayField;
    bool m_refreshing = false;
    bool m_editingOnly = false;
    bool m_allowEmpty = false;
};

// Radio buttons for the stored values of one field.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DBRadioGroup(const QString& caption, const QStringList& texts, const QVariantList& storedValues,
                 QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName);

private:
    void refresh();
    FieldLink m_link;
    QButtonGroup* m_group;
    QVariantList m_values;
    bool m_refreshing = false;
};

// Typing moves the table to the nearest record on its current order.
class IncrementalSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit IncrementalSearch(QWidget* parent = nullptr);
    void setTable(db::Table* table) { m_table = table; }
    // For orders on UPPER(...) keys: the typed text is searched in upper case.
    void setUpperCase(bool on) { m_upper = on; }

private:
    QPointer<db::Table> m_table;
    bool m_upper = false;
};

} // namespace wg::ui
