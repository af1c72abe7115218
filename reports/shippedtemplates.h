#pragma once

#include "platform/archive/ziparchive.h"

#include <QCoreApplication>

namespace wg {

namespace db {
class Connection;
}

// The report templates shipped with the programs (Reports/*.rtm beside them).
class ShippedTemplates {
    Q_DECLARE_TR_FUNCTIONS(ShippedTemplates)
public:
    static QString folder(const QString& programFolder);

    // Replaces the whole custom report tree with the folder's templates, each named after its
    // file. Every file is read and checked first, so a damaged one, a folder without
    // templates or a cancel changes nothing. Returns the count installed.
    static int install(db::Connection& connection, const QString& templateFolder,
                       const archive::Progress& progress = {});
};

} // namespace wg
