#pragma once

#include "customreportstore.h"
#include "datadictionary.h"
#include "designscene.h"
#include "platform/ui/idleclose.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsView;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolBar;

namespace wg {

namespace report {
class ReportPreview;
}
class TdmOps;

// What the designer works on: a stored custom report (its data from its query), or a template
// whose data the program supplies (a flight log form), with its own columns, saving and preview.
struct DesignSource {
    QString caption;
    QString name;
    QByteArray data;
    std::function<void(const QByteArray&)> save;
    // The columns offered (name, caption) when the program supplies the data.
    QList<std::pair<QString, QString>> columns;
    // The template laid out with the program's data; null when there is nothing to print.
    std::function<std::shared_ptr<report::Document>(const CustomTemplate&)> preview;

    bool suppliesData() const { return static_cast<bool>(preview); }
};

// "Custom Report": the designer of one custom report. The query's columns are dragged onto
// the bands; items are added from the tool bar, dragged, resized, aligned and given their
// properties; every change can be undone. Save stores the template in its folder.
class TfrmReportDesigner : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TfrmReportDesigner(TdmOps& ops, CustomReportStore& store, int itemId, const DataDictionary& dictionary,
                       QWidget* parent = nullptr);
    TfrmReportDesigner(TdmOps& ops, DesignSource source, const DataDictionary& dictionary, QWidget* parent = nullptr);
    ~TfrmReportDesigner() override;

    const CustomTemplate& report() const { return m_report; }
    DesignScene* scene() const { return m_scene; }
    QGraphicsView* view() const { return m_view; }
    QListWidget* columnList() const { return m_columns; }
    QAction* action(const char* name) const;
    report::ReportPreview* preview() const;
    bool isModified() const;

    // Adds an item of the kind to the band at the place, selected.
    void addItem(TemplateItem::Kind kind, int band, QPointF position);
    // A query column as a field in the band, with its caption above it in the page header
    // when the field goes into the detail band.
    void placeColumn(const QString& column, int band, QPointF position);
    void deleteSelected();
    enum class Edge { Left, Top, Right, Bottom };
    // The selected items lined up with the first selected one.
    void alignSelected(Edge edge);
    void addBand(TemplateBand::Kind kind, const QString& groupColumn = {});
    // Opens the query builder; true when its changes were taken.
    bool editQuery();
    bool save();
    void previewReport();
    void undo();
    void redo();

    void done(int result) override;
    void CloseForIdle() override;

private:
    QWidget* buildProperties();
    void buildToolbar(QToolBar* toolbar);
    // Every change goes through here: the state before is kept for undo.
    void change(const std::function<void(CustomTemplate&)>& edit);
    void showReport();
    void showProperties();
    TemplateItem* selectedItem();
    void itemsChanged(const QList<DesignScene::Move>& moves);

    TdmOps& m_ops;
    // The columns the bands may print: (name, caption).
    QList<std::pair<QString, QString>> columns() const;

    DesignSource m_source;
    const DataDictionary& m_dictionary;
    CustomTemplate m_report;
    QByteArray m_saved;
    QList<CustomTemplate> m_undo;
    QList<CustomTemplate> m_redo;
    DesignScene* m_scene;
    QGraphicsView* m_view;
    QListWidget* m_columns = nullptr;
    QStackedWidget* m_properties = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_column = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_stretch = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_option = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    int m_currentBand = -1;
    bool m_showing = false;
    QPointer<report::ReportPreview> m_preview;
};

} // namespace wg
