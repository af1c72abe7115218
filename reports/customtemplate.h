#pragma once

#include "searchcriteria.h"
#include "platform/report/reportdocument.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace wg {

// One thing placed in a band of a custom report, in points from the band's top left corner.
struct TemplateItem {
    enum class Kind { Label, Field, Sum, PageNumber, PrintDate, Line, Box, Ellipse, OptionVariable, FilterMemo };
    // The company details an option variable prints, from the program options.
    enum class OptionVar { CompanyName, Address1, Address2, Address3, Phone };

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    QString text;   // a label's caption
    QString column; // the query column a field prints or a sum adds up
    QString fontFamily = QStringLiteral("Liberation Sans");
    qreal fontSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    bool stretch = false; // wraps and grows its band
    OptionVar optionVar = OptionVar::CompanyName;
    QColor fill;          // boxes and ellipses; invalid for none
    qreal lineWidth = 0.5;

    friend bool operator==(const TemplateItem&, const TemplateItem&) = default;
};

struct TemplateBand {
    enum class Kind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    Kind kind = Kind::Detail;
    qreal height = 14;
    QString groupColumn; // group bands: the column whose value change starts a new group
    QList<TemplateItem> items;

    friend bool operator==(const TemplateBand&, const TemplateBand&) = default;
};

// The query of a custom report as the query builder keeps it: tables with their joins, the
// columns, the search fields and the order. Typed SQL, when there is any, replaces the text
// built from the rest.
struct QueryTable {
    QString name;
    QString alias;
    friend bool operator==(const QueryTable&, const QueryTable&) = default;
};
struct QueryJoin {
    QString leftAlias;
    QString rightAlias;
    bool outer = false; // every row of the left table, matched or not
    QStringList leftFields;
    QStringList rightFields;
    friend bool operator==(const QueryJoin&, const QueryJoin&) = default;
};
struct QueryColumn {
    QString tableAlias;
    QString field;
    QString name; // the column's name in the rows and for the items
    friend bool operator==(const QueryColumn&, const QueryColumn&) = default;
};
struct QuerySort {
    QString tableAlias;
    QString field;
    bool descending = false;
    friend bool operator==(const QuerySort&, const QuerySort&) = default;
};
struct QueryDesign {
    QList<QueryTable> tables;
    QList<QueryJoin> joins;
    QList<QueryColumn> columns;
    QList<SearchField> criteria; // SearchField::table holds the table's alias
    QList<QuerySort> order;
    QString sql;
    friend bool operator==(const QueryDesign&, const QueryDesign&) = default;
};

// A custom report: its page, its bands from top to bottom and its query.
struct CustomTemplate {
    QString title;
    report::PageSetup page;
    QList<TemplateBand> bands;
    QueryDesign query;

    // The band of a kind (the first); null when the report has none.
    TemplateBand* band(TemplateBand::Kind kind);
    // A report with a page header naming the columns, a detail band and a page footer with
    // the page number: what "New Report" starts from.
    static CustomTemplate Blank(const QString& title);

    friend bool operator==(const CustomTemplate& a, const CustomTemplate& b)
    {
        return a.title == b.title && a.page.paper == b.page.paper && a.page.orientation == b.page.orientation
               && a.page.margin == b.page.margin && a.bands == b.bands && a.query == b.query;
    }
};

} // namespace wg
