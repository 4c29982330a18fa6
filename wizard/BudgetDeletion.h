// Deleting the rows that depend on a budget: its user files, worksheets and master workbooks.
// The wizard's budget deletion, the sample-budget installer and the migration between
// databases call it; each deletes the Budgets row itself afterwards. A budget deleted for good
// (the wizard's Delete, the sample reinstalled) also ends what the program keeps beside its user
// files: a budget made again later in the same folders never takes the old one's answers for its
// own earlier cuts. A budget moved to another database keeps them: its files stay where they are.
#pragma once

#include <QString>

namespace platform::db {
class Connection;
}

namespace wizard {

// Deletes, in the database of cnn, the rows of UserFileTablesData, Worksheets and MasterFiles
// whose Budget_Name is the budget's (compared exactly, ignoring case), all or nothing: inside
// the caller's transaction when one is open, else in one of its own. The Budgets row itself is
// the caller's to delete. False, with nothing deleted, for an empty name or the placeholder;
// false after showing the error message when the database refused.
bool DeleteBudgetData(const QString& budget, platform::db::Connection& cnn);

// The budget itself: its dependent rows as above and then its Budgets row, all or nothing in
// the same way; an emptied Budgets table gets its placeholder row back. False as above.
bool DeleteBudget(const QString& budget, platform::db::Connection& cnn);

// DeleteBudget, and then the bases of the budget's user files that no other budget records are
// removed, with what was recorded of its master workbooks; one that cannot be removed is said, once. False as
// DeleteBudget, with no base removed.
bool DeleteBudgetForGood(const QString& budget, platform::db::Connection& cnn);

} // namespace wizard
