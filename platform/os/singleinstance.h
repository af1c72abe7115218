#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace wg::os {

// One running instance per user session and program: the first start holds a lock
// and listens; a later start asks the first to come to the front and ends. Lock and
// socket live in a folder only the user can enter ($XDG_RUNTIME_DIR, or a private
// folder of ours when it is unset), never under a name others can guess in /tmp.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance. For a later one the first has been asked to show itself.
    bool isFirst() const { return m_first; }
    // Where the first instance listens; empty for a later one.
    QString socketPath() const;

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
