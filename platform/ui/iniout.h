#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMetaProperty;

namespace wg::ui {

// Binds properties of a window and its controls to keys of a settings file. Each item
// is "component; property; default; section; key; flag 6; flag 7": the component is the
// window or a child found by object name, the property a Qt property of it (both
// without regard to case); flag 7 = "1" loads the item but never saves it. Items that
// name no component or property, or a value that does not convert, are skipped quietly.
class TIniOut : public QObject {
    Q_OBJECT
public:
    explicit TIniOut(QObject* owner);

    QStringList items;

    QString fileName() const { return m_fileName; }
    // The name given, with its extension replaced by ".ini".
    void setFileName(const QString& name);

    void load();
    void save();

    QString readText(const QString& section, const QString& key, const QString& defaultValue) const;
    void writeText(const QString& section, const QString& key, const QString& value) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    void writeInteger(const QString& section, const QString& key, int value) const;
    bool readBoolean(const QString& section, const QString& key, bool defaultValue) const;
    void writeBoolean(const QString& section, const QString& key, bool value) const;

    // The per-user settings store of this platform, in place of the registry.
    static QString registryReadText(const QString& key, const QString& name, const QString& defaultValue);
    static void registryWriteText(const QString& key, const QString& name, const QString& value);
    static int registryReadInteger(const QString& key, const QString& name, int defaultValue);
    static void registryWriteInteger(const QString& key, const QString& name, int value);

    // The conversions of one property value to and from its text form.
    static bool textToBoolean(const QString& text);

private:
    struct Item {
        QString component, property, defaultValue, section, key, flag6, flag7;
    };
    static Item parse(const QString& line);
    QObject* findComponent(const QString& name) const;
    bool requireFile() const;
    // Calls bound for every item whose component and property exist; load-only items
    // are skipped when saving.
    void forEachBoundItem(bool saving, const std::function<void(const Item&, QObject*, const QMetaProperty&)>& bound) const;

    QPointer<QObject> m_owner;
    QString m_fileName;
};

} // namespace wg::ui
