// See FuzzAddressBook.h. Built into the fuzz target fuzz_address_book (with LUMIVANE_FUZZ_ENTRY,
// which adds libFuzzer's entry point) and into the mail layer's tests, which replay every
// reproducer and seed through it.
#include "platform/mail/fuzz/FuzzAddressBook.h"

#include "platform/mail/AddressBook.h"
#include "platform/mail/ContactFolderTree.h"
#include "platform/mail/MailAddress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace platform::mail::fuzz {

bool addressBookHolds(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return true;
    static const char* const kNames[] = {"Team.vcf", "Team.csv", "Team.txt", "Team/card.vcf"};
    const QTemporaryDir contacts;
    const QString file = contacts.filePath(QLatin1String(kNames[data[0] % 4]));
    const QString book = data[0] % 4 == 3 ? contacts.filePath(QStringLiteral("Team")) : file;
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1)) != qint64(size - 1))
            return true;
    }
    const bool isBook = addressBookKind(book) != BookKind::None;
    ContactFolderTree tree(contacts.path());
    const QStringList lists = tree.build();
    const std::optional<QList<Contact>> read = readAddressBook(book);
    bool holds = read.has_value() == isBook &&
                 addressBooksIn(contacts.path()) == (isBook ? QStringList{book} : QStringList{}) &&
                 findAddressBook(contacts.path(), QStringLiteral("TEAM")).isEmpty() != isBook &&
                 lists.contains(QStringLiteral("Team")) == isBook;
    if (read)
        for (const Contact& contact : *read)
            for (const QString& address : contact.addresses)
                holds = holds && isAcceptableAddress(address);
    return holds;
}

} // namespace platform::mail::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!platform::mail::fuzz::addressBookHolds(data, size))
        __builtin_trap();
    return 0;
}
#endif
