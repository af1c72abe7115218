#pragma once

#include "datefilter.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace wg {

// The date range controls of a report: the choice in plain words, its count ("Past ...
// days") and the first and last dates, which are typed only for a fixed range and
// otherwise show the range the choice stands for. Works on the filter it is given.
class DateRangePanel : public QWidget {
    Q_OBJECT
public:
    // withNext offers the next-period choices too (the search dialog's panel).
    DateRangePanel(TDateFilter& filter, bool withNext, QWidget* parent = nullptr);

    QComboBox* choiceBox() const { return m_choice; }
    QLineEdit* countEdit() const { return m_count; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }

    // Takes the choice and the count typed, computes the range and shows its dates.
    void recompute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables, labels and colours the fields for the choice, then recomputes.
    void choiceChanged();
    void setDatesEditable(bool editable);
    // The label of the count: what the number counts for the choice.
    static QString countUnit(int choice);
    void stepCount(int sign);

    TDateFilter& m_filter;
    QComboBox* m_choice;
    QLabel* m_countLabel;
    QLineEdit* m_count;
    QDateEdit* m_from;
    QDateEdit* m_to;
    bool m_showing = false;
};

} // namespace wg
