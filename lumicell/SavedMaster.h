// A workbook the user saved in the host program: when it is a registered master workbook, its
// digest is recorded as the file the program saved last (workbooks/MasterSaves.h), so that the
// update run asks nothing about the administrator's own edits of it.
#pragma once

namespace platform::sheet {
class Workbook;
}

namespace lumicell {

// Records the saved workbook when it is a master workbook. Throws on a failure of the database.
void WorkbookSaved(const platform::sheet::Workbook& workbook);

} // namespace lumicell
