// The versions window ("Versions of a User File"): every version kept of a user file's answer
// (workbooks/AnswerVersions.h) -- first what decides, the cells where it differs from the file in
// place, whether it is in place, taken, set aside (and why) or not decided yet, and when its writer
// saved it (flagged before the cut or in the future), where a screen 1,280 pixels wide shows them;
// then its mail's date, when it reached the program, its sender and subject, and the program that
// saved it -- and Put Back, which puts the chosen one in place of the user file after a question
// (workbooks/PutBackVersion.h). The window is given the user files to offer, named by their folder
// and name, and shows one at a time, the one chosen where it was asked from. It opens over its
// owner. Both programs open it: Lumidesk from Tools, the add-in from the Run Budget dialog's Status
// tab.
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
    static constexpr int kWidthTwips = 18000;
    static constexpr int kHeightTwips = 6000;

    // Columns of the versions grid: those that decide first.
    enum Column { kDiffers, kState, kSaved, kMailDate, kArrived, kSender, kSubject, kWriter };

    // Told when Put Back is pressed with no version chosen, and of a user file without versions.
    static inline const QString kChooseVersionText = QStringLiteral("Choose the version to put back.");
    static inline const QString kNoVersionsText =
        QStringLiteral("No version of this user file was kept: nothing came back by mail since its cut.");

    // Offers the user files at userFilePaths, showing the one at shownPath (the first when it is
    // none of them); keys read their bases.
    frmVersions(QStringList userFilePaths, workbooks::BaseKeys keys, QWidget* owner = nullptr,
                const QString& shownPath = {});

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

// How the window names a user file: its folder and its name ("North/Sales.xlsx"), as the
// administrator chose them; the whole path for files that would read alike.
QStringList UserFileLabels(const QStringList& userFilePaths);

// The path of the cut user file of that name in the budget; empty when there is none.
QString CutUserFilePath(const QString& budget, const QString& userFilename);

// Shows the versions window modeless over those user files, owned by owner and showing the one at
// shownPath (the first when it is none of them; a loaded window is closed first: it offers other
// files). Tells, and shows nothing, when there are none.
frmVersions* ShowVersions(const QStringList& userFilePaths, QWidget* owner, const QString& shownPath = {});

} // namespace mail
