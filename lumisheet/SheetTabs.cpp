// See SheetTabs.h.
#include "lumisheet/SheetTabs.h"

#include "platform/sheet/Worksheet.h"

#include <QScrollBar>
#include <QStringListModel>

namespace lumisheet {

SheetTabs::SheetTabs(QWidget* parent)
    : QListView(parent)
    , names_(new QStringListModel(this)) {
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSpacing(1);
    setModel(names_);
    // An invalid current index is reported as -1.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        emit currentTabChanged(current.isValid() ? current.row() : -1);
    });
}

void SheetTabs::setSheets(const std::vector<platform::sheet::Worksheet*>& sheets) {
    // Same sheet pointers are not enough: a renamed sheet changes its tab text, so the names are
    // compared too. Three unchanged pointers with the second sheet renamed still rebuild the list.
    bool same = sheets == sheets_;
    for (int tab = 0; same && tab < count(); ++tab)
        same = tabText(tab) == sheets_[std::size_t(tab)]->name();
    if (same)
        return;
    QStringList names;
    names.reserve(qsizetype(sheets.size()));
    for (const platform::sheet::Worksheet* sheet : sheets)
        names << sheet->name();
    sheets_ = sheets;
    // Setting the list resets the model. The current tab is then -1 until setCurrentTab() is
    // called.
    names_->setStringList(names);
}

platform::sheet::Worksheet* SheetTabs::sheetAt(int tab) const {
    // Tabs out of range give null.
    return tab >= 0 && tab < count() ? sheets_[std::size_t(tab)] : nullptr;
}

QString SheetTabs::tabText(int tab) const {
    // An out-of-range tab yields an invalid index and so an empty string.
    return names_->index(tab).data().toString();
}

int SheetTabs::currentTab() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SheetTabs::setCurrentTab(int tab) {
    const QModelIndex index = names_->index(tab);
    // An invalid tab such as -1 clears the current tab; scrollTo() brings a valid one into view.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// One row of names with room for the scroll bar, as wide as the window lets it be.
QSize SheetTabs::sizeHint() const {
    // The row is the font height plus spacing and a small margin. A 15-pixel font with spacing 1
    // gives 15 + 2 + 6 = 23, before the scroll bar and frame are added.
    const int row = fontMetrics().height() + 2 * spacing() + 6;
    return {QListView::sizeHint().width(),
            row + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
}

QSize SheetTabs::minimumSizeHint() const {
    // A width of 0 lets the row shrink below its names' width and scroll instead, while the height
    // stays fixed.
    return {0, sizeHint().height()};
}

} // namespace lumisheet
