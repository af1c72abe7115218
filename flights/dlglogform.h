#pragma once

#include "reports/customtemplate.h"
#include "reports/frmreportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QPushButton;

namespace wg {

class TdmOps;

// "Flight Log Form Designer": the flight log form printed from a template file beside the
// programs, for one flight or all; authorised users modify the template in the designer.
class TdlgLogForm : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    explicit TdlgLogForm(TdmOps& ops, QWidget* parent = nullptr);
    ~TdlgLogForm() override;

    // The template files' names (upper case, without extension).
    static QStringList templateNames();
    // Loads the chosen template; false (with its message told) when its file is missing.
    bool loadTemplate();
    bool ready() const { return m_loaded; }
    // The form of one flight (every flight for an empty number); null when nothing prints.
    std::shared_ptr<report::Document> document(const QString& logNo) const;
    enum class Destination { Screen, Printer };
    void printFlight(const QString& logNo, Destination destination);
    void modifyTemplate();
    report::ReportPreview* preview() const { return m_preview; }

    void CloseForIdle() override;

private:
    void fillTemplates();
    void chooseTemplate(const QString& name);

    TdmOps& m_ops;
    CustomTemplate m_template;
    bool m_loaded = false;
    QComboBox* m_templates;
    QPushButton* m_modify;
    QPushButton* m_previewButton;
    QPointer<report::ReportPreview> m_preview;
    QPointer<TfrmReportDesigner> m_designer;
};

} // namespace wg
