#include "itemlistrules.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>

namespace wg {

namespace {
struct KindInfo {
    const char* caption;
    const char* table;
    const char* index;
    const char* key; // added to the selection; none for customers and payment types
    bool recordAfterRecord;
    QList<ItemColumn> columns;
};

const KindInfo& kindInfo(ItemKind kind)
{
    auto col = [](const char* field, const char* caption, int width, bool right = false, bool readOnly = false) {
        return ItemColumn{QString::fromLatin1(field), QString::fromLatin1(caption), width, right, readOnly};
    };
    static const KindInfo kinds[] = {
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Categories"), "CATEGORY", "PRIMARY", "Category", false,
         {col("Category", QT_TRANSLATE_NOOP("wg::ItemListRules", "Category"), 70),
          col("Description", QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Classes"), "CLASS", "PRIMARY", "Class", false,
         {col("Class", QT_TRANSLATE_NOOP("wg::ItemListRules", "Class"), 70),
          col("Description", QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Types"), "TYPES", "BYACFT_TYPE", "Acft_Type", false,
         {col("Acft_Type", QT_TRANSLATE_NOOP("wg::ItemListRules", "Type"), 70),
          col("Manufacturer", QT_TRANSLATE_NOOP("wg::ItemListRules", "Manufacturer"), 160),
          col("Model", QT_TRANSLATE_NOOP("wg::ItemListRules", "Model"), 200),
          col("No_Engines", QT_TRANSLATE_NOOP("wg::ItemListRules", "Eng"), 40, true)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Airports"), "AIRPORTS", "ByID", "ID", false,
         {col("ID", QT_TRANSLATE_NOOP("wg::ItemListRules", "ID"), 60), col("Name", QT_TRANSLATE_NOOP("wg::ItemListRules", "Name"), 200),
          col("City", QT_TRANSLATE_NOOP("wg::ItemListRules", "City"), 140), col("State", QT_TRANSLATE_NOOP("wg::ItemListRules", "State"), 100),
          col("Country", QT_TRANSLATE_NOOP("wg::ItemListRules", "Country"), 120)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Maintenance Actions"), "ACTION", "PRIMARY", "Action", false,
         {col("Action", QT_TRANSLATE_NOOP("wg::ItemListRules", "Action"), 70),
          col("Description", QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "GAMA Index"), "GAMA", "INDEX", "Index", true,
         {col("Index", QT_TRANSLATE_NOOP("wg::ItemListRules", "Index"), 90),
          col("Chapter", QT_TRANSLATE_NOOP("wg::ItemListRules", "Chapter"), 220),
          col("Section", QT_TRANSLATE_NOOP("wg::ItemListRules", "Section"), 220)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Delay Codes"), "DELAY", "PRIMARY", "Delay", false,
         {col("Delay", QT_TRANSLATE_NOOP("wg::ItemListRules", "Delay"), 70),
          col("Description", QT_TRANSLATE_NOOP("wg::ItemListRules", "Description"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Customers"), "CUSTOMERS", "CUSTOMER_NO", nullptr, true,
         {col("Customer_No", QT_TRANSLATE_NOOP("wg::ItemListRules", "Customer ID"), 110, false, true),
          col("Customer_Name", QT_TRANSLATE_NOOP("wg::ItemListRules", "Customer Name"), 180),
          col("Contact", QT_TRANSLATE_NOOP("wg::ItemListRules", "Contact"), 140),
          col("Phone_1", QT_TRANSLATE_NOOP("wg::ItemListRules", "Office"), 100),
          col("Phone_2", QT_TRANSLATE_NOOP("wg::ItemListRules", "Home"), 100),
          col("Billing", QT_TRANSLATE_NOOP("wg::ItemListRules", "Billing"), 200)}},
        {QT_TRANSLATE_NOOP("wg::ItemListRules", "Payment Types"), "PAYTYPE", "PRIMARY", nullptr, true,
         {col("PayType", QT_TRANSLATE_NOOP("wg::ItemListRules", "Payment Type"), 160)}},
    };
    return kinds[int(kind)];
}

const QString kCustomerNo = QStringLiteral("Customer_No");
} // namespace

ItemListRules::ItemListRules(TdmOps& ops, ItemKind kind, QObject* parent)
    : QObject(parent)
    , m_ops(ops)
    , m_kind(kind)
{
    const KindInfo& info = kindInfo(kind);
    m_table = std::make_unique<db::Table>(ops.adcOps(), QString::fromLatin1(info.table));
    m_table->setIndexName(QString::fromLatin1(info.index));
    ops.guardInserts(*m_table);
    m_table->events.beforeEdit.add(db::EventPhase::Rules, [](db::Table& t) {
        if (isLocked(t)) {
            dialogs().beep();
            dialogs().message(MessageTone::Warning, tr("Item cannot be edited."));
            throw db::SilentAbort();
        }
    }, this);
    ops.wireStamps(*m_table);
    if (kind == ItemKind::Customers) {
        m_table->events.onPostError.add(db::EventPhase::Rules, [](db::Table& t, const db::DbError& e) {
            if (e.code() != db::ErrorCode::DuplicateKey)
                return db::PostErrorAction::Fail;
            ShowError(tr("Customer ID already in use."));
            t.cancel();
            return db::PostErrorAction::Abort;
        }, this);
    }
    m_table->open();
    // The customer ID is given once, when the customer is added.
    if (kind == ItemKind::Customers)
        m_table->field(kCustomerNo)->setReadOnly(true);
}

ItemListRules::~ItemListRules() = default;

QString ItemListRules::caption() const { return QCoreApplication::translate("wg::ItemListRules", kindInfo(m_kind).caption); }

QString ItemListRules::tableName() const { return QString::fromLatin1(kindInfo(m_kind).table); }

QString ItemListRules::indexName() const { return QString::fromLatin1(kindInfo(m_kind).index); }

QString ItemListRules::keyField() const
{
    const char* key = kindInfo(m_kind).key;
    return key ? QString::fromLatin1(key) : QString();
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
    const db::Field* f = record.findField(QStringLiteral("Locked"));
    return f && f->asBoolean();
}

bool ItemListRules::insertItem()
{
    if (!CheckRight(m_ops, Right::LIOpn))
        return false;
    if (m_kind != ItemKind::Customers) {
        m_ops.guardedInsert(*m_table);
        return true;
    }
    const std::optional<QString> answer = dialogs().inputText(tr("New Customer"), tr("Enter unique Customer ID"));
    const QString id = answer ? answer->trimmed().toUpper() : QString();
    if (id.isEmpty())
        return false;
    m_ops.guardedInsert(*m_table);
    db::Field* number = m_table->field(kCustomerNo);
    number->setReadOnly(false);
    {
        const auto relock = qScopeGuard([number] { number->setReadOnly(true); });
        number->setValue(id);
    }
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
        if (!EditWithRetry(*m_table, 2, true))
            return false;
    } catch (const db::SilentAbort&) {
        return false; // a locked entry: already said
    }
    if (editsRecordAfterRecord())
        m_ops.SetStickyEdit(*m_table, true);
    return true;
}

bool ItemListRules::deleteItem()
{
    if (!CheckRight(m_ops, Right::LIOpn) || m_table->isEmpty())
        return false;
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
    m_ops.SetStickyEdit(*m_table, false);
    m_table->post();
}

bool ItemListRules::cancelItem()
{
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
    return !m_table->isEditing();
}

void ItemListRules::setItemString(const QString& items)
{
    m_selection = items.isEmpty() ? QStringList() : items.split(QLatin1Char(','));
}

bool ItemListRules::selectCurrent()
{
    if (keyField().isEmpty() || m_table->isEmpty())
        return false;
    m_selection << m_table->field(keyField())->asString();
    return true;
}

void ItemListRules::repeatSelected(int row)
{
    if (row >= 0 && row < m_selection.size())
        m_selection << m_selection.at(row);
}

int ItemListRules::removeSelected(const QList<int>& rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && row < m_selection.size())
            m_selection.removeAt(row);
    if (m_selection.isEmpty())
        return -1;
    return sorted.isEmpty() ? 0 : std::min<int>(std::max(0, sorted.last()), int(m_selection.size()) - 1);
}

} // namespace wg
