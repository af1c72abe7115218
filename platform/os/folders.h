#pragma once

#include <QString>

namespace wg::os {

// The places the programs use, by the desktop's conventions: the program folder (the
// executable's folder: only what is shipped, read-only once installed), the per-user
// configuration folder shared by the three programs (settings files, the alias file), the
// per-user data folder (where the default data goes), and the session folder of the running
// instance (in the cache). Each can be pointed elsewhere for tests.
class Folders {
public:
    static QString programFolder();
    static QString configFolder();
    static QString dataFolder();
    static QString sessionFolder();
    // A settings file of the programs, in the configuration folder. One an older installation
    // left beside the program is moved there the first time it is asked for.
    static QString settingsFile(const QString& name);

    static void setProgramFolder(const QString& folder);
    static void setConfigFolder(const QString& folder);
    static void setDataFolder(const QString& folder);
    static void setSessionFolder(const QString& folder);
    static void reset();
};

} // namespace wg::os
