// The list of the answers Get Mail could not place ("Answers to decide"): per user file, the file
// held and each open version -- first what decides, the cells where it differs from the file held
// and why it is open, then its mail's date, subject and sender, when it reached the program and in
// which message, its writer and save time (flagged when in the future or before the cut); one
// choice per file. It opens over the window Get Mail was asked from, no larger than the screen.
// "Decide later" -- also Enter, Escape and the close box -- keeps everything as it is and decides
// nothing.
#pragma once

#include "mail/OpenAnswers.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace mail {

class frmOpenAnswers : public QDialog {
    Q_OBJECT
public:
    static inline const QString kFormName = QStringLiteral("frmOpenAnswers");

    // Shows the list modally and answers a choice per user file, in the order given.
    static std::vector<OpenChoice> choose(const std::vector<OpenAnswer>& answers);

    explicit frmOpenAnswers(const std::vector<OpenAnswer>& answers, QWidget* owner = nullptr);

    // The choice box of the n-th user file ("cboChoice<n>"): "Decide later", "Keep the file held",
    // then "Take answer 1", "Take answer 2" ... in the order of its versions.
    QComboBox* cboChoice(std::size_t file) const { return choices_.at(file); }
    std::vector<OpenChoice> choices() const;

private:
    QTreeWidget* list_;
    std::vector<QComboBox*> choices_;
    QPushButton* cmdApply_;
    QPushButton* cmdLater_;
};

} // namespace mail
