/*
 * Gives each connection a LockManager in one of three forms, and tells which kind of file system a
 * folder lies on. ServerLocks maps record locks and table use onto PostgreSQL session advisory
 * locks. LocalLocks records owners in one process-wide LocalRegistry under a single mutex, keyed
 * by database. FileLocks takes one-byte open-file-description locks on a lock file, at offsets
 * hashed from table and row. Each one refuses a lock held elsewhere by returning false at once
 * rather than waiting. fileSystemType asks statfs (or the mount table, for FUSE) unless a probe
 * was installed, and isNetworkFileSystem judges the resulting name.
 */
#include "locks.h"

#include "connection.h"

#include "dberror.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace wg::db {

namespace {

// Stable across processes and machines, unlike qHash.
quint64 fnv1a(const QString& text)
{
    // Starts from a fixed seed, then for each UTF-16 code unit xors it in and multiplies, wrapping
    // modulo 2^64, so the result depends only on the text.
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Keys are hashes of table names, so every workstation on one server derives the same key for the
// same record or table.
class ServerLocks final : public LockManager {
public:
    explicit ServerLocks(Connection& connection) : m_connection(connection) {}

    // Returns false at once when another session holds the key; PostgreSQL counts repeat grants
    // within one session, so each true needs its own unlock.
    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        return m_connection
            .scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                    {tableKey32(table), qint32(rowId)})
            .toBool();
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        m_connection.run(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                         {tableKey32(table), qint32(rowId)});
    }

    // Table use lives in the one-bigint key space, apart from the two-integer record keys; many
    // sessions may share the shared form, while the exclusive form is refused whenever another
    // session holds either form.
    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        return m_connection
            .scalar(exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS BIGINT))")
                              : QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS BIGINT))"),
                    {tableKey64(table)})
            .toBool();
    }

    void releaseTable(const QString& table, bool exclusive) override
    {
        m_connection.run(exclusive ? QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS BIGINT))")
                                   : QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS BIGINT))"),
                         {tableKey64(table)});
    }

private:
    // Masking to 31 bits keeps the key non-negative as a signed 32-bit value; the one-bit right
    // shift below does the same in 64 bits.
    static qint32 tableKey32(const QString& table) { return qint32(fnv1a(table) & 0x7fffffff); }
    static qint64 tableKey64(const QString& table) { return qint64(fnv1a(QStringLiteral("table:") + table) >> 1); }

    // Must outlive this manager; every call runs a statement on it.
    Connection& m_connection;
};

// Locks of all local connections of this process, by database file.
struct LocalRegistry {
    // One table's use: shared grants per owner with repeat counts, and at most one exclusive owner
    // with its own repeat count.
    struct TableUse {
        QHash<const void*, int> shared;  // owner -> count
        const void* exclusiveOwner = nullptr;
        int exclusiveCount = 0;
    };
    // Guards both maps; every LocalLocks method holds it throughout, so each check and its update
    // happen as one step.
    QMutex mutex;
    QHash<QString, const void*> records;  // "db|table|row" -> owner
    QHash<QString, TableUse> tables;      // "db|table" -> use

    static LocalRegistry& instance()
    {
        static LocalRegistry registry;
        return registry;
    }
};

// Only managers created with the same databaseKey compete; different keys never meet.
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

    // A record already held by this manager is granted again but not counted, so one unlockRecord
    // frees it however often it was locked.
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
        // value() gives nullptr for a missing key, so unlocking a record never locked, or held by
        // another manager, changes nothing.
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
        // Only other owners' shared use blocks exclusive use: a manager holding shared 1 may also
        // take exclusive, ending with shared 1 and exclusiveCount 1.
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
            // Two exclusive grants need two releases; a release from a non-owner leaves everything
            // alone.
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
    // Each instance opens its own descriptor, so its locks conflict even with another instance in
    // this process; O_CLOEXEC keeps the descriptor out of exec'd programs.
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

    // A repeat lock of a byte already held skips fcntl; as in LocalLocks, one unlock frees it.
    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        const off_t offset = recordOffset(table, rowId);
        if (m_records.contains(offset))
            return true;
        if (!setLock(offset, F_WRLCK))
            return false;
        m_records.insert(offset);
        return true;
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        const off_t offset = recordOffset(table, rowId);
        if (m_records.remove(offset))
            setLock(offset, F_UNLCK);
    }

    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        Use& use = m_tables[table];
        // The byte is write-locked while any exclusive use is held or asked for, and read-locked
        // otherwise; fcntl runs only when that differs from held, so a second shared grant on a
        // read-locked byte just bumps the count. On refusal the counts and held stay unchanged.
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
        // Example: with exclusive 1 and shared 1 held as F_WRLCK, releasing the exclusive use
        // gives F_RDLCK, and releasing the shared use after that gives F_UNLCK.
        if (wanted != use.held)
            setLock(tableOffset(table), wanted);
        use.held = wanted;
    }

private:
    // This instance's grant counts for one table, and the lock type its descriptor now holds on
    // that table's byte.
    struct Use {
        int shared = 0;
        int exclusive = 0;
        short held = F_UNLCK;
    };

    // Locks are single bytes far beyond the file's end: records above 2^62, keyed by
    // table and row, and table use at 2^61 keyed by table.
    static off_t recordOffset(const QString& table, qint64 rowId)
    {
        // Example: for rowId 5, bit 62 is set, the table hash's low 30 bits fill bits 32 to 61,
        // and 5 sits in the low 32 bits. Table offsets are 2^61 plus less than 2^32, which stays
        // below 2^62, so a table byte never meets a record byte.
        return off_t((1ULL << 62) | ((fnv1a(table) & 0x3fffffffULL) << 32) | (quint64(rowId) & 0xffffffffULL));
    }
    static off_t tableOffset(const QString& table)
    {
        return off_t((1ULL << 61) | (fnv1a(QStringLiteral("table:") + table) & 0xffffffffULL));
    }

    // F_OFD_SETLK never waits: a conflict (EAGAIN or EACCES) returns false, EINTR retries, and any
    // other error throws. Locking bytes past the end of the file does not grow the file.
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
    QSet<off_t> m_records;
    QHash<QString, Use> m_tables;
};

// Empty until setFileSystemProbe installs a function; while it is set, that function answers every
// fileSystemType call in place of statfs.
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
        // The mount point is the fifth field, and the type follows the lone "-" separator; lines
        // lacking either are skipped.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        QString point = QString::fromLocal8Bit(fields[4]);
        point.replace(QLatin1String("\\040"), QLatin1String(" "));
        // A slash is appended before the prefix test, so /mnt/a does not match /mnt/ab. The
        // longest match wins, and a later mount on the same point overrides an earlier one. For
        // /home/u/r/x, with "/" on ext4 and "/home/u/r" on fuse.sshfs, the result is fuse.sshfs.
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
    // A folder statfs can't read yields an empty name, which is not counted as network.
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
    // A canonical path makes symlinks resolve to the mount that really holds the folder.
    case 0x65735546: return mountType(QDir(folder).canonicalPath());
    case 0xef53: return QStringLiteral("ext4");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x9123683e: return QStringLiteral("btrfs");
    case 0x01021994: return QStringLiteral("tmpfs");
    default: return QStringLiteral("0x%1").arg(quint32(info.f_type), 0, 16);
    }
}

} // namespace

QString fileSystemType(const QString& folder)
{
    const auto& probe = fileSystemProbe();
    return probe ? probe(folder) : systemFileSystemType(folder);
}

void setFileSystemProbe(std::function<QString(const QString&)> probe) { fileSystemProbe() = std::move(probe); }

bool isNetworkFileSystem(const QString& type)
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
    // Matched in lower case; an empty name, bare "fuse" and the hex names of unknown types never
    // count.
    return network.contains(type.toLower());
}

std::unique_ptr<LockManager> LockManager::forLockFile(const QString& lockFile)
{
    // Throws DbError when the lock file can't be opened.
    return std::make_unique<FileLocks>(lockFile);
}

std::unique_ptr<LockManager> LockManager::forServer(Connection& connection)
{
    return std::make_unique<ServerLocks>(connection);
}

std::unique_ptr<LockManager> LockManager::forLocalDatabase(const QString& databaseKey)
{
    return std::make_unique<LocalLocks>(databaseKey);
}

} // namespace wg::db
