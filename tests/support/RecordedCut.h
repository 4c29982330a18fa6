// A user file recorded as the program's cut records it, for tests that write their user files
// directly: the cut's base kept beside the file, the file's bytes noted as the version cut, the
// cut recorded for its path. Get Mail takes an answer to such a file without asking only when the
// answer carries that cut's stamp (StampedAnswer), as a user's answer to a real cut does; any other
// answer waits for the administrator's word in the list of answers to decide.
#pragma once

#include "platform/db/Connection.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/BaseKeys.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace testsupport {

// Records the user file at path as cut now, under the identifier given (a new one when none is);
// answers the cut.
inline QString RecordCut(platform::db::Connection& cnn, const QString& path, QString cutId = {}) {
    if (cutId.isEmpty())
        cutId = workbooks::NewCutId();
    const workbooks::BaseKeys keys = workbooks::BaseKeysOf(cnn);
    workbooks::KeepUserFileBase(path, keys, {cutId, false, workbooks::CellTexts(2, 2)});
    workbooks::UpdateUserFileBases(path, keys, [&](workbooks::UserFileBases& kept) {
        kept.find(cutId)->noteVersion({workbooks::FileDigest(path), {}, {}, true});
    });
    workbooks::RecordUserFileCut(cnn, path, cutId);
    return cutId;
}

// The workbook `book` stamped as the answer to the cut the stamp names.
inline QByteArray StampedAnswer(const QByteArray& book, const workbooks::UserFileStamp& stamp) {
    std::unique_ptr<platform::sheet::Workbook> workbook =
        platform::sheet::Workbook::openBytes(book, QStringLiteral("Answer.xlsx"));
    workbooks::WriteUserFileStamp(*workbook, stamp);
    return workbook->toBytes();
}

} // namespace testsupport
