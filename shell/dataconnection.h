#pragma once

#include "dbstructure/aliasregistry.h"

#include <QString>

namespace wg {

class TdmOps;

// Resolves the data folder from the alias (offering to create the default folder beside
// the program on a first start), connects, and prepares a local folder (standard lists,
// structure, revision update) or checks a server database (structure, revision) before
// use. Every failure leaves the module unconnected with its numbered message.
void ConnectData(TdmOps& ops);

// The folder a first start offers when the alias is missing: Data in the user's data folder.
QString DefaultDataFolder();

// How a data location is prepared: as the operations program prepares it at every
// connection, or built whole as a new database (also on a server).
enum class DataPreparation { Connect, Create };

// Connects the module to the location and prepares it; false (with its numbered message
// told) when the data cannot be used, and the module is left unconnected.
bool OpenData(TdmOps& ops, const QString& location, DataPreparation how);

} // namespace wg
