#pragma once

#include "platform/db/datasource.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace wg::ui {

// The record navigator: moves, insert, delete, edit, post, cancel, refresh, a bookmark
// and back to it, and "who" (who last changed the record). Buttons follow the state of
// the source; windows replace the actions that their rules own (their own insert, the
// erase confirmation, the cancel question, the "who" message).
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, SetBookmark, GotoBookmark, Who };

    explicit DBNavigator(QWidget* parent = nullptr);
    void setSource(db::DataSource* source);
    void setVisibleButtons(const QList<Button>& buttons);
    QToolButton* button(Button which) const { return m_buttons.value(which); }
    // The Ctrl keys of the window work the navigator while it shows: Enter edits or posts,
    // PgUp, PgDn, Home and End move, Insert and Delete add and erase (each when its button shows).
    void addRecordKeys(QWidget* window);

    std::function<void()> onInsert, onDelete, onEdit, onPost, onCancel, onWho;

private:
    void run(Button which);
    void updateButtons();

    QPointer<db::DataSource> m_source;
    QHash<Button, QToolButton*> m_buttons;
    db::Bookmark m_bookmark;
};

} // namespace wg::ui
