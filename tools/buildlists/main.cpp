// Builds the standard-list archive DataTemp.zip at build time: one portable table file
// per list table (and per other table with a CSV file), made from the structure file's
// definitions and filled from resources/lists/<TABLE>.csv when that file exists.
//
//   wgbuildlists <structure file> <lists folder> <output zip>

#include "dbstructure/listfiles.h"
#include "dbstructure/structurefile.h"
#include "platform/archive/ziparchive.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/db/tablefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <iostream>

using namespace wg;

namespace {

// One CSV record: comma-separated, double quotes around values holding commas or
// quotes, a doubled quote inside them.
QStringList parseCsvLine(const QString& line)
{
    QStringList values;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            values << current;
            current.clear();
        } else {
            current += c;
        }
    }
    values << current;
    return values;
}

int loadRows(db::Connection& file, const QString& table, const QString& csvPath)
{
    QFile csv(csvPath);
    if (!csv.exists())
        return 0;
    if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot read %1").arg(csvPath).toStdString());
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return 0;
    const QStringList header = parseCsvLine(lines.front().trimmed());
    db::Table t(&file, table);
    t.open();
    db::Transaction transaction(file);
    int count = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList values = parseCsvLine(QString(lines[i]).remove(QLatin1Char('\r')));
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::cerr << "usage: wgbuildlists <structure file> <lists folder> <output zip>\n";
        return 2;
    }
    try {
        const ParsedStructure structure = ParseStructure(ReadStructureFile(args[1]), QStringLiteral("WINGLDGR"));
        QTemporaryDir work;
        QStringList files;
        // The standard lists, and any other table shipped with rows of its own.
        QStringList tables = ListTableNames();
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
                const int rows = loadRows(*file, name, QDir(args[2]).filePath(name + QStringLiteral(".csv")));
                file->run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                file->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
                std::cout << name.toStdString() << ": " << rows << " rows\n";
            }
            files << fileName;
        }
        archive::createArchive(args[3], work.path(), files);
    } catch (const std::exception& e) {
        std::cerr << "wgbuildlists: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
