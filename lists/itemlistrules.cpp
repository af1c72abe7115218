/*
 * Holds the rules for every small code list. A table row for each ItemKind gives the table, index,
 * key field, columns and whether edits run record after record, and ItemListRules opens its own
 * table from that description. Edits go through right checks, the lock mark and a retrying edit;
 * customers also get a prompted ID that is then fixed. The selection is a plain list of key
 * strings, built from the comma text and changed by selectCurrent, repeatSelected, removeSelected
 * and clearSelection. finish posts any edit left open and tells the window whether it may close.
 */
#include "itemlistrules.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>
#include <string_view>

namespace wg {

namespace {
// One list's description; recordAfterRecord marks the lists whose edit stays sticky from record to
// record.
struct KindInfo {
    const char* caption;
    QLatin1StringView table;
    QLatin1StringView index;
    QLatin1StringView key; // added to the selection; none for customers and payment types
    bool recordAfterRecord;
    QList<ItemColumn> columns;
};

// kinds is indexed by the enum value, so its rows must stay in ItemKind's order; captions are
// stored untranslated and translated when read.
const KindInfo& kindInfo(ItemKind kind)
{
    // Builds one column; its caption stays as Latin-1 source text here and is translated in
    // columns().
    auto col = [](QLatin1StringView field, const char* caption, int width, bool right = false, bool readOnly = false) {
        return ItemColumn{field, QString::fromLatin1(caption), width, right, readOnly};
    };
    using namespace tbl;
    static const KindInfo kinds[] = {
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Categories"), CATEGORY::TableName, CATEGORY::Tag_PRIMARY,
         CATEGORY::Category, false,
         {col(CATEGORY::Category, QT_TRANSLATE_NOOP("wg::ItemListRules", "Category"), 70),
          col(CATEGORY::Description, QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Classes"), CLASS::TableName, CLASS::Tag_PRIMARY, CLASS::Class, false,
         {col(CLASS::Class, QT_TRANSLATE_NOOP("wg::ItemListRules", "Class"), 70),
          col(CLASS::Description, QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Types"), TYPES::TableName, TYPES::Tag_BYACFT_TYPE,
         TYPES::Acft_Type, false,
         {col(TYPES::Acft_Type, QT_TRANSLATE_NOOP("wg::ItemListRules", "Type"), 70),
          col(TYPES::Manufacturer, QT_TRANSLATE_NOOP("wg::ItemListRules", "Manufacturer"), 160),
          col(TYPES::Model, QT_TRANSLATE_NOOP("wg::ItemListRules", "Model"), 200),
          col(TYPES::No_Engines, QT_TRANSLATE_NOOP("wg::ItemListRules", "Eng"), 40, true)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Airports"), AIRPORTS::TableName, AIRPORTS::Tag_ByID, AIRPORTS::ID, false,
         {col(AIRPORTS::ID, QT_TRANSLATE_NOOP("wg::ItemListRules", "ID"), 60),
          col(AIRPORTS::Name, QT_TRANSLATE_NOOP("wg::ItemListRules", "Name"), 200),
          col(AIRPORTS::City, QT_TRANSLATE_NOOP("wg::ItemListRules", "City"), 140),
          col(AIRPORTS::State, QT_TRANSLATE_NOOP("wg::ItemListRules", "State"), 100),
          col(AIRPORTS::Country, QT_TRANSLATE_NOOP("wg::ItemListRules", "Country"), 120)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Maintenance Actions"), ACTION::TableName, ACTION::Tag_PRIMARY,
         ACTION::Action, false,
         {col(ACTION::Action, QT_TRANSLATE_NOOP("wg::ItemListRules", "Action"), 70),
          col(ACTION::Description, QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "GAMA Index"), GAMA::TableName, GAMA::Tag_INDEX, GAMA::Index, true,
         {col(GAMA::Index, QT_TRANSLATE_NOOP("wg::ItemListRules", "Index"), 90),
          col(GAMA::Chapter, QT_TRANSLATE_NOOP("wg::ItemListRules", "Chapter"), 220),
          col(GAMA::Section, QT_TRANSLATE_NOOP("wg::ItemListRules", "Section"), 220)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Delay Codes"), DELAY::TableName, DELAY::Tag_PRIMARY,
         DELAY::Delay, false,
         {col(DELAY::Delay, QT_TRANSLATE_NOOP("wg::ItemListRules", "Delay"), 70),
          col(DELAY::Description, QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Customers"), CUSTOMERS::TableName, CUSTOMERS::Tag_CUSTOMER_NO,
         {}, true,
         {col(CUSTOMERS::Customer_No, QT_TRANSLATE_NOOP("wg::ItemListRules", "Customer ID"), 110, false, true),
          col(CUSTOMERS::Customer_Name, QT_TRANSLATE_NOOP("wg::ItemListRules", "Customer Name"), 180),
          col(CUSTOMERS::Contact, QT_TRANSLATE_NOOP("wg::ItemListRules", "Contact"), 140),
          col(CUSTOMERS::Phone_1, QT_TRANSLATE_NOOP("wg::ItemListRules", "Office"), 100),
          col(CUSTOMERS::Phone_2, QT_TRANSLATE_NOOP("wg::ItemListRules", "Home"), 100),
          col(CUSTOMERS::Billing, QT_TRANSLATE_NOOP("wg::ItemListRules", "Billing"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Payment Types"), PAYTYPE::TableName, PAYTYPE::Tag_PRIMARY, {},
         true, {col(PAYTYPE::PayType, QT_TRANSLATE_NOOP("wg::ItemListRules", "Payment Type"), 160)}},
    };
    return kinds[int(kind)];
}

// Turns a Latin-1 name into a string_view so names can be compared at compile time.
constexpr std::string_view spelt(QLatin1StringView name) { return {name.data(), std::size_t(name.size())}; }

// isLocked sees a record of any list: every list table spells the mark the same.
constexpr QLatin1StringView kLocked = tbl::CATEGORY::Locked;
// Checked at compile time for all nine list tables.
static_assert(spelt(tbl::CLASS::Locked) == spelt(kLocked) && spelt(tbl::TYPES::Locked) == spelt(kLocked)
              && spelt(tbl::AIRPORTS::Locked) == spelt(kLocked) && spelt(tbl::ACTION::Locked) == spelt(kLocked)
              && spelt(tbl::GAMA::Locked) == spelt(kLocked) && spelt(tbl::DELAY::Locked) == spelt(kLocked)
              && spelt(tbl::CUSTOMERS::Locked) == spelt(kLocked) && spelt(tbl::PAYTYPE::Locked) == spelt(kLocked));
} // namespace

ItemListRules::ItemListRules(TdmOps& ops, ItemKind kind, QObject* parent)
    : QObject(parent)
    , m_ops(ops)
    , m_kind(kind)
{
    const KindInfo& info = kindInfo(kind);
    // Each rules object opens its own table on the kind's table name, set to the kind's index.
    m_table = std::make_unique<db::Table>(ops.adcOps(), info.table);
    m_table->setIndexName(info.index);
    ops.guardInserts(*m_table);
    // The lock is checked before any edit begins, whatever starts it: the user is told, and
    // SilentAbort stops the edit without a second message.
    m_table->events.beforeEdit.add(db::EventPhase::Rules, [](db::Table& t) {
        if (isLocked(t)) {
            dialogs().beep();
            dialogs().message(MessageTone::Warning, tr("Item cannot be edited."));
            throw db::SilentAbort();
        }
    }, this);
    ops.wireStamps(*m_table);
    if (kind == ItemKind::Customers) {
        // For customers, a duplicate ID on post is reported, the record is cancelled and the post
        // aborted; any other error fails as usual.
        m_table->events.onPostError.add(db::EventPhase::Rules, [](db::Table& t, const db::DbError& e) {
            if (e.code() != db::ErrorCode::DuplicateKey)
                return db::PostErrorAction::Fail;
            ShowError(tr("Customer ID already in use."));
            t.cancel();
            return db::PostErrorAction::Abort;
        }, this);
    }
    // Opened only after its handlers are wired, so they are in place before any record is used.
    m_table->open();
    // The customer ID is given once, when the customer is added.
    if (kind == ItemKind::Customers)
        m_table->field(tbl::CUSTOMERS::Customer_No)->setReadOnly(true);
}

// The sticky mark is kept by the table's address: a later table there must not find it.
ItemListRules::~ItemListRules() { m_ops.SetStickyEdit(*m_table, false); }

QString ItemListRules::caption() const { return QCoreApplication::translate("wg::ItemListRules", kindInfo(m_kind).caption); }

QString ItemListRules::tableName() const { return kindInfo(m_kind).table; }

QString ItemListRules::indexName() const { return kindInfo(m_kind).index; }

QString ItemListRules::keyField() const
{
    const QLatin1StringView key = kindInfo(m_kind).key;
    return key.isEmpty() ? QString() : QString(key);
}

QList<ItemColumn> ItemListRules::columns() const
{
    QList<ItemColumn> columns = kindInfo(m_kind).columns;
    for (ItemColumn& c : columns)
        c.caption = QCoreApplication::translate("wg::ItemListRules", c.caption.toLatin1().constData());
    return columns;
}

bool ItemListRules::editsRecordAfterRecord() const { return kindInfo(m_kind).recordAfterRecord; }

bool ItemListRules::isLocked(const db::Table& record)
{
    // A table with no lock field counts as unlocked.
    const db::Field* f = record.findField(kLocked);
    return f && f->asBoolean();
}

bool ItemListRules::insertItem()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return false;
    // Lists other than customers just start an insert.
    if (m_kind != ItemKind::Customers) {
        m_ops.guardedInsert(*m_table);
        return true;
    }
    const std::optional<QString> answer = dialogs().inputText(tr("New Customer"), tr("Enter unique Customer ID"));
    // The ID is trimmed and upper-cased; cancelling, or entering only spaces, adds nothing. " ab12
    // " becomes "AB12".
    const QString id = answer ? answer->trimmed().toUpper() : QString();
    if (id.isEmpty())
        return false;
    m_ops.guardedInsert(*m_table);
    db::Field* number = m_table->field(tbl::CUSTOMERS::Customer_No);
    // The ID field is read-only for the user, so it is unlocked only long enough to set the value;
    // the scope guard locks it again even if setValue throws.
    number->setReadOnly(false);
    {
        const auto relock = qScopeGuard([number] { number->setReadOnly(true); });
        number->setValue(id);
    }
    // The record is posted with only its ID; if the table is then browsing a record, that record
    // is opened for edit so the other fields can be typed.
    m_table->post();
    if (m_table->state() == db::Table::State::Browse && !m_table->isEmpty())
        editItem();
    return true;
}

bool ItemListRules::editItem()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return false;
    try {
        // A false result means the record could not be put into edit; the lock handler's
        // SilentAbort is caught below.
        if (!EditWithRetry(*m_table, 2, true))
            return false;
    } catch (const db::SilentAbort&) {
        return false; // a locked entry: already said
    }
    // Customers, payment types and GAMA index keep edit sticky across records; post, cancel,
    // finish and the destructor clear the mark again.
    if (editsRecordAfterRecord())
        m_ops.SetStickyEdit(*m_table, true);
    return true;
}

bool ItemListRules::deleteItem()
{
    if (!CheckRight(m_ops, Right::LIOpn) || m_table->isEmpty())
        return false;
    // Locked entries are refused here directly, before any confirmation is asked.
    if (isLocked(*m_table)) {
        dialogs().beep();
        dialogs().message(MessageTone::Warning, tr("Item cannot be erased."));
        return false;
    }
    if (!ConfirmErase(tr("the selected list item"), false))
        return false;
    m_table->deleteRecord();
    return true;
}

void ItemListRules::postItem()
{
    // Sticky edit ends before the post, so a post that throws still leaves the mark cleared.
    m_ops.SetStickyEdit(*m_table, false);
    m_table->post();
}

bool ItemListRules::cancelItem()
{
    // If the user declines to drop the changes, the record stays in edit and false is returned.
    if (!ConfirmCancelChanges())
        return false;
    m_ops.SetStickyEdit(*m_table, false);
    m_table->cancel();
    return true;
}

bool ItemListRules::finish()
{
    m_ops.SetStickyEdit(*m_table, false);
    try {
        if (m_table->isEditing())
            m_table->post();
    } catch (const db::SilentAbort&) {
        // already said; a cancelled record lets the window close
    } catch (const db::DbError& e) {
        ShowError(e.userMessage());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    // The window may close only when no record is left in edit; after a reported error the record
    // stays in edit and the dialog stays open.
    return !m_table->isEditing();
}

void ItemListRules::setItemString(const QString& items)
{
    // An empty string gives an empty list, because splitting it would give one empty item; "A,B"
    // gives A and B.
    m_selection = items.isEmpty() ? QStringList() : items.split(QLatin1Char(','));
}

bool ItemListRules::selectCurrent()
{
    // Customers and payment types have no key field, so nothing can be picked from them; an empty
    // table gives nothing either.
    if (keyField().isEmpty() || m_table->isEmpty())
        return false;
    m_selection << m_table->field(keyField())->asString();
    return true;
}

void ItemListRules::repeatSelected(int row)
{
    // Rows out of range are ignored.
    if (row >= 0 && row < m_selection.size())
        m_selection << m_selection.at(row);
}

int ItemListRules::removeSelected(const QList<int>& rows)
{
    QList<int> sorted = rows;
    // Rows are sorted high to low and duplicates dropped, so each removal leaves the lower rows
    // where they were. With selection A,B,C,D and rows 1,3,3, row 3 goes first, then row 1,
    // leaving A,C.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && row < m_selection.size())
            m_selection.removeAt(row);
    if (m_selection.isEmpty())
        return -1;
    // The key that followed the lowest removed row becomes current, clamped to the last row: in
    // the example the lowest removed row is 1, so 1 (C) is returned; -1 means the selection is now
    // empty.
    return sorted.isEmpty() ? 0 : std::min<int>(std::max(0, sorted.last()), int(m_selection.size()) - 1);
}

} // namespace wg
