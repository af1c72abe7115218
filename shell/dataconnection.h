#pragma once

#include <QString>

namespace wg {

class TdmOps;

inline const QString kDataAlias = QStringLiteral("WINGLDGR");

// Resolves the data folder from the alias (offering to create the default folder beside
// the program on a first start), connects, and prepares a local folder (standard lists,
// structure, revision update) or checks a server database (structure, revision) before
// use. Every failure leaves the module unconnected with its numbered message.
void ConnectData(TdmOps& ops);

} // namespace wg
