/*
 * Hashes and verifies passwords with libsodium's crypto_pwhash string format, and handles the "!"
 * mark that flags a stored hash for change. unmarked strips the mark before any hash is examined,
 * so marked and plain hashes verify alike. Each routine that uses the library calls initSodium
 * first. Passwords pass through Secret, so their UTF-8 bytes are wiped once the call is done.
 */
#include "passwordhash.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace wg {

namespace {
const QLatin1String kHashPrefix("$argon2id$");
constexpr QChar kMustChangeMark = QLatin1Char('!');

void initSodium()
{
    // The static runs sodium_init only once. A failure is remembered, so every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not be initialised");
}

QString unmarked(const QString& stored) { return MustChange(stored) ? stored.mid(1) : stored; }

// The password's bytes, wiped when no longer needed.
class Secret {
public:
    explicit Secret(const QString& text) : m_bytes(text.toUtf8()) {}
    ~Secret() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
} // namespace

QString HashPassword(const QString& password)
{
    initSodium();
    const Secret secret(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& stored, const QString& password)
{
    const QString hash = unmarked(stored);
    // A value without the prefix, such as plain text or an empty string, fails at once without
    // reaching the library.
    if (!hash.startsWith(kHashPrefix))
        return false;
    initSodium();
    const Secret secret(password);
    return crypto_pwhash_str_verify(hash.toLatin1().constData(), secret.data(), secret.size()) == 0;
}

bool IsPasswordHash(const QString& stored) { return unmarked(stored).startsWith(kHashPrefix); }

// Marking twice still leaves a single "!".
QString MarkMustChange(const QString& hash) { return MustChange(hash) ? hash : kMustChangeMark + hash; }

bool MustChange(const QString& stored) { return stored.startsWith(kMustChangeMark); }

QString RandomPassword(int length)
{
    initSodium();
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString result;
    for (int i = 0; i < length; ++i)
        result += QLatin1Char(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
    return result;
}

} // namespace wg
