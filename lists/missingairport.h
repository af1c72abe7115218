#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace wg {

class AirportRules;
class TdmOps;

// An airport typed into a route that the list does not hold yet, added on the fly: a new
// airport with the identifier in upper case, completed in the airport dialog.
class MissingAirport {
    Q_DECLARE_TR_FUNCTIONS(MissingAirport)
public:
    MissingAirport(TdmOps& ops, AirportRules& rules);

    // Whether the list holds an airport with this identifier.
    bool listed(const QString& id) const;
    // The identifier of the airport kept (the dialog may have corrected it); empty when the
    // user dropped it or may not add airports.
    QString add(const QString& id, QWidget* parent);

private:
    TdmOps& m_ops;
    AirportRules& m_rules;
};

} // namespace wg
