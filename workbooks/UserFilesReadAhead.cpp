// See UserFilesReadAhead.h.
#include "workbooks/UserFilesReadAhead.h"

#include "platform/sheet/Workbook.h"
#include "platform/sys/Parallel.h"

#include <QFileInfo>
#include <utility>

namespace workbooks {

// Workbook is only forward-declared in the header, so these special members are defaulted here,
// where the book's unique_ptr sees the complete type.
ReadUserFile::ReadUserFile() = default;
ReadUserFile::~ReadUserFile() = default;
ReadUserFile::ReadUserFile(ReadUserFile&&) noexcept = default;
ReadUserFile& ReadUserFile::operator=(ReadUserFile&&) noexcept = default;

// Reads in this order: the bases, then the workbook, then the digest. The first throw ends the
// try, so the later parts stay empty and the exception is kept in failure for the caller to
// rethrow.
ReadUserFile ReadUserFileAt(const QString& path, const BaseKeys& keys) {
    ReadUserFile read;
    try {
        read.lineage = UserFileBases::read(path, keys);
        read.book = platform::sheet::Workbook::open(path, platform::sheet::OpenOptions::readOnlyAccess());
        read.digest = FileDigest(path);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

UserFilesReadAhead::UserFilesReadAhead(std::vector<QString> paths, BaseKeys keys)
    : paths_(std::move(paths))
    , keys_(std::move(keys))
    , read_(paths_.size()) {}

// Each place can be taken once. Its slot and path are emptied, so a second take of the same place
// returns none. A file read ahead but changed since, or whose digest could not be read, also
// returns none, and the caller then reads it itself.
std::optional<ReadUserFile> UserFilesReadAhead::take(std::size_t place) {
    if (place >= paths_.size() || paths_[place].isEmpty())
        return std::nullopt;
    if (!read_[place])
        readFrom(place);
    std::optional<ReadUserFile> read = std::exchange(read_[place], std::nullopt);
    const QString path = std::exchange(paths_[place], QString());
    // Its bytes as they are now: a file written again within the same second, to the same size,
    // is another file all the same.
    if (!read || read->digest.isEmpty() || FileDigest(path) != read->digest)
        return std::nullopt;
    return read;
}

// The batch always starts with place, whatever its size. Its bytes count toward the limit, so for
// example a 3 MiB file followed by a 2 MiB one (5 MiB over 4 MiB) is read alone.
void UserFilesReadAhead::readFrom(std::size_t place) {
    // The next files to read, this one first: a large file is read alone.
    std::vector<std::size_t> batch{place};
    qint64 bytes = QFileInfo(paths_[place]).size();
    for (std::size_t next = place + 1; next < paths_.size() && batch.size() < kFilesAtOnce; ++next) {
        // Skipped places, unread or already read ahead, neither end the batch nor count toward its
        // size or bytes.
        if (paths_[next].isEmpty() || read_[next])
            continue;
        bytes += QFileInfo(paths_[next]).size();
        if (bytes > kBytesAtOnce)
            break;
        batch.push_back(next);
    }
    std::vector<std::optional<ReadUserFile>> read(batch.size());
    // Each worker writes only its own slot of the local vector, and read_ is filled once all of
    // them are done.
    platform::sys::RunParallel(batch.size(),
                               [&](std::size_t i) { read[i] = ReadUserFileAt(paths_[batch[i]], keys_); });
    for (std::size_t i = 0; i < batch.size(); ++i)
        read_[batch[i]] = std::move(read[i]);
}

} // namespace workbooks
