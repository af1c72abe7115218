/*
 * Checks that SingleInstance lets only one process per program name be first. A later instance
 * with the same name reports it is not first, and the first then emits activationRequested. The
 * listening socket sits in a folder only the user can enter. Each test uses a fresh name built
 * from a UUID so that runs cannot collide.
 */
#include "platform/os/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using wg::os::SingleInstance;

TEST(SingleInstance, ALaterStartAsksTheFirstToShowItselfAndEnds)
{
    const QString program = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(program);
    ASSERT_TRUE(first.isFirst());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    {
        SingleInstance second(program);
        EXPECT_FALSE(second.isFirst());
    }
    // The request may already have arrived or may come later, so either a counted signal or a wait
    // of up to two seconds passes.
    EXPECT_TRUE(asked.count() > 0 || asked.wait(2000));
    SingleInstance third(program);
    EXPECT_FALSE(third.isFirst()) << "the first keeps running and keeps its place";
}

TEST(SingleInstance, ListensInAFolderOnlyTheUserCanEnter)
{
    // Saved here and restored after the loop, since the loop sets and unsets the variable.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const bool unset : {false, true}) {
        SCOPED_TRACE(unset ? "without XDG_RUNTIME_DIR" : "with XDG_RUNTIME_DIR");
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (unset)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString program = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SingleInstance first(program);
        ASSERT_TRUE(first.isFirst());
        const QFileInfo socket(first.socketPath());
        // In both cases the socket must not be in the shared temporary folder; with the variable
        // set, it must be in that folder itself.
        EXPECT_FALSE(socket.absolutePath() == QDir::tempPath()) << socket.filePath().toStdString();
        if (!unset) {
            EXPECT_EQ(socket.absolutePath(), runtime);
        }
        // The socket's folder may have no read bit for group or others and no execute bit for
        // others.
        EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                  QFile::Permissions()) << "the folder is private";
        SingleInstance second(program);
        EXPECT_FALSE(second.isFirst()) << "a later start still finds the first";
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}
