#pragma once

#include "platform/ui/commandregistry.h"

#include <QString>
#include <functional>
#include <map>

namespace wg::test {

// The main window's commands as a subsystem installs them, kept to be run by a test.
class RecordedCommands : public ui::CommandRegistry {
public:
    void setHandler(const QString& command, std::function<void()> handler) override { m_handlers[command] = std::move(handler); }
    QWidget* commandWindow() override { return nullptr; }

    bool has(const QString& command) const { return m_handlers.count(command) > 0; }
    void run(const QString& command) { m_handlers.at(command)(); }

private:
    std::map<QString, std::function<void()>> m_handlers;
};

} // namespace wg::test
