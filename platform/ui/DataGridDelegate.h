// Opens the data grid's cell editors: a line edit for text columns (limited to the
// column's length) and an editable drop-down for list columns, whose edit is complete as
// soon as an entry is picked. It announces each edit before the editor opens, so the grid
// can raise its before-edit event.
//
// An edit is completed once. Enter in a drop-down whose text is one of its entries is both a
// pick (the drop-down's own answer to the key) and the end of the edit (the delegate's): the
// view is asked to store and close the editor once, never again for an editor it has let go.
#pragma once

#include <QStyledItemDelegate>

namespace platform::ui {

class DataGridModel;

class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DataGridDelegate(const DataGridModel& model, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void editStarting(int row, int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks the view to store the editor's text and close it, unless that was asked already.
    void completeEdit(QWidget* editor);

    const DataGridModel& model_;
};

} // namespace platform::ui
