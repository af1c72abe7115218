#include "privatefiles.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace wg::os {

void KeepCreatedFilesPrivate()
{
    mode_t mask = 077;
    const QByteArray chosen = qgetenv("WINGLEDGER_UMASK");
    bool ok = false;
    const uint wanted = chosen.toUInt(&ok, 8);
    // Others never get more than the group: a mask can narrow, not open the data to everyone.
    if (ok && wanted <= 0777)
        mask = mode_t(wanted) | 007;
    ::umask(mask);
}

} // namespace wg::os
