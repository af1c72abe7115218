#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>

namespace wg::test {

// A program of ours started as a script starts it, with settings of its own.
class ProgramRun {
public:
    ProgramRun(QString program, QString configFolder)
        : m_program(std::move(program))
        , m_config(std::move(configFolder))
    {
    }

    struct Result {
        int status = -1; // -1: crashed or killed
        QString out;
        QStringList errors; // one per line
        QString errorText() const { return errors.join(QLatin1Char('|')); }
    };

    std::unique_ptr<QProcess> start(const QStringList& args) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        process->setProcessEnvironment(env);
        process->start(m_program, args);
        return process;
    }

    static Result finish(QProcess& process, const QByteArray& input = {}, int timeoutMs = 300000)
    {
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        Result result;
        if (!process.waitForFinished(timeoutMs))
            process.kill();
        process.waitForFinished();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.errors = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    Result run(const QStringList& args, const QByteArray& input = {}) const { return finish(*start(args), input); }

private:
    QString m_program;
    QString m_config;
};

// A count for the rounds of a long test: the variable's value when set, else the short form's.
inline int RoundsFromEnvironment(const char* variable, int shortForm)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value > 0 ? value : shortForm;
}

} // namespace wg::test
