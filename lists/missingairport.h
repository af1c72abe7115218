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
    // The check of an airport typed into an edit (DBEdit::onAccept): a listed one passes, a
    // missing one is offered for adding with a beep and takes the identifier kept. A save nobody
    // watches (inactivity) asks nothing and refuses it for now.
    bool accept(QVariant& value, QWidget* parent);

private:
    TdmOps& m_ops;
    AirportRules& m_rules;
};

} // namespace wg
