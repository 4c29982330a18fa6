// The spool a message is fetched into: a small message stays in memory, one past the bound goes
// to a temporary file; either is read back whole, its attachment and its digest those of the mail.
#include "mail/MessageSpool.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

TEST(MessageSpool, HoldsASmallMessageInMemoryAndALargeOneInAFile) {
    struct Case {
        const char* name;
        qsizetype attachmentBytes;
        bool inMemory;
    };
    const Case cases[] = {
        {"small", 4 * 1024, true},
        {"past the bound", mail::MessageSpool::kInMemoryBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray attachment(c.attachmentBytes, '\0');
        for (qsizetype i = 0; i < attachment.size(); ++i)
            attachment[i] = char(i * 7 % 251);
        const QByteArray mail =
            platform::mail::buildMessage({QStringLiteral("ann@example.org"),
                                          QStringLiteral("robot@example.org"), QStringLiteral("RE: Budget"),
                                          QStringLiteral("Done."), QStringLiteral("Sales.xlsx"), attachment})
                .value_or(QByteArray());
        ASSERT_FALSE(mail.isEmpty());
        mail::MessageSpool spool;
        // Written as the mailbox writes it, a piece at a time.
        for (qsizetype at = 0; at < mail.size(); at += 1000) {
            const QByteArray piece = mail.mid(at, 1000);
            ASSERT_EQ(spool.write(piece), piece.size());
        }
        EXPECT_TRUE(spool.sound());
        EXPECT_EQ(spool.inMemory(), c.inMemory);
        EXPECT_EQ(spool.digest(), QCryptographicHash::hash(mail, QCryptographicHash::Sha256));
        const std::optional<platform::mail::ReceivedMessage> message = spool.parse();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->senderAddress, QStringLiteral("ann@example.org"));
        ASSERT_EQ(message->attachments.size(), 1);
        EXPECT_EQ(message->attachments.front().name, QStringLiteral("Sales.xlsx"));
        EXPECT_EQ(message->attachments.front().data, attachment);
    }
}

} // namespace
