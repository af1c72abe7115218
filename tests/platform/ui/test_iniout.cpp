/*
 * Tests TIniOut, which ties properties of a form and its children to keys of an INI file: load
 * sets each property from its key or from its default, and save writes the current values back.
 * Each item string has seven semicolon-separated fields, used here as object name, property,
 * default, section and key followed by two flags. Window gives every test a form holding a check
 * box, a checkable action and a line edit, with the same item list.
 */
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/iniout.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace wg;
using wg::ui::TIniOut;

namespace {

// Reads a whole file as UTF-8; the open is not checked, and an unopened file reads as empty.
QString contents(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Replaces a file's text; the open is not checked.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// A window stand-in with the kinds of properties the windows bind.
struct Window {
    QWidget form;
    QCheckBox* show = new QCheckBox(&form);
    QAction* toggle = new QAction(&form);
    QLineEdit* name = new QLineEdit(&form);
    TIniOut ini{&form};

    explicit Window(const QString& file)
    {
        form.setObjectName(QStringLiteral("dlgFlitLeg"));
        show->setObjectName(QStringLiteral("chkShowSched_FTime"));
        toggle->setObjectName(QStringLiteral("cmVerifyDeletes"));
        toggle->setCheckable(true);
        name->setObjectName(QStringLiteral("edtTitle"));
        ini.setFileName(file);
        // Object names match in any case and spaces around fields are trimmed, as the first two
        // items show; the last field is 1 only on the modality item, which loads but is never
        // saved. btnGone names no child and NoSuchProperty no property, and load and save are
        // expected to pass over them.
        ini.items = QStringList{
            QStringLiteral("chkShowSched_FTime; Checked; True; dlgFlitLeg; Showched_FTime; 1; 0"),
            QStringLiteral("CMVERIFYDELETES;checked;True;frmMain;VerifyDeletes;1;0"),
            QStringLiteral("edtTitle;Text;Flight Duty Record;dlgStdReports;FDRTitle;1;0"),
            QStringLiteral("dlgFlitLeg;WindowModality;NonModal;dlgFlitLeg;Modality;1;1"),
            QStringLiteral("btnGone;Checked;True;dlgFlitLeg;Gone;1;0"),
            QStringLiteral("edtTitle;NoSuchProperty;x;dlgFlitLeg;Nothing;1;0"),
        };
    }
};

TEST(Settings, DefaultsWhenTheFileOrAKeyIsMissing)
{
    QTemporaryDir dir;
    Window w(dir.filePath(QStringLiteral("WingLdgr.ini")));
    w.show->setChecked(false);
    w.ini.load();
    // The file does not exist, so every item takes its default and the check box is checked again
    // though it was cleared.
    EXPECT_TRUE(w.show->isChecked());
    EXPECT_TRUE(w.toggle->isChecked());
    EXPECT_EQ(w.name->text(), QStringLiteral("Flight Duty Record"));
    EXPECT_EQ(w.form.windowModality(), Qt::NonModal);
}

TEST(Settings, BooleansLoadFromTheirFirstLetterAndSaveAsTrueOrFalse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("WingLdgr.ini"));
    // Only the first letter decides: y, t and 1 read as true, n, f and 0 as false.
    for (const auto& [text, expected] : {std::pair{"yes", true}, {"Y", true}, {"t", true}, {"1", true},
                                         std::pair{"no", false}, {"False", false}, {"0", false}}) {
        write(file, QByteArray("[dlgFlitLeg]\nShowched_FTime=") + text + "\n");
        Window w(file);
        w.ini.load();
        EXPECT_EQ(w.show->isChecked(), expected) << text;
    }
}

TEST(Settings, SavingWritesEachKeyAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("WingLdgr.ini"));
    // The comment, the Other section and Modality are expected to survive the save unchanged,
    // while items whose sections are missing are appended as new sections in item order.
    write(file, "; kept comment\n[Other]\nKey=Value\n[dlgFlitLeg]\nShowched_FTime=True\nModality=WindowModal\n");
    Window w(file);
    w.ini.load();
    EXPECT_EQ(w.form.windowModality(), Qt::WindowModal);
    w.show->setChecked(false);
    w.name->setText(QStringLiteral("Duty"));
    w.form.setWindowModality(Qt::ApplicationModal);
    w.ini.save();
    EXPECT_EQ(contents(file), QStringLiteral("; kept comment\n[Other]\nKey=Value\n[dlgFlitLeg]\nShowched_FTime=False\n"
                                             "Modality=WindowModal\n\n[frmMain]\nVerifyDeletes=True\n\n"
                                             "[dlgStdReports]\nFDRTitle=Duty\n"))
        << "load-only items are never saved";

    // writeBoolean stores 1 rather than True, as readText shows, and readBoolean reads it back as
    // true.
    w.ini.writeBoolean(QStringLiteral("frmMain"), QStringLiteral("PilotsVisible"), true);
    EXPECT_TRUE(w.ini.readBoolean(QStringLiteral("frmMain"), QStringLiteral("PilotsVisible"), false));
    EXPECT_EQ(w.ini.readText(QStringLiteral("frmMain"), QStringLiteral("PilotsVisible"), QString()), QStringLiteral("1"));
    w.ini.writeInteger(QStringLiteral("frmWBClear"), QStringLiteral("DayCount"), 45);
    EXPECT_EQ(w.ini.readInteger(QStringLiteral("frmWBClear"), QStringLiteral("DayCount"), 30), 45);
}

TEST(Settings, WithoutAFileNameNothingLoadsAndTheUserIsTold)
{
    ScriptedDialogs dialogs;
    QWidget form;
    TIniOut ini(&form);
    // With no file name both load and save show the message, so two are expected.
    ini.load();
    ini.save();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("No INI Filename Specified."));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("IniOut Property Manager"));
}

} // namespace
