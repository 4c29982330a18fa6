// The versions window ("Versions of a User File"): every version kept of a user file's answer
// (workbooks/AnswerVersions.h) -- its mail's date, sender and subject, when it reached the program,
// the program that saved it and when, whether it is in place, taken, set aside (and why) or not
// decided yet, and the cells where it differs from the file in place -- and Put Back, which puts the
// chosen one in place of the user file after a question (workbooks/PutBackVersion.h). The window
// is given the user files to offer; it shows one at a time. Both programs open it: Lumidesk from
// Tools, the add-in from the Run Budget dialog's Status tab.
#pragma once

#include "workbooks/BaseKeys.h"
#include "workbooks/PutBackVersion.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QPushButton;

namespace platform::ui {
class ComboList;
class DataGrid;
} // namespace platform::ui

namespace mail {

class frmVersions : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFormName = QStringLiteral("frmVersions");
    static constexpr int kWidthTwips = 14400;
    static constexpr int kHeightTwips = 4800;

    // Columns of the versions grid.
    enum Column { kMailDate, kSender, kSubject, kArrived, kWriter, kSaved, kState, kDiffers };

    // Told when Put Back is pressed with no version chosen, and of a user file without versions.
    static inline const QString kChooseVersionText = QStringLiteral("Choose the version to put back.");
    static inline const QString kNoVersionsText =
        QStringLiteral("No version of this user file was kept: nothing came back by mail since its cut.");

    // Offers the user files at userFilePaths (the first shown); keys read their bases.
    frmVersions(QStringList userFilePaths, workbooks::BaseKeys keys, QWidget* owner = nullptr);

    // The loaded window, or null.
    static frmVersions* loaded();

    platform::ui::ComboList* cbxUserFile() const { return cbxUserFile_; }
    platform::ui::DataGrid* dtVersions() const { return dtVersions_; }
    QPushButton* cmdPutBack() const { return cmdPutBack_; }
    QPushButton* cmdClose() const { return cmdClose_; }

    // The user file shown, and the versions listed for it (in the grid's order).
    QString userFile() const;
    const std::vector<workbooks::KeptVersion>& versions() const { return versions_; }
    // Shows the user file at that path (one of those offered); false when it is not offered.
    bool showUserFile(const QString& path);

    // The handlers.
    void cbxUserFile_Change();
    void cmdPutBack_Click();
    void cmdClose_Click();

signals:
    // A version was put in place of the user file at the path.
    void versionPutBack(const QString& userFilePath);

private:
    void buildControls();
    void listVersions();

    QStringList userFiles_;
    workbooks::BaseKeys keys_;
    std::vector<workbooks::KeptVersion> versions_;
    platform::ui::ComboList* cbxUserFile_ = nullptr;
    platform::ui::DataGrid* dtVersions_ = nullptr;
    QPushButton* cmdPutBack_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// The paths of the cut user files of the budget (every budget when empty), only those of the
// master workbook masterFile when it is not empty, in the order of their rows.
QStringList CutUserFilePaths(const QString& budget, const QString& masterFile = {});

// Shows the versions window modeless over those user files, owned by owner (a loaded one is
// closed first: it offers other files). Tells, and shows nothing, when there are none.
frmVersions* ShowVersions(const QStringList& userFilePaths, QWidget* owner);

} // namespace mail
