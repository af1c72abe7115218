#pragma once

#include <QObject>
#include <QStringList>

namespace wg {

class TdmOps;

// The rules of the standard routes (tblRoutes): a route is created by its ID, keyed on
// insert, and a second route with an ID already in use is refused and dropped.
class RouteRules : public QObject {
    Q_OBJECT
public:
    explicit RouteRules(TdmOps& ops);

    enum class Insert { Created, Exists, Nothing };
    // A new route under the ID (upper case, without blanks around it), left in insert; when a
    // route has that ID it becomes the current one instead. A blank ID does nothing.
    Insert tblRoutesInsert(const QString& id);

private:
    TdmOps& m_ops;
};

// The airport IDs of a route's text: separated by commas or blanks, an ID with either in it
// standing in double quotes.
QStringList RouteAirports(const QString& text);

} // namespace wg
