#pragma once

#include <QString>

namespace wg::os {

// The three places the programs use: the program folder (the executable's folder,
// which holds settings files and shipped resources), the per-user configuration
// folder shared by the three programs (the alias file), and the session folder of
// the running instance. Each can be pointed elsewhere for tests.
class Folders {
public:
    static QString programFolder();
    static QString configFolder();
    static QString sessionFolder();

    static void setProgramFolder(const QString& folder);
    static void setConfigFolder(const QString& folder);
    static void setSessionFolder(const QString& folder);
    static void reset();
};

} // namespace wg::os
