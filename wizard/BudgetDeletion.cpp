// See BudgetDeletion.h.
#include "wizard/BudgetDeletion.h"

#include "core/ErrorMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "platform/sys/PlaceholderRow.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/MasterFileRow.h"
#include "workbooks/MasterWrites.h"
#include "workbooks/UserFileBase.h"

#include <QDir>
#include <QSet>
#include <QStringList>
#include <utility>

namespace wizard {

namespace {

// The dependent tables, users of a row first.
const QStringList kDependentTables = {QStringLiteral("UserFileTablesData"), QStringLiteral("Worksheets"),
                                      QStringLiteral("MasterFiles")};

// The paths of the budget's user files.
QStringList userFilePaths(const QString& budget, platform::db::Connection& cnn) {
    QStringList paths;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn,
             QStringLiteral("SELECT DISTINCT UFNPath FROM Worksheets WHERE Budget_Name = ? COLLATE %1 "
                            "AND UFNPath IS NOT NULL")
                 .arg(platform::db::kNoCaseCollation),
             {budget});
         !rows.eof(); rows.moveNext())
        paths << rows.value(0).toString();
    return paths;
}

// The paths of the master workbooks of the budget, or of every budget when none is named.
QSet<QString> masterPaths(const QString& budget, platform::db::Connection& cnn) {
    QSet<QString> paths;
    for (platform::db::Recordset rows = platform::db::Recordset::open(
             cnn,
             QStringLiteral("SELECT Path, Master_File FROM MasterFiles") +
                 (budget.isEmpty() ? QString()
                                   : QStringLiteral(" WHERE Budget_Name = ? COLLATE %1")
                                         .arg(platform::db::kNoCaseCollation)),
             budget.isEmpty() ? QVariantList() : QVariantList{budget});
         !rows.eof(); rows.moveNext())
        paths << QDir::cleanPath(workbooks::JoinPath(rows.value(0).toString(), rows.value(1).toString()));
    return paths;
}

// What the program recorded of the deleted budget's masters (their saves, what the update run wrote
// into them) goes with it, unless another budget records the same master.
void forgetMasters(const QSet<QString>& paths, platform::db::Connection& cnn) {
    const QSet<QString> kept = masterPaths(QString(), cnn);
    platform::db::WriteStep step(cnn, QStringLiteral("masters_forgotten"));
    for (const QString& path : paths)
        if (!kept.contains(path))
            workbooks::ForgetMaster(cnn, path);
    step.commit();
}

} // namespace

bool DeleteBudgetData(const QString& budget, platform::db::Connection& cnn) {
    if (budget.isEmpty() || budget.compare(platform::sys::kPlaceholderText, Qt::CaseInsensitive) == 0)
        return false;
    try {
        platform::db::WriteStep step(cnn, QStringLiteral("budget_data_deletion"));
        for (const QString& table : kDependentTables)
            cnn.execute(QStringLiteral("DELETE FROM %1 WHERE Budget_Name = ? COLLATE %2")
                            .arg(table, platform::db::kNoCaseCollation),
                        {budget});
        step.commit();
        return true;
    } catch (const platform::db::DbError& error) {
        core::ShowErrorMessage(error);
        return false;
    }
}

bool DeleteBudget(const QString& budget, platform::db::Connection& cnn) {
    try {
        platform::db::WriteStep step(cnn, QStringLiteral("budget_deletion"));
        if (!DeleteBudgetData(budget, cnn))
            return false;
        cnn.execute(QStringLiteral("DELETE FROM Budgets WHERE Budget_Name = ? COLLATE %1")
                        .arg(platform::db::kNoCaseCollation),
                    {budget});
        if (cnn.scalar(QStringLiteral("SELECT count(*) FROM Budgets")).toLongLong() == 0)
            cnn.execute(QStringLiteral("INSERT INTO Budgets (Budget_Name) VALUES (?)"),
                        {platform::sys::kPlaceholderText});
        step.commit();
        return true;
    } catch (const platform::db::DbError& error) {
        core::ShowErrorMessage(error);
        return false;
    }
}

bool DeleteBudgetForGood(const QString& budget, platform::db::Connection& cnn) {
    QStringList paths;
    QSet<QString> masters;
    try {
        paths = userFilePaths(budget, cnn);
        masters = masterPaths(budget, cnn);
    } catch (const platform::db::DbError& error) {
        core::ShowErrorMessage(error);
        return false;
    }
    if (!DeleteBudget(budget, cnn))
        return false;
    bool told = false;
    try {
        forgetMasters(masters, cnn);
    } catch (const std::exception& error) {
        told = true;
        core::ShowErrorMessage(error);
    }
    for (const QString& path : paths) {
        try {
            // A user file another budget records is still that budget's.
            if (cnn.scalar(QStringLiteral("SELECT COUNT(*) FROM Worksheets WHERE UFNPath = ?"), {path})
                    .toLongLong() > 0)
                continue;
            workbooks::RemoveUserFileBases(path);
            workbooks::RemoveAnswerVersions(path);
        } catch (const std::exception& error) {
            if (!std::exchange(told, true))
                core::ShowErrorMessage(error);
        }
    }
    return true;
}

} // namespace wizard
