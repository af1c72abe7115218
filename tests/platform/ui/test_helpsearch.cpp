/*
 * Checks the help-file word search and the F1 key handler. The search test writes small HTML pages
 * into a temporary folder and expects only pages holding every query word as hits, titled from
 * their heading; the key test installs HelpKey as an application-wide event filter and watches
 * which help a plain F1 brings up.
 */
#include "platform/ui/helpkey.h"
#include "platform/ui/helpsearch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wg::ui;

namespace {

// The ASSERT only returns from this helper, so a failed open is reported but the calling test goes
// on.
void writePage(const QTemporaryDir& folder, const char* name, const char* html)
{
    QFile file(QDir(folder.path()).filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
}

TEST(HelpSearch, PagesHoldingEveryWordComeBestFirstByTheirTitles)
{
    QTemporaryDir help;
    writePage(help, "1025.html", "<h1>Flight &amp; Legs</h1><p>Close a flight. Block time is off to on. Block block.</p>");
    writePage(help, "1044.html", "<h1>Pilot</h1><p>The pilot's block time and rest.</p>");
    writePage(help, "1020.html", "<h1>Duty Shift</h1><p>Rest only.</p>");
    writePage(help, "contents.html", "<h1>Contents</h1><p>block time everywhere</p>");

    // Case and extra spaces are ignored: 1025 and 1044 hold both block and time, 1020 holds
    // neither, and contents.html is left out though it holds both; 1025 comes first with &amp;
    // decoded in its title.
    const QList<HelpHit> hits = SearchHelp(help.path(), QStringLiteral("  BLOCK   time "));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].file, QStringLiteral("1025.html"));
    EXPECT_EQ(hits[0].title, QStringLiteral("Flight & Legs"));
    EXPECT_EQ(hits[1].file, QStringLiteral("1044.html"));
    // No page holds all of rest, block and landing, and a blank query or one made only of markup
    // gives no hits.
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("rest block landing")).isEmpty());
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("<p>")).isEmpty()) << "the markup is not searched";
}

TEST(HelpKey, F1ShowsTheHelpOfTheWindowItIsPressedIn)
{
    wg::ui::HelpKey key;
    // Installed on the whole application so the filter sees F1 pressed in any widget, and removed
    // at the end so later tests run without it.
    qApp->installEventFilter(&key);
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    int helpShown = 0;
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, [&helpShown] { ++helpShown; });
    dialog.show();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(helpShown, 1);
    QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(helpShown, 1) << "only the plain key";

    // A window without a Help button gets the contents page.
    QDialog plain;
    auto* field = new QLineEdit(&plain);
    plain.show();
    // Here F1 is expected to open a visible top-level window named frmHelp, which is closed again
    // so it does not outlive the test.
    QTest::keyClick(field, Qt::Key_F1);
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
            help = w;
    EXPECT_NE(help, nullptr);
    if (help)
        help->close();
    qApp->removeEventFilter(&key);
}

} // namespace
