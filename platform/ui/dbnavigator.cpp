/*
 * Builds one tool button per Button value. Each click goes through run(), which acts on the
 * source's table and then calls updateButtons() to recompute which buttons are enabled.
 * setSource() connects the source's state and whole-record change signals to updateButtons().
 * addRecordKeys() turns Ctrl keys of a window into clicks on visible buttons, so keys share the
 * same path and enable rules. Insert, delete, edit, post and cancel call the window's hook when
 * one is set, and the table's own call otherwise.
 */
#include "dbnavigator.h"

#include "handover.h"
#include "platform/dialogs/guarded.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace wg::ui {

DBNavigator::DBNavigator(QWidget* parent)
    : QWidget(parent)
{
    // One row of the table below: the enum value, the object name, the untranslated tooltip and
    // the standard icon.
    struct Spec {
        Button button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        const char* text;
    };
    // The array order is the left-to-right order of the buttons in the layout.
    const Spec items[] = {
        {First, "nbFirst", QT_TR_NOOP("First record"), QStyle::SP_MediaSkipBackward, nullptr},
        {Prior, "nbPrior", QT_TR_NOOP("Prior record"), QStyle::SP_MediaSeekBackward, nullptr},
        {Next, "nbNext", QT_TR_NOOP("Next record"), QStyle::SP_MediaSeekForward, nullptr},
        {Last, "nbLast", QT_TR_NOOP("Last record"), QStyle::SP_MediaSkipForward, nullptr},
        {Insert, "nbInsert", QT_TR_NOOP("Insert record"), QStyle::SP_FileIcon, "+"},
        {Delete, "nbDelete", QT_TR_NOOP("Delete record"), QStyle::SP_TrashIcon, nullptr},
        {Edit, "nbEdit", QT_TR_NOOP("Edit record"), QStyle::SP_FileDialogDetailedView, nullptr},
        {Post, "nbPost", QT_TR_NOOP("Post edit"), QStyle::SP_DialogApplyButton, nullptr},
        {Cancel, "nbCancel", QT_TR_NOOP("Cancel edit"), QStyle::SP_DialogCancelButton, nullptr},
        {Refresh, "nbRefresh", QT_TR_NOOP("Refresh data"), QStyle::SP_BrowserReload, nullptr},
        {SetBookmark, "nbSetBookmark", QT_TR_NOOP("Bookmark this record"), QStyle::SP_DialogYesButton, nullptr},
        {GotoBookmark, "nbGotoBookmark", QT_TR_NOOP("Back to the bookmark"), QStyle::SP_ArrowBack, nullptr},
        {Who, "nbWho", QT_TR_NOOP("Who last modified this record"), QStyle::SP_MessageBoxQuestion, nullptr},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const Spec& item : items) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(item.name));
        // The hints are only marked with QT_TR_NOOP; tr() translates them here, at run time.
        b->setToolTip(tr(item.hint));
        b->setIcon(style()->standardIcon(item.icon));
        b->setAutoRaise(true);
        // The enum value is captured by copy, so each button's lambda runs its own action.
        connect(b, &QToolButton::clicked, this, [this, which = item.button] { run(which); });
        layout->addWidget(b);
        // updateButtons() indexes m_buttons with operator[] for every Button value, so each enum
        // value must get a button here.
        m_buttons.insert(item.button, b);
    }
    // With no source, nothing is active, so every button starts disabled.
    updateButtons();
}

void DBNavigator::setSource(db::DataSource* source)
{
    // Drops every connection from the previous source to this navigator. m_source is a QPointer,
    // so a source already destroyed reads as null and is skipped.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &db::DataSource::stateChanged, this, &DBNavigator::updateButtons);
        // Only a change that names no field refreshes the buttons; an edit of a single field does
        // not.
        connect(source, &db::DataSource::dataChanged, this, [this](db::Field* f) {
            if (!f)
                updateButtons();
        });
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    // Buttons missing from the list are hidden, so an empty list hides them all.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(buttons.contains(it.key()));
}

void DBNavigator::addRecordKeys(QWidget* window)
{
    // Evaluated at each key press, so Ctrl+Enter posts while the table is editing and edits
    // otherwise.
    const auto editOrPost = [this] {
        const db::Table* t = m_source ? m_source->dataSet() : nullptr;
        return t && t->isEditing() ? Post : Edit;
    };
    const std::pair<QKeyCombination, std::function<Button()>> keys[] = {
        {Qt::CTRL | Qt::Key_Return, editOrPost},          {Qt::CTRL | Qt::Key_Enter, editOrPost},
        {Qt::CTRL | Qt::Key_PageUp, [] { return Prior; }}, {Qt::CTRL | Qt::Key_PageDown, [] { return Next; }},
        {Qt::CTRL | Qt::Key_Insert, [] { return Insert; }}, {Qt::CTRL | Qt::Key_Delete, [] { return Delete; }},
        {Qt::CTRL | Qt::Key_Home, [] { return First; }},    {Qt::CTRL | Qt::Key_End, [] { return Last; }}};
    for (const auto& [key, button] : keys) {
        // The shortcut is owned by the window, not by the navigator.
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        connect(shortcut, &QShortcut::activated, this, [this, button = button] {
            QToolButton* b = m_buttons.value(button());
            // The key works only while both the navigator and the target button show. click() does
            // nothing on a disabled button, so the enable rules of updateButtons() also apply to
            // keys.
            if (isVisible() && b && b->isVisible())
                b->click();
        });
    }
}

void DBNavigator::run(Button which)
{
    // With no table, or an inactive one, nothing happens and the buttons are left as they are.
    db::Table* t = m_source ? m_source->dataSet() : nullptr;
    if (!t || !t->isActive())
        return;
    // A set hook replaces the default call entirely; it does not run in addition to it.
    auto orDefault = [](const std::function<void()>& hook, const std::function<void()>& fallback) {
        hook ? hook() : fallback();
    };
    // What is still being typed belongs to the record acted on; a cancel drops it.
    if (which != Cancel && which != Who && which != SetBookmark && !handOverPending(*t)) {
        // A refused hand-over stops the action and leaves the record in edit. The buttons are
        // refreshed because the hand-over may have changed the table's state.
        updateButtons();
        return;
    }
    guarded([&] {
        switch (which) {
        case First:
            t->first();
            break;
        case Prior:
            t->prior();
            break;
        case Next:
            t->next();
            break;
        case Last:
            t->last();
            break;
        case Insert:
            orDefault(onInsert, [t] { t->append(); });
            break;
        case Delete:
            orDefault(onDelete, [t] {
                // This question belongs to the default only; a window's onDelete replaces the
                // confirmation too.
                if (dialogs().askYesNo(MessageTone::Question, tr("Delete record?")))
                    t->deleteRecord();
            });
            break;
        case Edit:
            orDefault(onEdit, [t] { t->edit(); });
            break;
        case Post:
            orDefault(onPost, [t] { t->post(); });
            break;
        case Cancel:
            orDefault(onCancel, [t] { t->cancel(); });
            break;
        case Refresh:
            t->refresh();
            break;
        case SetBookmark:
            m_bookmark = t->bookmark();
            break;
        case GotoBookmark:
            // A bookmark the table no longer accepts, such as one for a deleted record, is
            // ignored.
            if (t->bookmarkValid(m_bookmark))
                t->gotoBookmark(m_bookmark);
            break;
        case Who:
            // Who has no default action; its button is enabled only while onWho is set.
            if (onWho)
                onWho();
            break;
        }
    });
    updateButtons();
}

void DBNavigator::updateButtons()
{
    // Example: while a record is in edit, the move buttons, Post and Cancel are enabled; Insert,
    // Delete, Edit, Refresh and both bookmark buttons are disabled.
    db::Table* t = m_source ? m_source->dataSet() : nullptr;
    const bool active = t && t->isActive();
    const bool editing = active && t->isEditing();
    const bool browsing = active && !editing;
    // hasRecord implies active, so an empty or closed table disables the move buttons.
    const bool hasRecord = active && !t->isEmpty();
    // A move from a record in edit posts it first (and keeps editing when the window
    // edits record after record).
    for (Button b : {First, Prior, Next, Last})
        m_buttons[b]->setEnabled(hasRecord);
    m_buttons[Insert]->setEnabled(browsing);
    m_buttons[Delete]->setEnabled(browsing && hasRecord);
    m_buttons[Edit]->setEnabled(browsing && hasRecord);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(browsing);
    m_buttons[SetBookmark]->setEnabled(browsing && hasRecord);
    // GotoBookmark needs a bookmark stored earlier by SetBookmark.
    m_buttons[GotoBookmark]->setEnabled(browsing && m_bookmark.isValid());
    // onWho is checked on every update, so a hook assigned later takes effect at the next state
    // change.
    m_buttons[Who]->setEnabled(hasRecord && onWho != nullptr);
}

} // namespace wg::ui
