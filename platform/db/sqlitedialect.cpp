#include "sqlitedialect.h"

#include "connection.h"
#include "dberror.h"
#include "locks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace wg::db {

namespace {

// ---- locks: a lock file for a data folder, a registry in this process for table
// files and memory databases, which no other program opens.

// Locks of all local connections of this process, by database file.
struct LocalRegistry {
    struct TableUse {
        QHash<const void*, int> shared;  // owner -> count
        const void* exclusiveOwner = nullptr;
        int exclusiveCount = 0;
    };
    QMutex mutex;
    QHash<QString, const void*> records;  // "db|table|row" -> owner
    QHash<QString, TableUse> tables;      // "db|table" -> use

    static LocalRegistry& instance()
    {
        static LocalRegistry registry;
        return registry;
    }
};

class LocalLocks final : public LockManager {
public:
    explicit LocalLocks(const QString& databaseKey) : m_key(databaseKey) {}

    ~LocalLocks() override
    {
        // A connection that goes away gives up whatever it still holds.
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        for (auto it = r.records.begin(); it != r.records.end();)
            it = it.value() == this ? r.records.erase(it) : std::next(it);
        for (auto& use : r.tables) {
            use.shared.remove(this);
            if (use.exclusiveOwner == this) {
                use.exclusiveOwner = nullptr;
                use.exclusiveCount = 0;
            }
        }
    }

    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        const QString key = recordKey(table, rowId);
        const auto it = r.records.constFind(key);
        if (it != r.records.constEnd() && it.value() != this)
            return false;
        r.records.insert(key, this);
        return true;
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        const QString key = recordKey(table, rowId);
        if (r.records.value(key) == this)
            r.records.remove(key);
    }

    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        auto& use = r.tables[m_key + QLatin1Char('|') + table];
        if (use.exclusiveOwner && use.exclusiveOwner != this)
            return false;
        if (exclusive) {
            for (auto it = use.shared.cbegin(); it != use.shared.cend(); ++it)
                if (it.key() != this && it.value() > 0)
                    return false;
            use.exclusiveOwner = this;
            ++use.exclusiveCount;
        } else {
            ++use.shared[this];
        }
        return true;
    }

    void releaseTable(const QString& table, bool exclusive) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        auto& use = r.tables[m_key + QLatin1Char('|') + table];
        if (exclusive) {
            if (use.exclusiveOwner == this && --use.exclusiveCount <= 0) {
                use.exclusiveOwner = nullptr;
                use.exclusiveCount = 0;
            }
        } else if (--use.shared[this] <= 0) {
            use.shared.remove(this);
        }
    }

private:
    QString recordKey(const QString& table, qint64 rowId) const
    {
        return m_key + QLatin1Char('|') + table + QLatin1Char('|') + QString::number(rowId);
    }

    QString m_key;
};

// Open-file-description locks: each connection opens the lock file itself, so two
// connections of one process exclude each other as two processes do.
class FileLocks final : public LockManager {
public:
    explicit FileLocks(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw DbError(ErrorCode::General,
                          QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    }

    ~FileLocks() override
    {
        // Closing the last descriptor gives up every lock it holds.
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        const off_t offset = recordOffset(table, rowId);
        // Held already by this connection (the same record, or one whose key collides):
        // counted, so that the byte goes only with its last holder.
        if (int& holders = m_records[offset]; holders > 0 || setLock(offset, F_WRLCK)) {
            ++holders;
            return true;
        }
        m_records.remove(offset);
        return false;
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        const off_t offset = recordOffset(table, rowId);
        const auto it = m_records.find(offset);
        if (it == m_records.end())
            return;
        if (--it.value() <= 0) {
            m_records.erase(it);
            setLock(offset, F_UNLCK);
        }
    }

    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        Use& use = m_tables[table];
        const short wanted = exclusive || use.exclusive > 0 ? F_WRLCK : F_RDLCK;
        if (wanted != use.held && !setLock(tableOffset(table), wanted))
            return false;
        use.held = wanted;
        ++(exclusive ? use.exclusive : use.shared);
        return true;
    }

    void releaseTable(const QString& table, bool exclusive) override
    {
        Use& use = m_tables[table];
        int& count = exclusive ? use.exclusive : use.shared;
        if (count > 0)
            --count;
        // A connection that keeps shared use after exclusive use steps down to it.
        const short wanted = use.exclusive > 0 ? F_WRLCK : use.shared > 0 ? F_RDLCK : F_UNLCK;
        if (wanted != use.held)
            setLock(tableOffset(table), wanted);
        use.held = wanted;
    }

private:
    struct Use {
        int shared = 0;
        int exclusive = 0;
        short held = F_UNLCK;
    };

    // Locks are single bytes far beyond the file's end: records above 2^62, keyed by
    // table and row, and table use at 2^61 keyed by table.
    static off_t recordOffset(const QString& table, qint64 rowId)
    {
        return off_t((1ULL << 62) | ((stableHash(table) & 0x3fffffffULL) << 32) | (quint64(rowId) & 0xffffffffULL));
    }
    static off_t tableOffset(const QString& table)
    {
        return off_t((1ULL << 61) | (stableHash(QStringLiteral("table:") + table) & 0xffffffffULL));
    }

    bool setLock(off_t offset, short type)
    {
        struct flock lock = {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = offset;
        lock.l_len = 1;
        while (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EACCES)
                return false;
            throw DbError(ErrorCode::General, QStringLiteral("Record locking failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        }
        return true;
    }

    int m_fd = -1;
    QHash<off_t, int> m_records;
    QHash<QString, Use> m_tables;
};

// ---- the file system of a data folder

std::function<QString(const QString&)>& fileSystemProbe()
{
    static std::function<QString(const QString&)> probe;
    return probe;
}

// The type of the mount a path lies on, from the mount table: FUSE file systems all
// share one magic number and are told apart by their subtype ("fuse.sshfs").
QString mountType(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return QStringLiteral("fuse");
    QString best;
    QString type = QStringLiteral("fuse");
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        QString point = QString::fromLocal8Bit(fields[4]);
        point.replace(QLatin1String("\\040"), QLatin1String(" "));
        const bool within = path == point || path.startsWith(point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/'));
        if (within && point.size() >= best.size()) {
            best = point;
            type = QString::fromLatin1(fields[dash + 1]);
        }
    }
    return type;
}

QString systemFileSystemType(const QString& folder)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return QString();
    switch (quint32(info.f_type)) {
    case 0x6969: return QStringLiteral("nfs");
    case 0x517b: return QStringLiteral("smb");
    case 0xff534d42: return QStringLiteral("cifs");
    case 0xfe534d42: return QStringLiteral("smb2");
    case 0x01021997: return QStringLiteral("9p");
    case 0x5346414f: return QStringLiteral("afs");
    case 0x00c36400: return QStringLiteral("ceph");
    case 0x73757245: return QStringLiteral("coda");
    case 0x564c: return QStringLiteral("ncpfs");
    case 0x65735546: return mountType(QDir(folder).canonicalPath());
    case 0xef53: return QStringLiteral("ext4");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x9123683e: return QStringLiteral("btrfs");
    case 0x01021994: return QStringLiteral("tmpfs");
    default: return QStringLiteral("0x%1").arg(quint32(info.f_type), 0, 16);
    }
}

} // namespace

// ---- types and values

QString SqliteDialect::columnType(const FieldDef& field) const
{
    switch (field.type) {
    case FieldType::Character:
    case FieldType::VarChar:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::CompactDate:
    case FieldType::Time:
    case FieldType::Timestamp:
        return QStringLiteral("TEXT");
    case FieldType::Logical:
    case FieldType::ShortInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
    case FieldType::CurDouble:
    case FieldType::Numeric:
        return QStringLiteral("REAL");
    case FieldType::Raw:
    case FieldType::Binary:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::rowIdDefinition() const { return rowIdColumn() + QStringLiteral(" INTEGER PRIMARY KEY"); }

QString SqliteDialect::nullKey(ValueKind kind) const
{
    switch (kind) {
    case ValueKind::Number:
        return QStringLiteral("-2147483648");
    case ValueKind::Logical:
        return logicalLiteral(false);
    case ValueKind::Blob:
        return QStringLiteral("X''");
    default:
        return QStringLiteral("''"); // text, and dates and times stored as text
    }
}

bool SqliteDialect::isNullKeyValue(ValueKind kind, const QVariant& stored) const
{
    if (!stored.isValid() || stored.isNull())
        return false;
    if (kind == ValueKind::Logical)
        return !stored.toBool();
    if (kind == ValueKind::Number)
        return stored.toDouble() == -2147483648.0;
    return false;
}

QString SqliteDialect::logicalLiteral(bool value) const { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString SqliteDialect::numericValue(const QString& sql) const { return QStringLiteral("CAST(%1 AS REAL)").arg(sql); }

QString SqliteDialect::dateToDigits(const QString& sql) const
{
    return QStringLiteral("REPLACE(SUBSTR(%1, 1, 10), '-', '')").arg(sql);
}

// ---- keyset navigation

QList<SeekStep> SqliteDialect::seekAfter(const QStringList& order, const QVariantList& after, const QString& beyond) const
{
    // SQLite seeks expression keys only by equalities and one range: the rows after the
    // key are read level by level, the deepest level first, each a real index seek.
    QList<SeekStep> steps;
    for (qsizetype level = order.size() - 1; level >= 0; --level) {
        SeekStep step;
        for (qsizetype i = 0; i < level; ++i) {
            step.conditions << order[i] + QStringLiteral(" = ?");
            step.params << after[i];
        }
        step.conditions << QStringLiteral("%1 %2 ?").arg(order[level], beyond);
        step.params << after[level];
        step.fixedLevels = level;
        steps << step;
    }
    return steps;
}

// ---- session and transactions

void SqliteDialect::configure(QSqlDatabase& db, const QString& target) const
{
    db.setDatabaseName(target);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
}

void SqliteDialect::startSession(Connection& connection, const QString& target) const
{
    if (target != QLatin1String(":memory:")) {
        // Committed changes must survive a crash or a power loss.
        connection.run(QStringLiteral("PRAGMA journal_mode=WAL"));
        connection.run(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    // A serial per table, counted up by each commit that changed it (the change feed).
    connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_CHANGES\" (\"TABLE_NAME\" VARCHAR(128) NOT NULL "
                                  "PRIMARY KEY, \"SERIAL\" INTEGER NOT NULL)"));
    // The last AUTOINC number given per field.
    connection.run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_SEQUENCES\" (\"TABLE_NAME\" VARCHAR(128) NOT NULL, "
                                  "\"FIELD_NAME\" VARCHAR(128) NOT NULL, \"LAST_VALUE\" INTEGER NOT NULL, "
                                  "PRIMARY KEY (\"TABLE_NAME\", \"FIELD_NAME\"))"));
}

void SqliteDialect::announceChanges(Connection& connection, const QStringList& tables) const
{
    // One statement text whatever the tables: they arrive as a JSON array.
    connection
        .run(QStringLiteral("INSERT INTO \"WG_CHANGES\" (\"TABLE_NAME\", \"SERIAL\") SELECT value, 1 FROM json_each(?) WHERE true "
                            "ON CONFLICT (\"TABLE_NAME\") DO UPDATE SET \"SERIAL\" = \"WG_CHANGES\".\"SERIAL\" + 1"),
             {QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tables)).toJson(QJsonDocument::Compact))})
        .finish();
}

// ---- locks

std::unique_ptr<LockManager> SqliteDialect::createLocks(Connection& connection) const
{
    switch (connection.kind()) {
    case Connection::Kind::LocalFolder:
        return std::make_unique<FileLocks>(QDir(connection.location()).filePath(Connection::lockFileName()));
    case Connection::Kind::TableFile:
        return std::make_unique<LocalLocks>(QFileInfo(connection.location()).canonicalFilePath());
    default:
        return std::make_unique<LocalLocks>(QStringLiteral("memory:%1").arg(quintptr(&connection)));
    }
}

// ---- AUTOINC

QVariant SqliteDialect::nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    // One writer at a time: the counter moves inside the insert's own write transaction.
    // It also passes any higher number written directly (copies, given values, and the
    // numbers of tables made before the counter).
    connection.run(QStringLiteral("INSERT OR IGNORE INTO \"WG_SEQUENCES\" (\"TABLE_NAME\", \"FIELD_NAME\", "
                                  "\"LAST_VALUE\") VALUES (?, ?, 0)"),
                   {table.toUpper(), field.name.toUpper()});
    return connection.scalar(QStringLiteral("UPDATE \"WG_SEQUENCES\" SET \"LAST_VALUE\" = MAX(\"LAST_VALUE\", "
                                            "(SELECT COALESCE(MAX(%1), 0) FROM %2)) + 1 "
                                            "WHERE \"TABLE_NAME\" = ? AND \"FIELD_NAME\" = ? RETURNING \"LAST_VALUE\"")
                                 .arg(column(field.name), quoteIdent(table)),
                             {table.toUpper(), field.name.toUpper()});
}

// ---- maintenance

void SqliteDialect::packTable(Connection& connection, const QString&) const
{
    // VACUUM works on the whole file and cannot run inside a transaction.
    if (connection.inTransaction())
        return;
    connection.finishStatements();
    connection.run(QStringLiteral("VACUUM"));
}

void SqliteDialect::reindexTable(Connection& connection, const QString& table) const
{
    connection.run(QStringLiteral("REINDEX %1").arg(table));
}

// ---- the data folder

void SqliteDialect::requireLocalFileSystem(const QString& folder)
{
    const QString type = fileSystemType(folder);
    if (isNetworkFileSystem(type))
        throw DbError(ErrorCode::General,
                      QStringLiteral("The data folder %1 is on a network file system (%2). Several workstations share "
                                     "data through a PostgreSQL server: set the data path to "
                                     "postgresql://host[:port]/database.")
                          .arg(folder, type));
}

QString SqliteDialect::fileSystemType(const QString& folder)
{
    const auto& probe = fileSystemProbe();
    return probe ? probe(folder) : systemFileSystemType(folder);
}

void SqliteDialect::setFileSystemProbe(std::function<QString(const QString&)> probe) { fileSystemProbe() = std::move(probe); }

bool SqliteDialect::isNetworkFileSystem(const QString& type)
{
    // 9p and the FUSE network clients share a folder of another machine or system,
    // whose programs never see the locks taken here.
    static const QSet<QString> network{
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),         QStringLiteral("smb"),
        QStringLiteral("smb2"),       QStringLiteral("smb3"),         QStringLiteral("smbfs"),
        QStringLiteral("cifs"),       QStringLiteral("9p"),           QStringLiteral("afs"),
        QStringLiteral("ceph"),       QStringLiteral("coda"),         QStringLiteral("ncpfs"),
        QStringLiteral("glusterfs"),  QStringLiteral("davfs"),        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),   QStringLiteral("fuse.gcsfuse"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.smbnetfs"), QStringLiteral("fuse.curlftpfs"),
        QStringLiteral("fuse.davfs2")};
    return network.contains(type.toLower());
}


int SqliteDialect::errorCode(const QString& nativeCode) const
{
    // SQLITE_CONSTRAINT_UNIQUE and _PRIMARYKEY; SQLITE_BUSY and SQLITE_LOCKED.
    if (nativeCode == QLatin1String("2067") || nativeCode == QLatin1String("1555"))
        return ErrorCode::DuplicateKey;
    if (nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6"))
        return ErrorCode::RecordLocked;
    return ErrorCode::General;
}

} // namespace wg::db
