/*
 * Registers the headless program's commands, reads their arguments and builds their usage and help
 * text. Commands are added once each and found by name. parse turns the words after a command's
 * name into positional words, valued options and flags, checking them against that command's
 * options and positional bounds, and throws UsageError when they do not fit.
 */
#include "commandset.h"

#include <QCoreApplication>

namespace wg::cli {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("Cli", text); }

// Words filled into lines of the width, each line after the first indented.
QString wrapped(const QString& text, int width, int indent)
{
    // Lines are filled greedily and a word wider than the width is never split. The width counts
    // only the text after the indent, so help's width 56 with indent 22 ends lines by column 78.
    QString result;
    qsizetype used = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // used > 0 stops the first word of a line from starting a break, so an overlong word never
        // leaves an empty line before it.
        if (used > 0 && used + 1 + word.size() > width) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            used = 0;
        } else if (used > 0) {
            result += QLatin1Char(' ');
            ++used;
        }
        result += word;
        used += word.size();
    }
    return result;
}

const Option* findOption(const Command& command, const QString& name)
{
    for (const Option& o : command.options)
        if (o.name == name)
            return &o;
    return nullptr;
}
} // namespace

void CommandSet::add(Command command)
{
    // A duplicate name throws logic_error rather than UsageError and leaves the set unchanged.
    if (find(command.name))
        throw std::logic_error("command added twice: " + command.name.toStdString());
    m_commands.append(std::move(command));
}

const Command* CommandSet::find(const QString& name) const
{
    for (const Command& c : m_commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool CommandSet::asksForHelp(const QStringList& args)
{
    // Every argument is checked, so a -h after "--" or given as an option's value still counts.
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

Arguments CommandSet::parse(const Command& command, const QStringList& args)
{
    Arguments result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only double-dash words are options. "-x" and a lone "-" are positional, and so is
        // everything after "--".
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            result.m_positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        // In "--out=a.txt" the sign is at 5, so mid(2, 3) gives "out". Without a sign, length -1
        // takes the rest.
        const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        const Option* option = findOption(command, name);
        if (!option)
            throw UsageError(tr("%1: unknown option --%2").arg(command.name, name));
        if (option->valueName.isEmpty()) {
            if (equals >= 0)
                throw UsageError(tr("%1: --%2 takes no value").arg(command.name, name));
            result.m_flags.insert(name);
        } else if (equals >= 0) {
            // A repeated option overwrites its earlier value, so the last one counts.
            result.m_values.insert(name, arg.mid(equals + 1));
        } else if (i + 1 < args.size()) {
            result.m_values.insert(name, args[++i]);
        } else {
            throw UsageError(tr("%1: --%2 needs a value (%3)").arg(command.name, name, option->valueName));
        }
    }
    // The count is checked after the loop, so positional words may come before, between or after
    // options.
    const qsizetype count = result.m_positional.size();
    if (count < command.minPositional || count > command.maxPositional)
        throw UsageError(tr("%1: expected %2").arg(command.name,
                                                   command.arguments.isEmpty() ? tr("no arguments") : command.arguments));
    return result;
}

QString CommandSet::usage(const QString& program, const Command& command)
{
    QString line = tr("Usage: %1 [--data LOCATION] %2").arg(program, command.name);
    if (!command.arguments.isEmpty())
        line += QLatin1Char(' ') + command.arguments;
    for (const Option& o : command.options)
        line += o.valueName.isEmpty() ? QStringLiteral(" [--%1]").arg(o.name)
                                      : QStringLiteral(" [--%1 %2]").arg(o.name, o.valueName);
    return line;
}

QString CommandSet::help(const QString& program, const Command& command)
{
    QString text = usage(program, command) + QLatin1String("\n\n") + command.description + QLatin1Char('\n');
    if (!command.options.isEmpty()) {
        text += QLatin1Char('\n') + tr("Options:") + QLatin1Char('\n');
        for (const Option& o : command.options) {
            const QString left = o.valueName.isEmpty() ? QStringLiteral("--%1").arg(o.name)
                                                       : QStringLiteral("--%1 %2").arg(o.name, o.valueName);
            // Two spaces, 18 padded columns and two more spaces put descriptions at column 22, the
            // indent wrapped uses for their further lines. A longer name is not cut and pushes its
            // description right.
            text += QStringLiteral("  %1  %2\n").arg(left.leftJustified(18), wrapped(o.description, 56, 22));
        }
    }
    return text;
}

} // namespace wg::cli
