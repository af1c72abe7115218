#pragma once

#include "datefilter.h"
#include "standardreportchoices.h"
#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace wg {

namespace db {
class Table;
}
namespace report {
class Document;
class ReportPreview;
}
namespace ui {
class DBGrid;
class TIniOut;
}
class DateRangePanel;
class TdmCurrency;
class TdmOps;

// "Standard Reports": one of the shipped reports, the pilots or aircraft it covers and its
// parameters; Run previews it, the pages showing as they are laid out.
class TdlgStdReports : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgStdReports(TdmOps& ops, TdmCurrency& currency, QWidget* parent = nullptr);
    ~TdlgStdReports() override;

    QComboBox* reports() const { return m_reports; }
    ui::DBGrid* pilotGrid() const { return m_pilotGrid; }
    ui::DBGrid* aircraftGrid() const { return m_aircraftGrid; }
    DateRangePanel* tripDates() const { return m_tripDatePanel; }
    // The preview of the last run while it is open; null once closed.
    report::ReportPreview* preview() const;

    // Selects or clears every row of the list shown.
    void selectAll();
    void clearSelection();
    // Checks the right and the selection, then runs the report into the preview.
    void run();

    void done(int result) override;
    // The open preview first, then the dialog.
    void CloseForIdle() override;

private:
    QWidget* buildListPages();
    QWidget* buildParameterPages();
    QWidget* buildCurrencyPage();
    QWidget* buildFlightDutyPage();
    QWidget* buildMaintenancePage();
    QWidget* buildPerDiemPage();
    void openTables();
    void readSettings();
    void writeSettings();
    // Shows the parameter and list pages the chosen report names.
    void reportChanged();
    ui::DBGrid* shownGrid() const;
    // The keys of the selected rows of the list shown (Pilot_No or Acft_No).
    QStringList selectedKeys() const;
    StandardReportChoices choices();
    // Shows the pages of the document as they are handed on; throws to stop the layout
    // when the user has closed the preview meanwhile.
    void pageReady(const report::Document& document);
    void openPreview(std::shared_ptr<const report::Document> document);
    bool previewOpen() const;

    TdmOps& m_ops;
    TdmCurrency& m_currency;
    QList<StandardReportRow> m_reportRows;
    TDateFilter m_tripDateFilter;
    ui::TIniOut* m_settings;
    db::Table* m_pilots = nullptr;
    db::Table* m_aircraft = nullptr;

    QComboBox* m_reports;
    QPlainTextEdit* m_description;
    QStackedWidget* m_lists = nullptr;
    ui::DBGrid* m_pilotGrid = nullptr;
    ui::DBGrid* m_aircraftGrid = nullptr;
    QStackedWidget* m_parameters = nullptr;
    QCheckBox* m_useColor = nullptr;

    QDateEdit* m_currencyDate = nullptr;
    QTimeEdit* m_currencyTime = nullptr;
    QSpinBox* m_currencyZone = nullptr;
    QComboBox* m_graceColor = nullptr;
    QComboBox* m_expiredColor = nullptr;

    QComboBox* m_dutyMonth = nullptr;
    QSpinBox* m_dutyYear = nullptr;
    QSpinBox* m_dutyZone = nullptr;
    QCheckBox* m_showMinutes = nullptr;
    QComboBox* m_p91Color = nullptr;
    QComboBox* m_ocColor = nullptr;
    QComboBox* m_p135Color = nullptr;
    QComboBox* m_dutyColor = nullptr;
    QComboBox* m_trainingColor = nullptr;
    QComboBox* m_nonFlightColor = nullptr;
    QLineEdit* m_fdrTitle = nullptr;
    QComboBox* m_fdrFormat = nullptr;

    QCheckBox* m_daysOn = nullptr;
    QSpinBox* m_days = nullptr;
    QCheckBox* m_hoursOn = nullptr;
    QDoubleSpinBox* m_hours = nullptr;
    QCheckBox* m_cyclesOn = nullptr;
    QSpinBox* m_cycles = nullptr;
    QCheckBox* m_actionOn = nullptr;
    QComboBox* m_action = nullptr;

    DateRangePanel* m_tripDatePanel = nullptr;

    QPointer<report::ReportPreview> m_preview;
    bool m_previewShown = false;
};

} // namespace wg
