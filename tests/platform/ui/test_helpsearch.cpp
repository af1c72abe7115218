#include "platform/ui/helpsearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wg::ui;

namespace {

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

    const QList<HelpHit> hits = SearchHelp(help.path(), QStringLiteral("  BLOCK   time "));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].file, QStringLiteral("1025.html"));
    EXPECT_EQ(hits[0].title, QStringLiteral("Flight & Legs"));
    EXPECT_EQ(hits[1].file, QStringLiteral("1044.html"));
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("rest block landing")).isEmpty());
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(SearchHelp(help.path(), QStringLiteral("<p>")).isEmpty()) << "the markup is not searched";
}

} // namespace
