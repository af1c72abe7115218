/*
 * Tests INI-style profile files through profile::readString, readInt and writeString. Writing one
 * key rewrites only that key's line and keeps every other line, comment and blank line. New keys
 * and new sections are appended.
 */
#include "platform/os/profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wg::os;

namespace {

// Reads the whole file as UTF-8, for comparison with the expected text.
QString contents(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

TEST(Profile, OneKeyChangesAndEveryOtherLineStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WingLdgr.ini"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("; settings of this workstation\n[frmMain]\nLeft=10\n  Top = 20 \n\n[System]\nBkUpDir=A:\n");
    }
    // Section and key names match regardless of case, and spaces around key and value are trimmed,
    // so "  Top = 20 " reads as "20".
    EXPECT_EQ(profile::readString(path, QStringLiteral("FRMMAIN"), QStringLiteral("top"), QString()), QStringLiteral("20"));
    EXPECT_EQ(profile::readInt(path, QStringLiteral("frmMain"), QStringLiteral("Left"), 0), 10);
    // A missing key or section returns the default that was passed in.
    EXPECT_EQ(profile::readInt(path, QStringLiteral("frmMain"), QStringLiteral("Width"), 640), 640);
    EXPECT_EQ(profile::readString(path, QStringLiteral("Nosuch"), QStringLiteral("Left"), QStringLiteral("~")), QStringLiteral("~"));

    // The rewritten line takes the key spelling of the call, "TOP", and loses its indent. Width
    // goes after the last key of [frmMain], ahead of its blank line. [Databases] is appended after
    // a blank line, and the ';' stays part of the value.
    ASSERT_TRUE(profile::writeString(path, QStringLiteral("frmmain"), QStringLiteral("TOP"), QStringLiteral("25")));
    ASSERT_TRUE(profile::writeString(path, QStringLiteral("frmMain"), QStringLiteral("Width"), QStringLiteral("800")));
    ASSERT_TRUE(profile::writeString(path, QStringLiteral("Databases"), QStringLiteral("WINGLDGR"), QStringLiteral("/data/;A")));
    EXPECT_EQ(contents(path), QStringLiteral("; settings of this workstation\n[frmMain]\nLeft=10\nTOP=25\nWidth=800\n\n"
                                             "[System]\nBkUpDir=A:\n\n[Databases]\nWINGLDGR=/data/;A\n"));

    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    // A new file starts directly with its section, with no leading blank line.
    ASSERT_TRUE(profile::writeString(fresh, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V")));
    EXPECT_EQ(contents(fresh), QStringLiteral("[S]\nK=V\n"));
    // A missing folder is not created, and writeString returns false.
    EXPECT_FALSE(profile::writeString(dir.filePath(QStringLiteral("no/such/folder/x.ini")), QStringLiteral("S"),
                                      QStringLiteral("K"), QStringLiteral("V")));
}

} // namespace
