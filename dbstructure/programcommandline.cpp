#include "programcommandline.h"

#include "aliasregistry.h"
#include "platform/db/connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace wg {

void ProcessProgramCommandLine(QCoreApplication& app, const QString& description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QCoreApplication::translate("CommandLine",
                                                              "Work on this data folder or server database "
                                                              "(postgresql://host[:port]/database) for this run."),
                                  QStringLiteral("FOLDER|URI"));
    parser.addOption(data);
    parser.process(app);
    if (!parser.isSet(data))
        return;
    const QString location = parser.value(data).trimmed();
    OverrideAliasPath(kDataAlias, db::Connection::isServerUri(location) ? location : QDir(location).absolutePath());
}

} // namespace wg
