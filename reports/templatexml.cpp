/*
 * Writes a custom report template as XML and reads it back. Write emits the root with its version
 * and title, then the page, the query with its tables, joins, columns, criteria, sorts and
 * optional SQL, then the bands with their items. Read rejects files that are too large or declare
 * a document type, then passes the data to Reader. Reader walks the same elements and checks every
 * attribute through typed helpers that throw RuleError with the line number. The Names tables map
 * each enum to its attribute word for both directions.
 */
#include "templatexml.h"

#include "platform/db/dberror.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace wg {

namespace {

// Write stamps this version, and Reader accepts only this exact value.
constexpr int kVersion = 1;
// The bound for positions and sizes in points; band heights and item sizes must lie from 0 to this
// value, item positions from minus it to it.
constexpr qreal kMaxPoints = 5000; // larger than any sheet
// Count limits keep a hostile or damaged file from building huge lists, and kMaxText caps each
// attribute and the SQL text in characters.
constexpr int kMaxBands = 200;
constexpr int kMaxItems = 5000;
constexpr int kMaxQueryParts = 500;
constexpr qsizetype kMaxText = 65536;

// One enum value and its XML word; the first entry of each table doubles as the default.
template <typename E>
struct Names {
    E value;
    const char* name;
};

constexpr Names<TemplateBand::Kind> kBandKinds[] = {
    {TemplateBand::Kind::Title, "title"},          {TemplateBand::Kind::PageHeader, "page-header"},
    {TemplateBand::Kind::GroupHeader, "group-header"}, {TemplateBand::Kind::Detail, "detail"},
    {TemplateBand::Kind::GroupFooter, "group-footer"}, {TemplateBand::Kind::Summary, "summary"},
    {TemplateBand::Kind::PageFooter, "page-footer"}};
constexpr Names<TemplateItem::Kind> kItemKinds[] = {
    {TemplateItem::Kind::Label, "label"},           {TemplateItem::Kind::Field, "field"},
    {TemplateItem::Kind::Sum, "sum"},               {TemplateItem::Kind::PageNumber, "page-number"},
    {TemplateItem::Kind::PrintDate, "print-date"},  {TemplateItem::Kind::Line, "line"},
    {TemplateItem::Kind::Box, "box"},               {TemplateItem::Kind::Ellipse, "ellipse"},
    {TemplateItem::Kind::OptionVariable, "option-variable"}, {TemplateItem::Kind::FilterMemo, "filter-memo"}};
constexpr Names<TemplateItem::OptionVar> kOptionVars[] = {
    {TemplateItem::OptionVar::CompanyName, "company-name"}, {TemplateItem::OptionVar::Address1, "address-1"},
    {TemplateItem::OptionVar::Address2, "address-2"},       {TemplateItem::OptionVar::Address3, "address-3"},
    {TemplateItem::OptionVar::Phone, "phone"}};
constexpr Names<SearchKind> kSearchKinds[] = {
    {SearchKind::Text, "text"}, {SearchKind::Number, "number"}, {SearchKind::Date, "date"}, {SearchKind::Logical, "logical"}};
constexpr Names<SearchOperator> kOperators[] = {
    {SearchOperator::Equal, "equal"},       {SearchOperator::NotEqual, "not-equal"},
    {SearchOperator::Less, "less"},         {SearchOperator::LessOrEqual, "less-or-equal"},
    {SearchOperator::Greater, "greater"},   {SearchOperator::GreaterOrEqual, "greater-or-equal"},
    {SearchOperator::Like, "like"},         {SearchOperator::NotLike, "not-like"},
    {SearchOperator::Between, "between"},   {SearchOperator::NotBetween, "not-between"},
    {SearchOperator::InList, "in-list"},    {SearchOperator::NotInList, "not-in-list"},
    {SearchOperator::Blank, "blank"},       {SearchOperator::NotBlank, "not-blank"}};
constexpr Names<QPageSize::PageSizeId> kPapers[] = {
    {QPageSize::Letter, "letter"}, {QPageSize::Legal, "legal"}, {QPageSize::A4, "a4"}};
constexpr Names<Qt::Alignment::enum_type> kAligns[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"}};

// A value missing from the table is written as the first entry's word, so the file still reads
// back.
template <typename E, size_t N>
QString nameOf(const Names<E> (&names)[N], E value)
{
    for (const auto& n : names)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(names[0].name);
}

QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
// Up to 8 significant digits: 36 writes "36" and 0.5 writes "0.5".
QString number(qreal value) { return QString::number(value, 'g', 8); }

// Names that reach a query's text as identifiers: letters, digits and underscores only.
bool isIdentifier(const QString& text)
{
    // Between 1 and 60 characters, starting with a letter or underscore: "Pilot_No" passes, while
    // "1st" and "A B" fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,59}$"));
    return pattern.match(text).hasMatch();
}

class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_xml(data)
    {
    }

    // The root must be wingledger-report. A missing or non-numeric version fails as not a whole
    // number, and version 2 fails as newer.
    CustomTemplate read()
    {
        if (!m_xml.readNextStartElement())
            fail(TemplateXml::tr("it is not an XML document"));
        if (m_xml.name() != QLatin1String("wingledger-report"))
            fail(TemplateXml::tr("it is not a Wingledger report template"));
        if (integer(QStringLiteral("version"), 1, 1000) != kVersion)
            fail(TemplateXml::tr("it was written by a newer version of the program"));
        CustomTemplate report;
        report.title = text(QStringLiteral("title"));
        // A second page element falls through to unexpected(). A repeated query element appends to
        // the same query.
        bool pageSeen = false;
        while (m_xml.readNextStartElement()) {
            const auto element = m_xml.name();
            if (element == QLatin1String("page") && !pageSeen) {
                pageSeen = true;
                readPage(report.page);
            } else if (element == QLatin1String("query")) {
                readQuery(report.query);
            } else if (element == QLatin1String("band")) {
                if (report.bands.size() >= kMaxBands)
                    fail(TemplateXml::tr("it has too many bands"));
                report.bands << readBand();
            } else {
                unexpected();
            }
        }
        // readNextStartElement returns false both at the closing tag and on a parse error, so the
        // error has to be checked after the loop.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return report;
    }

private:
    // Every failure becomes one RuleError that quotes the reason and the parser's current line.
    [[noreturn]] void fail(const QString& reason) const
    {
        throw db::RuleError(TemplateXml::tr("The report template cannot be read: %1 (line %2).")
                                .arg(reason)
                                .arg(m_xml.lineNumber()));
    }
    [[noreturn]] void unexpected() const
    {
        // A parse error takes precedence over the element name, since the name may be meaningless
        // after an error.
        fail(m_xml.hasError() ? m_xml.errorString() : TemplateXml::tr("unexpected element <%1>").arg(m_xml.name()));
    }
    // An element with attributes only.
    void endEmpty()
    {
        // Any child element is rejected; the call consumes up to the element's end tag.
        if (m_xml.readNextStartElement())
            unexpected();
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    QString text(const QString& name, const QString& fallback = {}) const
    {
        const auto attributes = m_xml.attributes();
        // A missing attribute gives the fallback, while an empty one gives the empty string.
        if (!attributes.hasAttribute(name))
            return fallback;
        const QString value = attributes.value(name).toString();
        if (value.size() > kMaxText)
            fail(TemplateXml::tr("the attribute %1 is too long").arg(name));
        return value;
    }
    QString identifier(const QString& name, bool required = true) const
    {
        const QString value = text(name);
        // An optional identifier may be empty; a required one, or any non-empty one, must pass
        // isIdentifier.
        if ((required || !value.isEmpty()) && !isIdentifier(value))
            fail(TemplateXml::tr("%1 \"%2\" is not a table, field or column name").arg(name, value.left(60)));
        return value;
    }
    QStringList identifiers(const QString& name) const
    {
        // Empty pieces are skipped and each name is trimmed, so "Pilot_No, Cur_No" gives two names
        // and "" gives an empty list.
        QStringList list = text(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& item : list) {
            item = item.trimmed();
            if (!isIdentifier(item))
                fail(TemplateXml::tr("%1 \"%2\" is not a list of field names").arg(name, text(name).left(60)));
        }
        return list;
    }
    qreal real(const QString& name, qreal minimum, qreal maximum, qreal fallback = 0) const
    {
        const QString value = text(name);
        // An attribute that is missing or empty takes the fallback, which is not range-checked.
        if (value.isEmpty())
            return fallback;
        bool ok = false;
        const qreal n = value.toDouble(&ok);
        if (!ok || !std::isfinite(n) || n < minimum || n > maximum)
            fail(TemplateXml::tr("%1=\"%2\" is not a number from %3 to %4").arg(name, value.left(30)).arg(minimum).arg(maximum));
        return n;
    }
    int integer(const QString& name, int minimum, int maximum) const
    {
        bool ok = false;
        // There is no fallback: a missing attribute reads as empty text, which toInt rejects.
        const int n = text(name).toInt(&ok);
        if (!ok || n < minimum || n > maximum)
            fail(TemplateXml::tr("%1=\"%2\" is not a whole number from %3 to %4").arg(name, text(name).left(30)).arg(minimum).arg(maximum));
        return n;
    }
    bool boolean(const QString& name) const
    {
        // A missing attribute means false; only the exact words true and false are accepted.
        const QString value = text(name, QStringLiteral("false"));
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            fail(TemplateXml::tr("%1=\"%2\" is neither true nor false").arg(name, value.left(30)));
        return value == QLatin1String("true");
    }
    QColor colour(const QString& name, const QColor& fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        // Only #rrggbb with six hex digits is accepted, so names such as "red" or #rgb are
        // rejected.
        if (!pattern.match(value).hasMatch())
            fail(TemplateXml::tr("%1=\"%2\" is not a colour as #rrggbb").arg(name, value.left(30)));
        return QColor(value);
    }
    template <typename E, size_t N>
    E choice(const QString& name, const Names<E> (&names)[N]) const
    {
        // A missing attribute takes the table's first word and therefore its first value. An
        // unknown word fails.
        const QString value = text(name, QString::fromLatin1(names[0].name));
        for (const auto& n : names)
            if (value == QLatin1String(n.name))
                return n.value;
        fail(TemplateXml::tr("%1=\"%2\" is not one of its choices").arg(name, value.left(30)));
    }

    void readPage(report::PageSetup& page)
    {
        page.paper = choice(QStringLiteral("paper"), kPapers);
        // Any orientation other than landscape, including none, reads as portrait.
        page.orientation = text(QStringLiteral("orientation")) == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                             : QPageLayout::Portrait;
        // The margin lies from 0 to 144 points and defaults to 36 when absent.
        page.margin = real(QStringLiteral("margin"), 0, 144, 36);
        endEmpty();
    }

    void readQuery(QueryDesign& query)
    {
        int parts = 0;
        while (m_xml.readNextStartElement()) {
            // Every child of the query counts toward the limit, whatever its kind, so the 501st
            // element fails.
            if (++parts > kMaxQueryParts)
                fail(TemplateXml::tr("its query is too long"));
            const auto element = m_xml.name();
            if (element == QLatin1String("table")) {
                query.tables << QueryTable{identifier(QStringLiteral("name")), identifier(QStringLiteral("alias"))};
                endEmpty();
            } else if (element == QLatin1String("join")) {
                QueryJoin join{identifier(QStringLiteral("left")), identifier(QStringLiteral("right")),
                               boolean(QStringLiteral("outer")), identifiers(QStringLiteral("left-fields")),
                               identifiers(QStringLiteral("right-fields"))};
                // A join needs at least one field and the same number on each side, because the
                // fields pair up by position.
                if (join.leftFields.isEmpty() || join.leftFields.size() != join.rightFields.size())
                    fail(TemplateXml::tr("a join needs as many fields on each side"));
                query.joins << join;
                endEmpty();
            } else if (element == QLatin1String("column")) {
                query.columns << QueryColumn{identifier(QStringLiteral("table")), identifier(QStringLiteral("field")),
                                             identifier(QStringLiteral("name"))};
                endEmpty();
            } else if (element == QLatin1String("criterion")) {
                SearchField f;
                f.table = identifier(QStringLiteral("table"));
                f.field = identifier(QStringLiteral("field"));
                // alias, expression and description are free text limited only by kMaxText,
                // because they are not written into the query as names.
                f.alias = text(QStringLiteral("alias"));
                f.kind = choice(QStringLiteral("kind"), kSearchKinds);
                f.op = choice(QStringLiteral("operator"), kOperators);
                f.expression = text(QStringLiteral("expression"));
                f.description = text(QStringLiteral("description"));
                f.active = boolean(QStringLiteral("active"));
                f.autoSearch = boolean(QStringLiteral("auto-search"));
                f.mandatory = boolean(QStringLiteral("mandatory"));
                query.criteria << f;
                endEmpty();
            } else if (element == QLatin1String("sort")) {
                query.order << QuerySort{identifier(QStringLiteral("table")), identifier(QStringLiteral("field")),
                                         boolean(QStringLiteral("descending"))};
                endEmpty();
            } else if (element == QLatin1String("sql")) {
                // ErrorOnUnexpectedElement makes any child element inside sql a parse error, which
                // the next check turns into a failure.
                query.sql = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (m_xml.hasError())
                    fail(m_xml.errorString());
                if (query.sql.size() > kMaxText)
                    fail(TemplateXml::tr("its SQL text is too long"));
            } else {
                unexpected();
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    TemplateBand readBand()
    {
        TemplateBand band;
        band.kind = choice(QStringLiteral("kind"), kBandKinds);
        // The height defaults to 0 when absent.
        band.height = real(QStringLiteral("height"), 0, kMaxPoints);
        // group-column is optional for any band but required for group headers and footers.
        band.groupColumn = identifier(QStringLiteral("group-column"), false);
        const bool grouped = band.kind == TemplateBand::Kind::GroupHeader || band.kind == TemplateBand::Kind::GroupFooter;
        if (grouped && band.groupColumn.isEmpty())
            fail(TemplateXml::tr("a group band needs its group-column"));
        while (m_xml.readNextStartElement()) {
            // A band may contain only item elements.
            if (m_xml.name() != QLatin1String("item"))
                unexpected();
            if (band.items.size() >= kMaxItems)
                fail(TemplateXml::tr("a band has too many items"));
            band.items << readItem();
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return band;
    }

    TemplateItem readItem()
    {
        TemplateItem item;
        item.kind = choice(QStringLiteral("kind"), kItemKinds);
        item.name = text(QStringLiteral("name"));
        // Positions may be negative, while width and height may not.
        item.rect = QRectF(real(QStringLiteral("x"), -kMaxPoints, kMaxPoints), real(QStringLiteral("y"), -kMaxPoints, kMaxPoints),
                           real(QStringLiteral("width"), 0, kMaxPoints), real(QStringLiteral("height"), 0, kMaxPoints));
        item.text = text(QStringLiteral("text"));
        // column is required for Field and Sum items and optional for every other kind.
        item.column = identifier(QStringLiteral("column"), item.kind == TemplateItem::Kind::Field || item.kind == TemplateItem::Kind::Sum);
        // A missing font keeps the item's default family, and any family name is cut to 100
        // characters.
        item.fontFamily = text(QStringLiteral("font"), item.fontFamily).left(100);
        item.fontSize = real(QStringLiteral("size"), 1, 200, item.fontSize);
        item.bold = boolean(QStringLiteral("bold"));
        item.italic = boolean(QStringLiteral("italic"));
        item.underline = boolean(QStringLiteral("underline"));
        item.colour = colour(QStringLiteral("colour"), item.colour);
        item.align = choice(QStringLiteral("align"), kAligns);
        item.stretch = boolean(QStringLiteral("stretch"));
        // Write emits option only for OptionVariable items, so every other item reads back with
        // the first option variable.
        item.optionVar = choice(QStringLiteral("option"), kOptionVars);
        // Without fill the colour stays invalid, which Write takes to mean no fill.
        item.fill = colour(QStringLiteral("fill"), QColor());
        // The line width lies from 0 to 72 points and keeps the item's default when absent.
        item.lineWidth = real(QStringLiteral("line-width"), 0, 72, item.lineWidth);
        endEmpty();
        return item;
    }

    QXmlStreamReader m_xml;
};

} // namespace

QByteArray TemplateXml::Write(const CustomTemplate& report)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    // One-blank indentation keeps the nesting readable in the file.
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("wingledger-report"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    xml.writeAttribute(QStringLiteral("title"), report.title);

    // writeEmptyElement leaves the element open for attributes until the next write, so each
    // writeAttribute after it lands on that element.
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("paper"), nameOf(kPapers, report.page.paper));
    xml.writeAttribute(QStringLiteral("orientation"),
                       report.page.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("margin"), number(report.page.margin));

    const QueryDesign& q = report.query;
    xml.writeStartElement(QStringLiteral("query"));
    for (const QueryTable& t : q.tables) {
        xml.writeEmptyElement(QStringLiteral("table"));
        xml.writeAttribute(QStringLiteral("name"), t.name);
        xml.writeAttribute(QStringLiteral("alias"), t.alias);
    }
    for (const QueryJoin& j : q.joins) {
        xml.writeEmptyElement(QStringLiteral("join"));
        xml.writeAttribute(QStringLiteral("left"), j.leftAlias);
        xml.writeAttribute(QStringLiteral("right"), j.rightAlias);
        xml.writeAttribute(QStringLiteral("outer"), boolText(j.outer));
        xml.writeAttribute(QStringLiteral("left-fields"), j.leftFields.join(QLatin1Char(',')));
        xml.writeAttribute(QStringLiteral("right-fields"), j.rightFields.join(QLatin1Char(',')));
    }
    for (const QueryColumn& c : q.columns) {
        xml.writeEmptyElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("table"), c.tableAlias);
        xml.writeAttribute(QStringLiteral("field"), c.field);
        xml.writeAttribute(QStringLiteral("name"), c.name);
    }
    for (const SearchField& f : q.criteria) {
        xml.writeEmptyElement(QStringLiteral("criterion"));
        xml.writeAttribute(QStringLiteral("table"), f.table);
        xml.writeAttribute(QStringLiteral("field"), f.field);
        xml.writeAttribute(QStringLiteral("alias"), f.alias);
        xml.writeAttribute(QStringLiteral("kind"), nameOf(kSearchKinds, f.kind));
        xml.writeAttribute(QStringLiteral("operator"), nameOf(kOperators, f.op));
        xml.writeAttribute(QStringLiteral("expression"), f.expression);
        xml.writeAttribute(QStringLiteral("description"), f.description);
        xml.writeAttribute(QStringLiteral("active"), boolText(f.active));
        xml.writeAttribute(QStringLiteral("auto-search"), boolText(f.autoSearch));
        xml.writeAttribute(QStringLiteral("mandatory"), boolText(f.mandatory));
    }
    for (const QuerySort& s : q.order) {
        xml.writeEmptyElement(QStringLiteral("sort"));
        xml.writeAttribute(QStringLiteral("table"), s.tableAlias);
        xml.writeAttribute(QStringLiteral("field"), s.field);
        xml.writeAttribute(QStringLiteral("descending"), boolText(s.descending));
    }
    // An empty SQL text writes no sql element, which Reader then leaves unset.
    if (!q.sql.isEmpty())
        xml.writeTextElement(QStringLiteral("sql"), q.sql);
    xml.writeEndElement();

    for (const TemplateBand& band : report.bands) {
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("kind"), nameOf(kBandKinds, band.kind));
        xml.writeAttribute(QStringLiteral("height"), number(band.height));
        // group-column, name, text and column are written only when non-empty, and Reader treats a
        // missing one as empty.
        if (!band.groupColumn.isEmpty())
            xml.writeAttribute(QStringLiteral("group-column"), band.groupColumn);
        for (const TemplateItem& item : band.items) {
            xml.writeEmptyElement(QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("kind"), nameOf(kItemKinds, item.kind));
            if (!item.name.isEmpty())
                xml.writeAttribute(QStringLiteral("name"), item.name);
            xml.writeAttribute(QStringLiteral("x"), number(item.rect.x()));
            xml.writeAttribute(QStringLiteral("y"), number(item.rect.y()));
            xml.writeAttribute(QStringLiteral("width"), number(item.rect.width()));
            xml.writeAttribute(QStringLiteral("height"), number(item.rect.height()));
            if (!item.text.isEmpty())
                xml.writeAttribute(QStringLiteral("text"), item.text);
            if (!item.column.isEmpty())
                xml.writeAttribute(QStringLiteral("column"), item.column);
            xml.writeAttribute(QStringLiteral("font"), item.fontFamily);
            xml.writeAttribute(QStringLiteral("size"), number(item.fontSize));
            xml.writeAttribute(QStringLiteral("bold"), boolText(item.bold));
            xml.writeAttribute(QStringLiteral("italic"), boolText(item.italic));
            xml.writeAttribute(QStringLiteral("underline"), boolText(item.underline));
            xml.writeAttribute(QStringLiteral("colour"), item.colour.name());
            // Only the horizontal alignment bits are written. A combination not in kAligns, such
            // as justify, is written as left.
            xml.writeAttribute(QStringLiteral("align"), nameOf(kAligns, Qt::Alignment::enum_type(int(item.align & Qt::AlignHorizontal_Mask))));
            xml.writeAttribute(QStringLiteral("stretch"), boolText(item.stretch));
            if (item.kind == TemplateItem::Kind::OptionVariable)
                xml.writeAttribute(QStringLiteral("option"), nameOf(kOptionVars, item.optionVar));
            // A fill is written only when it is valid.
            if (item.fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), item.fill.name());
            xml.writeAttribute(QStringLiteral("line-width"), number(item.lineWidth));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

CustomTemplate TemplateXml::Read(const QByteArray& data)
{
    // Oversized data is refused before any parsing; the message gives the limit as kMaxBytes in
    // whole megabytes.
    if (data.size() > kMaxBytes)
        throw db::RuleError(tr("The report template cannot be read: it is larger than %1 MB.").arg(kMaxBytes / (1024 * 1024)));
    // Entity declarations could make a small file expand without end: none are needed.
    if (data.contains("<!DOCTYPE") || data.contains("<!ENTITY"))
        throw db::RuleError(tr("The report template cannot be read: it declares a document type."));
    // The checks above look at the raw bytes, so any occurrence of those words stops the read
    // before the parser sees the data.
    return Reader(data).read();
}

} // namespace wg
