#pragma once

#include <QObject>

namespace wg {

class TdmOps;

// The rules of a flight's passenger manifest: passengers belong to the current flight, are
// keyed on insert, and one posted without a name is dropped at once.
class PassengerRules : public QObject {
    Q_OBJECT
public:
    explicit PassengerRules(TdmOps& ops);

private:
    TdmOps& m_ops;
};

} // namespace wg
