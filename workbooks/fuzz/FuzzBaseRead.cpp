// See FuzzBaseRead.h. Built into the fuzz target fuzz_base_read (with LUMIVANE_FUZZ_ENTRY, which adds
// libFuzzer's entry point) and into the tests, which replay every reproducer and seed.
#include "workbooks/fuzz/FuzzBaseRead.h"

#include "platform/sheet/fuzz/InputMemory.h"
#include "workbooks/UserFileBase.h"

namespace workbooks::fuzz {

namespace {

// The cuts and the held cells of each, in order: what a base must keep through a write.
QString outline(const UserFileBases& bases) {
    QString text;
    for (const QString& cut : bases.cutIds()) {
        const UserFileBase& base = *bases.find(cut);
        text += QStringLiteral("%1:%2x%3:%4:%5;")
                    .arg(cut)
                    .arg(base.cells.rows())
                    .arg(base.cells.columns())
                    .arg(base.cells.heldCount())
                    .arg(base.versions.size());
    }
    return text;
}

} // namespace

bool baseReadHolds(const std::uint8_t* data, std::size_t size, QString* why) {
    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));
    QString broken;
    for (const quint32 format : {1U, 2U}) {
        const platform::sheet::fuzz::InputMemory memory;
        const std::optional<UserFileBases> read = UserFileBases::parse(body, format);
        if (memory.peakMegabytes() > kMaxBaseMegabytes) {
            broken =
                QStringLiteral("format %1: the reading took %2 MB").arg(format).arg(memory.peakMegabytes());
            break;
        }
        if (!read)
            continue;
        const std::optional<UserFileBases> again = UserFileBases::parse(read->body(), 2);
        if (!again || outline(*again) != outline(*read)) {
            broken = QStringLiteral("format %1: the bases read were not read back as written").arg(format);
            break;
        }
    }
    if (why)
        *why = broken;
    return broken.isEmpty();
}

} // namespace workbooks::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString why;
    if (!workbooks::fuzz::baseReadHolds(data, size, &why)) {
        std::fprintf(stderr, "base read: %s\n", qPrintable(why));
        __builtin_trap();
    }
    return 0;
}
#endif
