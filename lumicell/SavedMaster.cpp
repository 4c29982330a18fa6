// See SavedMaster.h.
#include "lumicell/SavedMaster.h"

#include "core/cDB2.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/MasterSaves.h"

namespace lumicell {

void WorkbookSaved(const platform::sheet::Workbook& workbook) {
    if (workbook.fullName().isEmpty())
        return;
    core::cDB2 query;
    query.SetConnection();
    workbooks::RecordSaveIfMaster(query.Cnn(), workbook);
}

} // namespace lumicell
