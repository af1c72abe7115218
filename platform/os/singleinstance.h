#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace wg::os {

// One running instance per user session and program: the first start holds a lock
// and listens; a later start asks the first to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance. For a later one the first has been asked to show itself.
    bool isFirst() const { return m_first; }

Q_SIGNALS:
    // A later start asked this instance to come to the front.
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_first = false;
};

} // namespace wg::os
