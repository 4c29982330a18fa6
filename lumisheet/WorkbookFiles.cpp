// See WorkbookFiles.h.
#include "lumisheet/WorkbookFiles.h"

#include "lumisheet/HostMessages.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QFileInfo>

namespace lumisheet {

namespace {

using platform::sheet::SheetError;
using platform::sheet::Workbook;
using platform::ui::Answer;
using platform::ui::Buttons;

void tell(const SheetError& error) {
    ShowHostMessage(error.description(), Buttons::Ok, platform::ui::Icon::Exclamation);
}

// A failure that is no refusal of the layer (memory ran out while the file was read or
// calculated), told with the file's name.
void tellFailure(const QString& path, const std::exception& error) {
    ShowHostMessage(kWorkbookFailedText.arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(error.what())),
                    Buttons::Ok, platform::ui::Icon::Exclamation);
}

// Brings the workbook's results up to date before its sheets are shown: a failure then would
// come out of the painting of a sheet. A workbook whose calculation fails is closed.
Workbook* calculated(platform::sheet::Application& app, Workbook& workbook) {
    try {
        workbook.calculate();
        return &workbook;
    } catch (const std::exception& error) {
        tellFailure(workbook.fullName(), error);
        app.close(workbook, false);
        return nullptr;
    }
}

// A person's save writes, as every spreadsheet program does, the program's name and the true time
// (UTC): one of the times that may order two versions of an answer saved with this program.
void markSavedHere(Workbook& workbook) {
    workbook.markSavedBy(kHostTitle, QDateTime::currentDateTimeUtc());
}

QString workbookFileName(QString path) {
    if (!Workbook::isWorkbookName(path))
        path += QLatin1String(Workbook::kDefaultExtension);
    return path;
}

// Asks for the new name and saves there.
bool saveAsAsked(Workbook& workbook) {
    platform::ui::FileRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = kWorkbookFilter;
    request.initialPath = workbook.path().isEmpty()
                              ? workbook.name() + QLatin1String(Workbook::kDefaultExtension)
                              : workbook.fullName();
    const std::optional<QString> path = platform::ui::ui().saveFile(request);
    if (!path)
        return false;
    try {
        markSavedHere(workbook);
        workbook.saveAs(workbookFileName(*path));
        return true;
    } catch (const SheetError& error) {
        tell(error);
        return false;
    }
}

} // namespace

Workbook* OpenWorkbook(platform::sheet::Application& app, const QString& path) {
    platform::sheet::OpenOptions options;
    for (;;) {
        Workbook* opened = nullptr;
        try {
            opened = &app.open(path, options);
        } catch (const SheetError& error) {
            const bool asked = error.code() == SheetError::Code::PasswordRequired;
            const bool refused =
                error.code() == SheetError::Code::WrongPassword && !options.password.isEmpty();
            if (!asked && !refused) {
                tell(error);
                return nullptr;
            }
            if (refused)
                tell(error);
            const std::optional<QString> password =
                platform::ui::ui().password(kPasswordPrompt.arg(QFileInfo(path).fileName()), kHostTitle);
            if (!password)
                return nullptr;
            options.password = *password;
            continue;
        } catch (const std::exception& error) {
            tellFailure(path, error);
            return nullptr;
        }
        return calculated(app, *opened);
    }
}

// The workbook is calculated where it is read, so that its first page paints without waiting for
// that.
PendingWorkbook::PendingWorkbook(const QString& path)
    : path_(path)
    , reading_(std::async(std::launch::async, [path] {
        std::unique_ptr<Workbook> workbook = Workbook::open(path);
        workbook->calculate();
        return workbook;
    })) {}

PendingWorkbook::~PendingWorkbook() {
    // A reading never taken over is finished and its workbook let go.
    if (reading_.valid())
        reading_.wait();
}

PendingWorkbook::PendingWorkbook(PendingWorkbook&&) noexcept = default;
PendingWorkbook& PendingWorkbook::operator=(PendingWorkbook&&) noexcept = default;

std::unique_ptr<Workbook> PendingWorkbook::take() {
    return reading_.get();
}

Workbook* OpenWorkbook(platform::sheet::Application& app, PendingWorkbook& pending) {
    const QFileInfo file(pending.path());
    if (app.findWorkbook(file.absoluteFilePath()) || app.findWorkbook(file.fileName()))
        return OpenWorkbook(app, pending.path());
    try {
        return calculated(app, app.adopt(pending.take()));
    } catch (const SheetError& error) {
        if (error.code() == SheetError::Code::PasswordRequired)
            return OpenWorkbook(app, pending.path());
        tell(error);
        return nullptr;
    } catch (const std::exception& error) {
        tellFailure(pending.path(), error);
        return nullptr;
    }
}

Workbook* OpenWorkbookAsked(platform::sheet::Application& app) {
    platform::ui::FileRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kWorkbookFilter;
    const std::optional<QString> path = platform::ui::ui().openFile(request);
    return path ? OpenWorkbook(app, *path) : nullptr;
}

bool SaveWorkbook(Workbook& workbook) {
    if (workbook.path().isEmpty())
        return saveAsAsked(workbook);
    try {
        markSavedHere(workbook);
        workbook.save();
        return true;
    } catch (const SheetError& error) {
        tell(error);
        return false;
    }
}

bool SaveWorkbookAs(platform::sheet::Application& app, Workbook& workbook) {
    if (app.isHeld(workbook)) {
        ShowHostMessage(kHeldSaveAsText.arg(workbook.name()), Buttons::Ok, platform::ui::Icon::Exclamation);
        return false;
    }
    return saveAsAsked(workbook);
}

bool CloseWorkbook(platform::sheet::Application& app, Workbook& workbook,
                   const std::function<void(Workbook&)>& saved) {
    if (app.isHeld(workbook)) {
        ShowHostMessage(platform::sheet::Application::heldText(workbook), Buttons::Ok,
                        platform::ui::Icon::Exclamation);
        return false;
    }
    if (!workbook.saved() && app.displayAlerts()) {
        const Answer answer = ShowHostMessage(kSaveChangesQuestion.arg(workbook.name()), Buttons::YesNoCancel,
                                              platform::ui::Icon::Exclamation);
        if (answer == Answer::Cancel || (answer == Answer::Yes && !SaveWorkbook(workbook)))
            return false;
        if (answer == Answer::Yes && saved)
            saved(workbook);
    }
    app.close(workbook, false);
    return true;
}

} // namespace lumisheet
