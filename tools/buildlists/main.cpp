// Builds the standard-list archive DataTemp.zip at build time: one portable table file
// per list table (and per other table with a CSV file), made from the structure file's
// definitions and filled from resources/lists/<TABLE>.csv when that file exists. With a
// .wgt output, the one table of the folder's CSV file (the standard report list); with an
// output folder (ending in "/"), one .wgt file for each CSV file (the data dictionary).
// With a templates folder, its *.rtm files become the top folder's custom reports in RBITEM.
//
//   wgbuildlists <structure file> <lists folder> <output zip | output .wgt | output folder/> [templates folder]

#include "dbstructure/listfiles.h"
#include "dbstructure/structurefile.h"
#include "platform/archive/ziparchive.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/csv/csvrecords.h"
#include "platform/db/tablefile.h"
#include "reports/customreportstore.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

using namespace wg;

namespace {

// The alias the structure file is for (its ALIAS line).
QString aliasOf(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("ALIAS "), Qt::CaseInsensitive))
            return line.mid(6).section(QLatin1Char(','), 0, 0).trimmed();
    return {};
}

int loadRows(db::Connection& file, const QString& table, const QString& csvPath)
{
    QFile csv(csvPath);
    if (!csv.exists())
        return 0;
    if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot read %1").arg(csvPath).toStdString());
    QTextStream in(&csv);
    csv::RecordReader reader(in);
    QStringList header;
    if (!reader.next(header))
        return 0;
    db::Table t(&file, table);
    t.open();
    db::Transaction transaction(file);
    int count = 0;
    QStringList values;
    while (reader.next(values)) {
        if (values.size() == 1 && values.front().isEmpty())
            continue;
        t.append();
        for (qsizetype c = 0; c < header.size() && c < values.size(); ++c)
            if (!values[c].isEmpty())
                t.field(header[c])->setValue(values[c]);
        t.post();
        ++count;
    }
    transaction.commit();
    return count;
}

// Each template as a report of the top folder, stored the way the report store saves one.
int loadTemplates(db::Connection& file, const QString& templateFolder)
{
    using namespace tbl::RBITEM;
    db::Table t(&file, TableName);
    t.open();
    db::Transaction transaction(file);
    int count = 0;
    for (const QFileInfo& info : QDir(templateFolder).entryInfoList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name)) {
        QFile rtm(info.filePath());
        if (!rtm.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Cannot read %1").arg(info.filePath()).toStdString());
        const QByteArray data = rtm.readAll();
        t.append();
        t.field(FolderId)->setValue(CustomReportStore::kTopFolder);
        t.field(ItemType)->setValue(CustomReportStore::kReportType);
        t.field(Name)->setValue(info.completeBaseName());
        t.field(Size)->setValue(int(data.size()));
        t.field(Template)->setValue(data);
        t.field(Modified)->setValue(info.lastModified().toUTC());
        t.post();
        ++count;
    }
    transaction.commit();
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::cerr << "usage: wgbuildlists <structure file> <lists folder> <output zip> [templates folder]\n";
        return 2;
    }
    try {
        const QStringList lines = ReadStructureFile(args[1]);
        const ParsedStructure structure = ParseStructure(lines, aliasOf(lines));
        const bool oneTable = args[3].endsWith(QLatin1String(".wgt"), Qt::CaseInsensitive);
        const bool tableFiles = args[3].endsWith(QLatin1Char('/'));
        QTemporaryDir work;
        QStringList files;
        // The standard lists, and any other table shipped with rows of its own.
        QStringList tables = oneTable || tableFiles ? QStringList{} : ListTableNames();
        for (const QString& csv : QDir(args[2]).entryList({QStringLiteral("*.csv")}, QDir::Files))
            if (!tables.contains(db::normalizeTableName(csv)))
                tables << db::normalizeTableName(csv);
        for (const QString& name : tables) {
            const auto it = std::find_if(structure.tables.cbegin(), structure.tables.cend(),
                                         [&name](const StructureTable& t) { return db::normalizeTableName(t.name) == name; });
            if (it == structure.tables.cend())
                throw std::runtime_error(QStringLiteral("The structure file has no table %1").arg(name).toStdString());
            const QString fileName = db::tablefile::fileName(name);
            const QString path = QDir(work.path()).filePath(fileName);
            {
                const auto file = db::Connection::openTableFile(path);
                db::schema::createTable(*file, name, db::parseFieldList(it->fields));
                for (const QString& index : it->indexes)
                    db::schema::createIndex(*file, name, db::parseIndexDef(index));
                int rows = loadRows(*file, name, QDir(args[2]).filePath(name + QStringLiteral(".csv")));
                if (name == tbl::RBITEM::TableName && args.size() == 5)
                    rows += loadTemplates(*file, args[4]);
                file->run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                file->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
                std::cout << name.toStdString() << ": " << rows << " rows\n";
            }
            files << fileName;
        }
        if (oneTable) {
            QFile::remove(args[3]);
            if (files.size() != 1 || !QFile::copy(QDir(work.path()).filePath(files.front()), args[3]))
                throw std::runtime_error(QStringLiteral("Cannot write %1").arg(args[3]).toStdString());
        } else if (tableFiles) {
            QDir().mkpath(args[3]);
            for (const QString& file : files) {
                QFile::remove(args[3] + file);
                if (!QFile::copy(QDir(work.path()).filePath(file), args[3] + file))
                    throw std::runtime_error(QStringLiteral("Cannot write %1%2").arg(args[3], file).toStdString());
            }
        } else {
            archive::createArchive(args[3], work.path(), files);
        }
    } catch (const std::exception& e) {
        std::cerr << "wgbuildlists: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
