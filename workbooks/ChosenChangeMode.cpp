// See ChosenChangeMode.h.
#include "workbooks/ChosenChangeMode.h"

#include "workbooks/cUpdate.h"

namespace workbooks {

namespace {
QString& chosen() {
    static QString mode = kAcceptChanges;
    return mode;
}
} // namespace

QString ChosenChangeMode() {
    return chosen();
}

void ChooseChangeMode(const QString& mode) {
    for (const QString& known : {kAcceptChanges, kPreviewChanges, kEditChanges})
        if (mode.compare(known, Qt::CaseInsensitive) == 0)
            chosen() = known;
}

} // namespace workbooks
