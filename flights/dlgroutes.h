#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

class QPushButton;

namespace wg::db {
class Table;
}
namespace wg::ui {
class DBEdit;
class DBLookupCombo;
class DBNavigator;
} // namespace wg::ui

namespace wg {

class RouteRules;
class TdmOps;

// "Standard Routes": one route at a time, its ID, aircraft, customer, crew and airports. A
// route is created by its ID first; its airports are picked from the airport list.
class TdlgRoutes : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgRoutes(TdmOps& ops, RouteRules& rules, QWidget* parent = nullptr);
    ~TdlgRoutes() override;

    // The navigator's commands.
    void insertRoute();
    void deleteRoute();
    void editRoute();
    void postRoute();
    void cancelRoute();
    // "... ": the route's airports picked in order from the airport list.
    void pickAirports();
    // The routes by ID with incremental search.
    void searchRoute();

    ui::DBNavigator* navigator() const { return m_navigator; }
    QPushButton* pickButton() const { return m_pick; }
    QPushButton* searchButton() const { return m_search; }

    void CloseForIdle() override;
    void done(int result) override;

private:
    void updateControls();

    TdmOps& m_ops;
    RouteRules& m_rules;
    db::Table& m_routes;
    QList<db::Table*> m_lookups;
    QList<ui::DBLookupCombo*> m_lists;
    ui::DBEdit* m_airports = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_search = nullptr;
};

} // namespace wg
