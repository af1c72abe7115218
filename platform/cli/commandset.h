#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>

namespace wg::cli {

class ConsoleDialogs;

// Wrong usage of the program or of a command (exit status 2).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& why)
        : std::runtime_error(why.toStdString())
    {
    }
    QString why() const { return QString::fromStdString(what()); }
};

// An option of a command: "--name VALUE" (or "--name=VALUE"), or a flag without a value.
struct Option {
    QString name;
    QString valueName; // empty for a flag
    QString description;
};

// The arguments of one run of a command, as its definition reads them.
class Arguments {
public:
    const QStringList& positional() const { return m_positional; }
    QString positional(int index) const { return m_positional.value(index); }
    bool isSet(const QString& option) const { return m_flags.contains(option) || m_values.contains(option); }
    QString value(const QString& option) const { return m_values.value(option); }

private:
    friend class CommandSet;
    QStringList m_positional;
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
};

// What a command's run is given besides its arguments.
struct Invocation {
    const Arguments& arguments;
    // The --data location of the program; empty for the WINGLDGR alias.
    QString dataLocation;
    QTextStream& out;
    // The program's messages and questions; a command may choose how questions are answered.
    ConsoleDialogs& console;
};

// One command of the headless program. Data says what the program prepares before run:
// nothing, or the data opened as the operations program opens it. A run throws
// UsageError for wrong usage and any other error when the data or the input is refused.
struct Command {
    enum class Data { None, Opened };

    QString name;
    QString arguments;   // as the usage line shows them: "TABLE FILE.csv"
    QString summary;     // one line in the program's list of commands
    QString description; // the command's own help, after its usage line
    QList<Option> options;
    int minPositional = 0;
    int maxPositional = 0;
    Data data = Data::Opened;
    std::function<void(const Invocation&)> run;
};

// The commands of the headless program; each subsystem adds its own.
class CommandSet {
public:
    void add(Command command);
    const Command* find(const QString& name) const;
    const QList<Command>& commands() const { return m_commands; }

    // Reads a command's arguments after its name; throws UsageError.
    static Arguments parse(const Command& command, const QStringList& args);
    static QString usage(const QString& program, const Command& command);
    // The command's full help: usage, description and options.
    static QString help(const QString& program, const Command& command);
    // True when the arguments ask for help (-h or --help).
    static bool asksForHelp(const QStringList& args);

private:
    QList<Command> m_commands;
};

} // namespace wg::cli
