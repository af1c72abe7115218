/*
 * Creates and connects the separate data module a side window works on. NewModuleBeside gives each
 * module its own session folder. ConnectModuleBeside then needs a connected main module. It copies
 * the main module's data path, revision, flags and session, opens a second connection to the same
 * location, and starts an idle-posting timer owned by the module.
 */
#include "windowmodule.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/os/folders.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace wg {

namespace {
// The main window's tick for posting records left idle in edit.
constexpr int kIdleTickMs = 5000;
} // namespace

std::unique_ptr<TdmOps> NewModuleBeside()
{
    static QAtomicInt opened;
    // The counter is static and atomic, so every call gets a distinct folder: window-1, then
    // window-2, and so on.
    const QString folder = QDir(os::Folders::sessionFolder()).filePath(QStringLiteral("window-%1").arg(opened.fetchAndAddRelaxed(1) + 1));
    return std::make_unique<TdmOps>(nullptr, folder);
}

void ConnectModuleBeside(TdmOps& module, TdmOps& main)
{
    if (!main.isConnected())
        throw db::DbError(db::ErrorCode::General, QStringLiteral("No data is open"));
    module.DataPath = main.DataPath;
    module.DBRevision = main.DBRevision;
    const auto followFlags = [&module, &main] {
        module.MultiRecordEdit = main.MultiRecordEdit;
        module.CheckRequiredFields = main.CheckRequiredFields;
        module.AbbreviatedCurrency = main.AbbreviatedCurrency;
        module.AutoAdjustLegDates = main.AutoAdjustLegDates;
        module.AutoAdjustLegAirports = main.AutoAdjustLegAirports;
        module.AllowFuelPriceEditing = main.AllowFuelPriceEditing;
        module.DBIdleMins = main.DBIdleMins;
    };
    followFlags();
    // Flags and session are copied again on each change signal. The module is the context object,
    // so these connections end when it is destroyed.
    QObject::connect(&main, &TdmOps::editingFlagsChanged, &module, followFlags);
    module.setSession(main.session());
    QObject::connect(&main, &TdmOps::sessionChanged, &module, [&module, &main] { module.setSession(main.session()); });
    module.setOpsConnection(db::Connection::open(main.adcOps()->location()), main.IsLocalData());
    // A server's tables are all opened at connection, as for the main module.
    if (!main.IsLocalData() && !module.OpenOpsTables(true))
        throw db::DbError(db::ErrorCode::General, QStringLiteral("The data files cannot be opened"));
    auto* idle = new QTimer(&module);
    idle->setInterval(kIdleTickMs);
    QObject::connect(idle, &QTimer::timeout, &module, [&module] { module.PostIdleEdits(); });
    idle->start();
}

} // namespace wg
