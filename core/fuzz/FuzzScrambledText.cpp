// See FuzzScrambledText.h. Built into the fuzz target fuzz_scrambled_text (with
// LUMIVANE_FUZZ_ENTRY, which adds libFuzzer's entry point) and into the core tests, which replay
// every reproducer and seed through it.
#include "core/fuzz/FuzzScrambledText.h"

#include "core/StringScrambling.h"

#include <QByteArray>
#include <QString>

namespace core::fuzz {

bool scrambledTextHolds(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A stored value read back; the text it gives compares equal with it.
    const QString stored = QString::fromUtf8(input);
    const QString read = DecodeString(stored);
    if (!ScrambledEquals(stored, read))
        return false;
    // Any Latin-1 text scrambled with any factors reads back as itself.
    const QString plain = QString::fromLatin1(input);
    qsizetype next = 0;
    const QString scrambled = EncodeString(plain, [&] {
        const int factor = size > 0 ? int(data[std::size_t(next) % size]) : 0;
        ++next;
        return factor;
    });
    return DecodeString(scrambled) == plain && ScrambledEquals(scrambled, plain);
}

} // namespace core::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!core::fuzz::scrambledTextHolds(data, size))
        __builtin_trap();
    return 0;
}
#endif
