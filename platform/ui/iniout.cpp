/*
 * Binds properties of the owner and its descendants to INI keys. Each line in items has up to
 * seven ";"-separated fields naming a component, a property, a section, a key, a default and a
 * flag. load() reads each key, converts the text with fromText() by property type, and writes the
 * property. save() reads each property, converts it with toText(), and writes the key. Plain
 * helpers read and write single values, either in the INI file or in the QSettings store.
 */
#include "iniout.h"

#include "platform/dialogs/dialogs.h"
#include "platform/os/profile.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSettings>

namespace wg::ui {

namespace {
// Matches the property name case-insensitively. propertyCount() includes inherited properties; -1
// when nothing matches.
int findProperty(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The colour identifiers the settings may hold.
const QList<std::pair<QString, QColor>>& colourNames()
{
    static const QList<std::pair<QString, QColor>> names{
        {QStringLiteral("clBlack"), QColor(0, 0, 0)},       {QStringLiteral("clWhite"), QColor(255, 255, 255)},
        {QStringLiteral("clRed"), QColor(255, 0, 0)},       {QStringLiteral("clLime"), QColor(0, 255, 0)},
        {QStringLiteral("clBlue"), QColor(0, 0, 255)},      {QStringLiteral("clYellow"), QColor(255, 255, 0)},
        {QStringLiteral("clAqua"), QColor(0, 255, 255)},    {QStringLiteral("clFuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("clGray"), QColor(128, 128, 128)},  {QStringLiteral("clSilver"), QColor(192, 192, 192)},
        {QStringLiteral("clMaroon"), QColor(128, 0, 0)},    {QStringLiteral("clGreen"), QColor(0, 128, 0)},
        {QStringLiteral("clNavy"), QColor(0, 0, 128)},      {QStringLiteral("clOlive"), QColor(128, 128, 0)},
        {QStringLiteral("clTeal"), QColor(0, 128, 128)},    {QStringLiteral("clPurple"), QColor(128, 0, 128)},
    };
    return names;
}

// nullopt means the text does not fit the property, and load() then leaves the property unchanged.
std::optional<QVariant> fromText(const QMetaProperty& property, const QString& text, const QObject* owner)
{
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        bool ok = false;
        int value = 0;
        if (e.isFlag()) {
            QString inner = text.trimmed();
            // Flags may be written in brackets with commas: "[A,B]" becomes "A|B" for keysToValue.
            // "[]" or empty text gives 0.
            if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
                inner = inner.mid(1, inner.size() - 2);
            value = inner.isEmpty() ? 0 : e.keysToValue(inner.replace(QLatin1Char(','), QLatin1Char('|')).toLatin1(), &ok);
            ok = ok || inner.isEmpty();
        } else {
            // An unknown enum key gives nullopt.
            value = e.keyToValue(text.trimmed().toLatin1(), &ok);
        }
        if (!ok)
            return std::nullopt;
        return QVariant(value);
    }
    bool ok = true;
    switch (property.userType()) {
    case QMetaType::Bool:
        // Never fails: any text not starting with 1, T, t, Y or y reads as false.
        return QVariant(TIniOut::textToBoolean(text));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        const int value = text.trimmed().toInt(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    case QMetaType::QChar:
        // Only the first character is kept; empty text is rejected.
        return text.isEmpty() ? std::nullopt : std::optional<QVariant>(QVariant::fromValue(text.at(0)));
    case QMetaType::QString:
        return QVariant(text);
    case QMetaType::QStringList:
        // Split on "|"; empty text gives a list holding one empty string.
        return QVariant(text.split(QLatin1Char('|')));
    case QMetaType::QColor: {
        // Named identifiers are tried first, then a number, then any colour name Qt parses, such
        // as "#ff8000".
        for (const auto& [name, colour] : colourNames())
            if (name.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                return QVariant(colour);
        // Example: 255 gives QColor(255, 0, 0).
        const int value = text.trimmed().toInt(&ok);
        if (ok) // the original's colour numbers hold blue in the high byte
            return QVariant(QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff));
        const QColor named(text.trimmed());
        return named.isValid() ? std::optional<QVariant>(named) : std::nullopt;
    }
    case QMetaType::QObjectStar: {
        // The owner's own name also matches, and a later matching descendant replaces an earlier
        // one, so the last match in findChildren() order wins.
        QObject* target = owner->objectName().compare(text, Qt::CaseInsensitive) == 0 ? const_cast<QObject*>(owner) : nullptr;
        for (QObject* child : owner->findChildren<QObject*>())
            if (child->objectName().compare(text, Qt::CaseInsensitive) == 0)
                target = child;
        return target ? std::optional<QVariant>(QVariant::fromValue(target)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString toText(const QMetaProperty& property, const QVariant& value)
{
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        // Written as "[A,B]", which fromText() reads back.
        if (e.isFlag())
            return QLatin1Char('[') + QString::fromLatin1(e.valueToKeys(value.toInt())).replace(QLatin1Char('|'), QLatin1Char(','))
                + QLatin1Char(']');
        return QString::fromLatin1(e.valueToKey(value.toInt()));
    }
    switch (property.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char('|'));
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        for (const auto& [name, colour] : colourNames())
            if (colour == c)
                return name;
        // The same byte layout in reverse: (0, 128, 255) gives 128 << 8 | 255 << 16 = 16744448.
        return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    case QMetaType::QObjectStar: {
        const QObject* target = value.value<QObject*>();
        return target ? target->objectName() : QString();
    }
    default:
        // Any other type goes through QVariant::toString().
        return value.toString();
    }
}
} // namespace

TIniOut::TIniOut(QObject* owner)
    : QObject(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("iniOut"));
}

void TIniOut::setFileName(const QString& name)
{
    const QFileInfo info(name);
    // Keeps the folder and the complete base name but swaps the extension: "/data/ledger.cfg"
    // becomes "/data/ledger.ini".
    m_fileName = info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
}

TIniOut::Item TIniOut::parse(const QString& line)
{
    QStringList parts = line.split(QLatin1Char(';'));
    // Padded to seven fields, so a short line reads its missing fields as empty; fields beyond the
    // seventh are ignored.
    while (parts.size() < 7)
        parts << QString();
    for (QString& p : parts)
        p = p.trimmed();
    return Item{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]};
}

QObject* TIniOut::findComponent(const QString& name) const
{
    if (!m_owner)
        return nullptr;
    // The owner is checked first, then the first matching descendant. fromText() instead takes the
    // last match.
    if (m_owner->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return m_owner;
    for (QObject* child : m_owner->findChildren<QObject*>())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

bool TIniOut::requireFile() const
{
    if (!m_fileName.isEmpty())
        return true;
    // With no file name, an error box is shown and load() or save() does nothing.
    dialogs().message(MessageTone::Error, tr("No INI Filename Specified."), tr("IniOut Property Manager"));
    return false;
}

void TIniOut::forEachBoundItem(bool saving, const std::function<void(const Item&, QObject*, const QMetaProperty&)>& bound) const
{
    for (const QString& line : items) {
        const Item item = parse(line);
        // A "1" in the seventh field makes the item load-only: save() skips it.
        if (saving && item.flag7 == QLatin1String("1"))
            continue;
        // Lines with no component, property, section or key are skipped.
        if (item.component.isEmpty() && item.property.isEmpty() && item.section.isEmpty() && item.key.isEmpty())
            continue;
        QObject* component = findComponent(item.component);
        // Unknown components and properties are skipped silently.
        if (!component)
            continue;
        const int index = findProperty(component, item.property);
        if (index >= 0)
            bound(item, component, component->metaObject()->property(index));
    }
}

void TIniOut::load()
{
    if (!requireFile())
        return;
    forEachBoundItem(false, [this](const Item& item, QObject* component, const QMetaProperty& property) {
        // The line's default is used when the key is missing.
        const QString text = os::profile::readString(m_fileName, item.section, item.key, item.defaultValue);
        if (const std::optional<QVariant> value = fromText(property, text, m_owner))
            property.write(component, *value);
    });
}

void TIniOut::save()
{
    if (!requireFile())
        return;
    forEachBoundItem(true, [this](const Item& item, QObject* component, const QMetaProperty& property) {
        os::profile::writeString(m_fileName, item.section, item.key, toText(property, property.read(component)));
    });
}

QString TIniOut::readText(const QString& section, const QString& key, const QString& defaultValue) const
{
    return os::profile::readString(m_fileName, section, key, defaultValue);
}

void TIniOut::writeText(const QString& section, const QString& key, const QString& value) const
{
    os::profile::writeString(m_fileName, section, key, value);
}

int TIniOut::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    return os::profile::readInt(m_fileName, section, key, defaultValue);
}

void TIniOut::writeInteger(const QString& section, const QString& key, int value) const
{
    // Stored as decimal text.
    writeText(section, key, QString::number(value));
}

bool TIniOut::readBoolean(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = readText(section, key, QString());
    // A missing or empty value gives the default; anything else follows textToBoolean(), so "0" is
    // false.
    return text.isEmpty() ? defaultValue : textToBoolean(text);
}

void TIniOut::writeBoolean(const QString& section, const QString& key, bool value) const
{
    // Writes 1 or 0, while save() writes True or False for bool properties; textToBoolean() reads
    // both.
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniOut::textToBoolean(const QString& text)
{
    const QString t = text.trimmed();
    // Only the first non-blank character decides: "Yes" and " true" are true, "no" and "0" are
    // false.
    return !t.isEmpty() && QStringLiteral("1TtYy").contains(t.front());
}

QString TIniOut::registryReadText(const QString& key, const QString& name, const QString& defaultValue)
{
    // "key/name" makes the key a group within the store for this organisation and application
    // name.
    QSettings settings(QStringLiteral("Wingledger"), QStringLiteral("Wingledger"));
    return settings.value(key + QLatin1Char('/') + name, defaultValue).toString();
}

void TIniOut::registryWriteText(const QString& key, const QString& name, const QString& value)
{
    QSettings settings(QStringLiteral("Wingledger"), QStringLiteral("Wingledger"));
    settings.setValue(key + QLatin1Char('/') + name, value);
}

int TIniOut::registryReadInteger(const QString& key, const QString& name, int defaultValue)
{
    bool ok = false;
    const int value = registryReadText(key, name, QString()).toInt(&ok);
    // A missing or non-integer value gives the default.
    return ok ? value : defaultValue;
}

void TIniOut::registryWriteInteger(const QString& key, const QString& name, int value)
{
    registryWriteText(key, name, QString::number(value));
}

} // namespace wg::ui
