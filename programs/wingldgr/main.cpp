#include "platform/db/connection.h"
#include "platform/os/folders.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

// The operations program. Until its main window lands it opens the default data
// folder beside the executable and shows where it is connected.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wingldgr"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-wingldgr"));

    const QString dataFolder = QDir(wg::os::Folders::programFolder()).filePath(QStringLiteral("Data"));
    QDir().mkpath(dataFolder);
    std::unique_ptr<wg::db::Connection> data;
    try {
        data = wg::db::Connection::open(dataFolder);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Wingledger"), QString::fromUtf8(e.what()));
        return 1;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Wingledger"));
    auto* label = new QLabel(QStringLiteral("Wingledger"), &window);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() * 2);
    label->setFont(font);
    window.setCentralWidget(label);
    window.statusBar()->showMessage(QStringLiteral("Data: %1").arg(QDir::toNativeSeparators(data->location())));
    window.resize(800, 500);
    window.show();
    return QApplication::exec();
}
