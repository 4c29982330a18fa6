// What the update run reads of a returned user file before it compares it with its master sheet:
// the workbook (opened to be read only), the digest of its bytes and the bases kept beside it.
// Reading is most of a file's merge and needs neither the database nor the administrator, so the
// files of a master are read a few at a time side by side, just before the run comes to them.
// A file whose bytes changed after it was read ahead is read again where the run comes to it.
#pragma once

#include "workbooks/BaseKeys.h"
#include "workbooks/UserFileBase.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace platform::sheet {
class Workbook;
}

namespace workbooks {

struct ReadUserFile {
    ReadUserFile();
    ~ReadUserFile();
    ReadUserFile(ReadUserFile&&) noexcept;
    ReadUserFile& operator=(ReadUserFile&&) noexcept;

    std::unique_ptr<platform::sheet::Workbook> book; // null when it could not be opened
    std::exception_ptr failure;                      // why it could not be read
    QByteArray digest;                               // of its bytes; empty when they cannot be read
    UserFileBases lineage;                           // the bases kept beside it
};

// Reads the user file at path as above; a failure to read it is kept in the result, not thrown.
ReadUserFile ReadUserFileAt(const QString& path, const BaseKeys& keys);

class UserFilesReadAhead {
public:
    // The user files of a master, in the order the run takes them; an empty path for one it will
    // not read (unchanged since its recorded time).
    UserFilesReadAhead(std::vector<QString> paths, BaseKeys keys);

    // The file at that place as read: read now with the next few files side by side when it was
    // not read yet; none when its path is empty or the file changed since it was read.
    std::optional<ReadUserFile> take(std::size_t place);

    // At most this many files, and this many bytes of them, are read side by side.
    static constexpr std::size_t kFilesAtOnce = 8;
    static constexpr qint64 kBytesAtOnce = 4LL * 1024 * 1024;

private:
    void readFrom(std::size_t place);

    std::vector<QString> paths_;
    BaseKeys keys_;
    std::vector<std::optional<ReadUserFile>> read_;
};

} // namespace workbooks
