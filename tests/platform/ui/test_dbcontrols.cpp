#include "platform/db/memtable.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::db;
using namespace wg::ui;

namespace {

class DataAware : public ::testing::Test {
protected:
    void SetUp() override
    {
        legs = std::make_unique<MemTable>(parseFieldList(
            QStringLiteral("Leg,INTEGER,4,0;From,CHARACTER,5,0;Hobbs,DOUBLE,8,1;Dep_Date,DATE,4,0;Out_Time,TIME,4,0;")));
        legs->addIndex(parseIndexDef(QStringLiteral("BYLEG,LEG,,[]")));
        legs->addIndex(parseIndexDef(QStringLiteral("BYFROM,FROM,,[]")));
        legs->setIndexName(QStringLiteral("BYLEG"));
        legs->open();
        const char* airports[] = {"KDEN", "KASE", "KSLC"};
        for (int i = 0; i < 3; ++i) {
            legs->append();
            legs->field(QStringLiteral("Leg"))->setValue(i + 1);
            legs->field(QStringLiteral("From"))->setValue(QString::fromLatin1(airports[i]));
            legs->field(QStringLiteral("Hobbs"))->setValue(1.5 * (i + 1));
            legs->field(QStringLiteral("Dep_Date"))->setValue(QDate(2026, 12, 10 + i));
            legs->post();
        }
        legs->first();
        source = std::make_unique<DataSource>(legs.get());
        source->setAutoEdit(false);
    }

    static void leave(QWidget& w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&w, &out);
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<MemTable> legs;
    std::unique_ptr<DataSource> source;
};

TEST_F(DataAware, EditsShowTheRecordAndStoreWhatIsTyped)
{
    DBEdit from;
    from.bind(source.get(), QStringLiteral("From"));
    DBNumericEdit hobbs;
    hobbs.bind(source.get(), QStringLiteral("Hobbs"));
    legs->field(QStringLiteral("Hobbs"))->setDisplayFormat(QStringLiteral("###0.0"));
    DBDateEdit date;
    date.bind(source.get(), QStringLiteral("Dep_Date"));
    DBTimeEdit out;
    out.bind(source.get(), QStringLiteral("Out_Time"));

    EXPECT_EQ(from.text(), QStringLiteral("KDEN"));
    EXPECT_EQ(date.text(), QStringLiteral("12/10/2026"));
    EXPECT_TRUE(from.isReadOnly()) << "a browsed record is not typed into without auto-edit";
    EXPECT_EQ(from.palette().color(QPalette::Base), browseColour());

    legs->next();
    EXPECT_EQ(from.text(), QStringLiteral("KASE"));
    EXPECT_EQ(hobbs.text(), QStringLiteral("3.0"));

    legs->edit();
    EXPECT_FALSE(from.isReadOnly());
    EXPECT_NE(from.palette().color(QPalette::Base), browseColour());
    from.setText(QStringLiteral("KEGE"));
    from.setModified(true);
    leave(from);
    date.setText(QStringLiteral("01/02/2027"));
    date.setModified(true);
    leave(date);
    out.setText(QStringLiteral("23:45"));
    out.setModified(true);
    leave(out);
    hobbs.setText(QStringLiteral("abc"));
    hobbs.setModified(true);
    leave(hobbs);
    EXPECT_EQ(dialogs.texts().size(), 1) << "a value the field refuses is reported";
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KEGE"));
    EXPECT_EQ(legs->field(QStringLiteral("Dep_Date"))->asDate(), QDate(2027, 1, 2));
    EXPECT_EQ(legs->field(QStringLiteral("Out_Time"))->asTime(), QTime(23, 45));
    EXPECT_DOUBLE_EQ(legs->field(QStringLiteral("Hobbs"))->asFloat(), 3.0);

    // Auto-edit: typing puts the record into edit.
    source->setAutoEdit(true);
    from.setReadOnly(false);
    from.setFocus();
    Q_EMIT from.textEdited(QStringLiteral("K"));
    EXPECT_EQ(legs->state(), Table::State::Edit);
    legs->cancel();

    legs->field(QStringLiteral("From"))->setReadOnly(true);
    legs->first();
    EXPECT_EQ(from.palette().color(QPalette::Base), readOnlyColour());
}

TEST_F(DataAware, ComboCheckAndRadioStoreTheirValues)
{
    DBComboBox combo;
    combo.setItems({QStringLiteral("Denver"), QStringLiteral("Aspen")}, {QStringLiteral("KDEN"), QStringLiteral("KASE")});
    combo.bind(source.get(), QStringLiteral("From"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Denver"));
    legs->edit();
    combo.setCurrentIndex(1);
    Q_EMIT combo.activated(1);
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KASE"));

    DBRadioGroup legGroup(QStringLiteral("Leg"), {QStringLiteral("One"), QStringLiteral("Two")}, {1, 2});
    legGroup.bind(source.get(), QStringLiteral("Leg"));
    legs->edit();
    legGroup.findChildren<QAbstractButton*>()[1]->click();
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 2);
}

TEST_F(DataAware, GridShowsTheViewAndFollowsTheCurrentRecord)
{
    DBGrid grid;
    grid.resize(400, 200);
    grid.setColumns({{QStringLiteral("Leg"), QStringLiteral("Leg~No"), 0, Qt::AlignRight},
                     {QStringLiteral("From"), QStringLiteral("Airport"), 80, Qt::AlignLeft}});
    grid.setCellColours([](Table& record, const Field& field) {
        CellColours colours;
        if (field.name() == QLatin1String("From") && record.field(QStringLiteral("Hobbs"))->asFloat() > 4)
            colours.background = QColor(Qt::red);
        return colours;
    });
    grid.setSource(source.get());
    grid.setFixedColumns(1);
    DatasetModel* model = grid.datasetModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Leg\nNo"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("KSLC"));
    EXPECT_EQ(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());

    legs->last();
    EXPECT_EQ(grid.currentIndex().row(), 2) << "the grid follows the table";
    grid.selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 1) << "the table follows the grid";

    legs->edit();
    legs->field(QStringLiteral("From"))->setValue(QStringLiteral("KGJT"));
    legs->post();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("KGJT")) << "a post shows at once";

    legs->setIndexName(QStringLiteral("BYFROM"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("KASE")) << "a new order shows at once";
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(DataAware, NavigatorButtonsFollowTheState)
{
    DBNavigator nav;
    nav.setSource(source.get());
    EXPECT_TRUE(nav.button(DBNavigator::Edit)->isEnabled());
    EXPECT_FALSE(nav.button(DBNavigator::Post)->isEnabled());
    EXPECT_FALSE(nav.button(DBNavigator::Who)->isEnabled()) << "no who without its message";
    nav.button(DBNavigator::Edit)->click();
    EXPECT_EQ(legs->state(), Table::State::Edit);
    EXPECT_TRUE(nav.button(DBNavigator::Post)->isEnabled());
    EXPECT_FALSE(nav.button(DBNavigator::Next)->isEnabled());
    bool cancelAsked = false;
    nav.onCancel = [&] {
        cancelAsked = true;
        legs->cancel();
    };
    nav.button(DBNavigator::Cancel)->click();
    EXPECT_TRUE(cancelAsked);
    nav.button(DBNavigator::Last)->click();
    nav.button(DBNavigator::SetBookmark)->click();
    nav.button(DBNavigator::First)->click();
    nav.button(DBNavigator::GotoBookmark)->click();
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 3);
}

TEST_F(DataAware, IncrementalSearchMovesToTheNearestRecord)
{
    legs->setIndexFieldNames(QStringLiteral("From"));
    IncrementalSearch search;
    search.setTable(legs.get());
    search.setUpperCase(true);
    Q_EMIT search.textEdited(QStringLiteral("ks"));
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KSLC"));
}

} // namespace
