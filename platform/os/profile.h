#pragma once

#include <QString>

namespace wg::os {

// INI profile routines: one key of one section at a time, every other line of the file
// kept as it was. Sections and keys are matched without regard to case; values are
// trimmed. Writing creates the file and the section when missing.
namespace profile {

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
int readInt(const QString& file, const QString& section, const QString& key, int defaultValue);
// False when the file cannot be written.
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace profile
} // namespace wg::os
