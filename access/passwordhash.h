#pragma once

#include <QString>

namespace wg {

// Passwords are kept only as Argon2id hash strings ("$argon2id$..."). A stored value
// starting with "!" is a password someone else chose (the administrator, or the
// factory): it still verifies, but must be replaced at its first use.

QString HashPassword(const QString& password);
// True when the stored value is a hash (marked or not) and the password matches it.
bool VerifyPassword(const QString& stored, const QString& password);
bool IsPasswordHash(const QString& stored);

QString MarkMustChange(const QString& hash);
bool MustChange(const QString& stored);

// A random password of capitals and digits that cannot be mistaken for one another,
// so it can be typed into the upper-case entries.
QString RandomPassword(int length = 10);

} // namespace wg
