# Precompiled Qt headers: the Qt headers dominate compile time on these 2-core machines.
function(wg_core_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDateTime>
    <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
    <QtSql/QSqlDatabase> <QtSql/QSqlQuery> <QtSql/QSqlError>
    <functional> <memory> <optional> <vector>)
endfunction()
