#pragma once

#include "platform/ui/dbgrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace wg::test {

// Types the text into the grid's current row at the column: the first key opens the
// cell's editor, the others go to it; Enter stores it. False when no editor opened.
inline bool typeIntoGrid(ui::DBGrid& grid, int column, const QString& text)
{
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), column));
    QTest::keyClick(&grid, text.at(0).toLatin1());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QLineEdit* editor = nullptr;
    for (QLineEdit* line : grid.viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            editor = line;
    if (!editor)
        return false;
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

} // namespace wg::test
