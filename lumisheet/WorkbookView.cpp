// See WorkbookView.h.
#include "lumisheet/WorkbookView.h"

#include "lumisheet/SheetModel.h"
#include "lumisheet/SheetTabs.h"
#include "lumisheet/SheetView.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace lumisheet {

using platform::sheet::Worksheet;

WorkbookView::WorkbookView(platform::sheet::Workbook& workbook, QWidget* parent)
    : QWidget(parent)
    , workbook_(workbook)
    , view_(new SheetView(this))
    , tabs_(new SheetTabs(this)) {
    setObjectName(QStringLiteral("WorkbookView"));
    tabs_->setObjectName(QStringLiteral("SheetTabs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view takes stretch factor 1, so all spare height goes to the sheet and the tabs keep
    // their own height at the bottom.
    layout->addWidget(view_, 1);
    layout->addWidget(tabs_);
    connect(tabs_, &SheetTabs::currentTabChanged, this, &WorkbookView::onTabChosen);
    // This runs after the connect; syncing_ makes onTabChosen ignore the tab changes that syncing
    // itself makes.
    syncToWorkbook();
}

// Creates each sheet's model on first use, parented to this widget, and returns the same model for
// the same sheet after that.
SheetModel* WorkbookView::modelOf(Worksheet& sheet) {
    auto it = models_.find(&sheet);
    if (it == models_.end())
        it = models_.emplace(&sheet, new SheetModel(sheet, this)).first;
    return it->second;
}

SheetModel* WorkbookView::shownModel() const {
    SheetModel* model = view_->sheetModel();
    // A model with no rows counts as nothing shown, the same as no model at all.
    return model && model->rowCount() > 0 ? model : nullptr;
}

void WorkbookView::syncToWorkbook() {
    if (workbook_.isClosed())
        return;
    // While this is set, the tab changes from setSheets and setCurrentTab do not activate a sheet
    // again through onTabChosen.
    syncing_ = true;
    // Models of sheets that are gone go first: their sheets no longer exist.
    const std::vector<Worksheet*> present = [this] {
        std::vector<Worksheet*> sheets;
        for (int i = 0; i < workbook_.sheetCount(); ++i)
            sheets.push_back(&workbook_.sheet(i));
        return sheets;
    }();
    for (auto it = models_.begin(); it != models_.end();) {
        if (std::find(present.begin(), present.end(), it->first) == present.end()) {
            // The view lets go of the model before it is deleted, so it never holds a freed model.
            if (view_->sheetModel() == it->second)
                view_->showSheet(nullptr);
            delete it->second;
            it = models_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Worksheet*> visible;
    for (Worksheet* sheet : present)
        if (sheet->visibility() == Worksheet::Visibility::Visible)
            visible.push_back(sheet);
    Worksheet& active = workbook_.activeSheet();
    tabs_->setSheets(visible);
    // A hidden active sheet has no tab, so the current tab stays as setSheets left it, but the
    // view still shows that sheet.
    const auto shown = std::find(visible.begin(), visible.end(), &active);
    if (shown != visible.end())
        tabs_->setCurrentTab(int(shown - visible.begin()));
    view_->showSheet(modelOf(active));
    syncing_ = false;
}

void WorkbookView::onTabChosen(int tab) {
    // A negative tab means no tab is chosen.
    if (syncing_ || tab < 0)
        return;
    Worksheet* sheet = tabs_->sheetAt(tab);
    if (!sheet)
        return;
    try {
        sheet->activate();
    } catch (const platform::sheet::SheetError&) {
        // A sheet that cannot be activated (hidden meanwhile): the tabs follow the workbook.
        syncToWorkbook();
        return;
    }
    view_->showSheet(modelOf(*sheet));
}

void WorkbookView::refreshCells() {
    if (SheetModel* model = view_->sheetModel())
        model->refresh();
}

} // namespace lumisheet
