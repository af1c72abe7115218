#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QHash>
#include <QVariantList>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QCheckBox;

namespace wg {

class TdmOps;

// "Program Options": the operator's program-wide settings on four pages. OK stores
// them for every workstation; Cancel asks before dropping changes, when there are any.
class TfrmOptions : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TfrmOptions(TdmOps& ops, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    // Fills the controls from the options in memory.
    void showOptions();
    // Copies the controls into the options and stores them.
    void storeOptions();
    void reject() override;
    // Inactivity closes it without the question.
    void CloseForIdle() override { QDialog::reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* generalPage();
    QWidget* farPage();
    QWidget* warningsPage();
    QWidget* otherPage();
    void fillRoundingTable(int position);
    // What every control holds, in a fixed order.
    QVariantList controlValues() const;

    QLineEdit* text(const char* name, int width);
    QSpinBox* integer(const char* name, int minimum = 0, int maximum = 99999);
    QDoubleSpinBox* number(const char* name, int decimals = 1);
    QDoubleSpinBox* money(const char* name);
    QComboBox* unitList(const char* name);

    TdmOps& m_ops;
    QTabWidget* m_pages;
    QHash<QString, QWidget*> m_controls;
    QSlider* m_rounding = nullptr;
    QTableWidget* m_roundingTable = nullptr;
    QVariantList m_shownValues; // as the options were last shown

    template <typename T>
    T* control(const char* name) const
    {
        return qobject_cast<T*>(m_controls.value(QString::fromLatin1(name)));
    }
};

} // namespace wg
