#pragma once

#include "platform/os/folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace wg::test {

// Copies files the build puts beside the programs into the test's program folder; false when
// one is missing.
inline bool CopyProgramFiles(const QStringList& files)
{
    for (const QString& file : files)
        if (!QFile::copy(QStringLiteral(WG_BINARY_DIR "/bin/") + file, QDir(os::Folders::programFolder()).filePath(file)))
            return false;
    return true;
}

// The query builder's data dictionary.
inline bool CopyDataDictionary() { return CopyProgramFiles({QStringLiteral("TABLE.wgt"), QStringLiteral("FIELD.wgt"), QStringLiteral("JOIN.wgt")}); }

} // namespace wg::test
