// The row of sheet tabs under the sheet view: one tab a visible sheet, in the workbook's order,
// the current one shown selected. A list of the sheets' names in one row rather than a tab bar:
// the toolkit's tab bar lays out every tab at each tab added, so that a workbook of 10,000
// sheets took the better part of a minute to show; a list lays its items out once for all.
#pragma once

#include <QListView>
#include <vector>

class QStringListModel;

namespace platform::sheet {
class Worksheet;
} // namespace platform::sheet

namespace lumisheet {

class SheetTabs : public QListView {
    Q_OBJECT
public:
    explicit SheetTabs(QWidget* parent = nullptr);

    // Shows these sheets by their names; the tabs are made anew only if they differ.
    void setSheets(const std::vector<platform::sheet::Worksheet*>& sheets);
    platform::sheet::Worksheet* sheetAt(int tab) const;

    int count() const { return int(sheets_.size()); }
    QString tabText(int tab) const;
    // The current tab; -1 when there is none.
    int currentTab() const;
    void setCurrentTab(int tab);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user or the program made this tab current.
    void currentTabChanged(int tab);

private:
    QStringListModel* names_; // owned as a child
    std::vector<platform::sheet::Worksheet*> sheets_;
};

} // namespace lumisheet
