#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// The session table of a flight being launched on this workstation: its date shown in the
// system's short date format, and the crew shown by "Last, F." from the pilots.
class NewLogRules : public QObject {
    Q_OBJECT
public:
    explicit NewLogRules(TdmOps& ops);
};

// "Last, F.": the trimmed last name, a comma, a blank, the first initial and a full stop.
QString LastFI(const QString& lastName, const QString& firstName);

} // namespace wg
