#pragma once

namespace wg::os {

// Files and folders the programs create hold records and password hashes: they are made
// private to the user (0600, folders 0700) whatever the umask the program was started with.
// A site that shares one local folder between the users of a workstation on purpose names
// the mask in WINGLEDGER_UMASK (octal, for example 007 for a group).
void KeepCreatedFilesPrivate();

} // namespace wg::os
