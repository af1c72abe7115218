/*
 * Installs the shipped *.rtm report templates into the custom report store. folder names the
 * Reports subfolder of the program folder. install reads every template in name order, parses it
 * and requires its query to be runnable. Only when every file passes does it replace the stored
 * reports, in one call.
 */
#include "shippedtemplates.h"

#include "customquery.h"

#include "customreportstore.h"
#include "templatexml.h"
#include "platform/db/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wg {

QString ShippedTemplates::folder(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Reports"));
}

int ShippedTemplates::install(db::Connection& connection, const QString& templateFolder,
                              const archive::Progress& progress)
{
    // Only plain files matching *.rtm are taken, sorted by name, so the progress and install order
    // are fixed.
    const QFileInfoList files = QDir(templateFolder).entryInfoList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw db::RuleError(tr("There are no report templates in %1.").arg(QDir::toNativeSeparators(templateFolder)));
    QList<std::pair<QString, QByteArray>> reports;
    for (const QFileInfo& info : files) {
        if (progress.proceed && !progress.proceed())
            throw db::RuleError(tr("Cancelled."));
        if (progress.onItem)
            progress.onItem(info.fileName(), int(reports.size() * 100 / files.size()));
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw db::RuleError(tr("The report template %1 cannot be read: %2").arg(info.fileName(), file.errorString()));
        const QByteArray data = file.readAll();
        try {
            // Parse and query errors are rethrown with the file name in front, so the message
            // points at the file. Nothing has been written to the store yet.
            CustomQuery::RequireRunnable(TemplateXml::Read(data).query);
        } catch (const std::exception& e) {
            throw db::RuleError(tr("%1: %2").arg(info.fileName(), QString::fromUtf8(e.what())));
        }
        // The report is named after the file without its last suffix.
        reports.append({info.completeBaseName(), data});
    }
    CustomReportStore(connection).replaceAll(reports);
    if (progress.onItem)
        progress.onItem(QString(), 100);
    return int(reports.size());
}

} // namespace wg
