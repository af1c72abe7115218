#pragma once

#include <QFile>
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

    // With an output file prefix, standard output and error go to PREFIX.out and PREFIX.err:
    // a program with much to say never waits for its reader.
    std::unique_ptr<QProcess> start(const QStringList& args, const QString& outputPrefix = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        process->setProcessEnvironment(env);
        if (!outputPrefix.isEmpty()) {
            process->setStandardOutputFile(outputPrefix + QStringLiteral(".out"));
            process->setStandardErrorFile(outputPrefix + QStringLiteral(".err"));
        }
        process->start(m_program, args);
        return process;
    }

    static Result finish(QProcess& process, const QByteArray& input = {}, int timeoutMs = 300000,
                         const QString& outputPrefix = {})
    {
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        Result result;
        if (!process.waitForFinished(timeoutMs))
            process.kill();
        process.waitForFinished();
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const auto output = [&](QProcess::ProcessChannel channel, const char* suffix) {
            if (outputPrefix.isEmpty()) {
                process.setReadChannel(channel);
                return QString::fromUtf8(process.readAll());
            }
            QFile file(outputPrefix + QLatin1String(suffix));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        result.out = output(QProcess::StandardOutput, ".out");
        result.errors = output(QProcess::StandardError, ".err").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
