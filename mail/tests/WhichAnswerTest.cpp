// Which of two answers to one user file Get Mail keeps: decided from the workbooks -- the versions
// taken before, the times the users' programs saved them -- and failing those from their mails'
// dates, never from the order they arrive in. Ann's user file is cut as the program cuts it
// (stamped, its base and its version as cut kept beside it); her answers are the cut file typed
// into and saved by openpyxl, their save times set as her program would have set them. Each case
// ends with the user file's bytes, whether the mails stay, and what was listed or asked.
#include "core/DatabaseUpkeep.h"
#include "mail/CollectMail.h"
#include "mail/tests/MailFixture.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/ChildProcess.h"
#include "support/MailServers.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using testsupport::Pop3Server;

class WhichAnswer : public mailtest::MailFixture {
protected:
    void SetUp() override {
        MailFixture::SetUp();
        if (!server_.started())
            GTEST_FAIL() << "the POP3 server did not start";
        addRobot(Pop3Server::kUser, server_.address());
        addUser(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
        addUserFile(QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"), QStringLiteral("Summary.xlsx"),
                    QStringLiteral("Ann"));
        path_ = userFilePath(QStringLiteral("Sales"), QStringLiteral("Summary.xlsx"));
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        password_.setText(Pop3Server::kPassword);
    }

    // The user file written as the cut writes it: the sheet stamped with its cut, the cut's base
    // and version kept beside it before and after the save, the cut recorded for the path.
    void cutAsTheProgramDoes(const QString& cutId) {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::create(QStringLiteral("Summary"));
        book->sheet(0).setEntry({1, 1}, QStringLiteral("Item"));
        book->sheet(0).setEntry({2, 1}, QStringLiteral("North"));
        book->sheet(0).setEntry({2, 2}, QStringLiteral("100"));
        workbooks::WriteUserFileStamp(*book, {QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                              QStringLiteral("Summary.xlsx"), cutId});
        platform::db::Connection cnn = openMaster();
        const workbooks::BaseKeys keys = workbooks::BaseKeysOf(cnn);
        workbooks::KeepUserFileBase(path_, keys, {cutId, false, workbooks::CellTexts(2, 2)});
        QFile::remove(path_);
        book->saveCopyAs(path_);
        workbooks::UpdateUserFileBases(path_, keys, [&](workbooks::UserFileBases& kept) {
            kept.find(cutId)->noteVersion({workbooks::FileDigest(path_), {}, {}, true});
        });
        workbooks::RecordUserFileCut(cnn, path_, cutId);
    }

    // Ann's answer: the cut file with B2 typed, saved by openpyxl, the time her program saved it
    // set to savedAt ("" leaves none); identifier replaces the document identifier when given.
    QByteArray answer(int b2, const QString& savedAt, const QString& identifier = {}) {
        const QString out = testsupport::freshDir(QStringLiteral("ann")) + QStringLiteral("/Summary.xlsx");
        const testsupport::ProgramResult run =
            testsupport::runPython({QStringLiteral("-c"), QStringLiteral(R"(
import re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
wb.active['B2'] = int(sys.argv[3])
wb.save(sys.argv[2] + '.tmp')
with zipfile.ZipFile(sys.argv[2] + '.tmp') as z, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as o:
    for item in z.infolist():
        data = z.read(item.filename)
        if item.filename == 'docProps/core.xml':
            data = re.sub(rb'<dcterms:modified[^>]*>[^<]*</dcterms:modified>', b'', data)
            extra = b''
            if sys.argv[4]:
                extra += b'<dcterms:modified xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="dcterms:W3CDTF">' + sys.argv[4].encode() + b'</dcterms:modified>'
            if sys.argv[5]:
                data = re.sub(rb'<dc:identifier[^>]*>[^<]*</dc:identifier>', b'', data)
                extra += b'<dc:identifier xmlns:dc="http://purl.org/dc/elements/1.1/">' + sys.argv[5].encode() + b'</dc:identifier>'
            data = data.replace(b'</cp:coreProperties>', extra + b'</cp:coreProperties>')
        o.writestr(item, data)
)"),
                                    path_, out, QString::number(b2), savedAt, identifier});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A mail from Ann carrying the answers under the names given; date "" for none.
    static QByteArray mail(const QList<std::pair<QByteArray, QByteArray>>& files, const QByteArray& date,
                           const QByteArray& extraHeader = {}) {
        QByteArray body = "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n";
        for (const auto& [name, data] : files)
            body +=
                "--b1\r\nContent-Type: application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; "
                "name=\"" +
                name + "\"\r\nContent-Disposition: attachment; filename=\"" + name +
                "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + data.toBase64() + "\r\n";
        return "From: Ann <ann@example.org>\r\n" +
               (date.isEmpty() ? QByteArray() : "Date: " + date + "\r\n") + extraHeader +
               "To: robot@example.org\r\nSubject: RE: Budget\r\nMIME-Version: 1.0\r\n" + body + "--b1--\r\n";
    }

    // One Get Mail, Yes to its download question and Enter (the default) at every other.
    void collect(std::initializer_list<Answer> answers = {}) {
        ui().clear();
        ui().answerMessages({Answer::Yes});
        for (const Answer answer : answers)
            ui().answerMessages({answer});
        ui().acceptUnscriptedMessages();
        password_.setText(Pop3Server::kPassword);
        mail::GetMailPasswordAndReceive({&password_, &savePassword_});
    }

    QString listing() { return ui().messageTexts().filter(QStringLiteral("These messages")).join(u'|'); }

    Pop3Server server_;
    QString path_;
    QLineEdit password_;
    QCheckBox savePassword_;
};

// Ann's first answer and her correction reach the mailbox in every order and with every kind of
// date: the correction (saved later by her program) is the file kept, and the first answer's
// mail is deleted, listed with the rule that decided.
TEST_F(WhichAnswer, TheLaterSavedAnswerIsKeptWhateverTheDeliveryOrderAndDates) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const struct {
        const char* name;
        QList<QList<QByteArray>> collections; // the mails delivered before each collection
        bool olderListed;                     // the older answer came after the newer: listed
    } cases[] = {
        {"first answer delivered late, in a later collection",
         {{mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")},
          {mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")}},
         true},
        {"both in one collection, the older dated 2099 and the newer 1980",
         {{mail({{"Summary.xlsx", first}}, "Thu, 01 Jan 2099 10:00:00 +0000"),
           mail({{"Summary.xlsx", correction}}, "Tue, 01 Jan 1980 10:00:00 +0000")}},
         false},
        {"the newer dated 1980, delivered first",
         {{mail({{"Summary.xlsx", correction}}, "Tue, 01 Jan 1980 10:00:00 +0000"),
           mail({{"Summary.xlsx", first}}, "Thu, 01 Jan 2099 10:00:00 +0000")}},
         true},
        {"the newer undated, delivered first",
         {{mail({{"Summary.xlsx", correction}}, ""),
           mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        for (const QList<QByteArray>& delivered : c.collections) {
            for (const QByteArray& message : delivered)
                ASSERT_TRUE(server_.deliver(message));
            collect();
        }
        EXPECT_EQ(readFile(path_), correction) << ui().messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(server_.mailbox().isEmpty()) << "the older answer's mail is deleted";
        EXPECT_EQ(listing().contains(QStringLiteral(
                      "Summary.xlsx is not newer than the user file held: it is saved at 2025-03-02")),
                  c.olderListed)
            << listing().toStdString();
        EXPECT_TRUE(ui().messageTexts().filter(QStringLiteral("cannot be put in order")).isEmpty());
    }
}

// A version taken before never comes back: a server's second delivery of the same bytes, a
// server without unique identifiers that hands a kept message over again with one more header
// line, and a database restored from a backup made before or after the first collection all
// leave the correction in place, and their mails go.
TEST_F(WhichAnswer, AVersionTakenBeforeIsNeverTakenAgain) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const QString backups = testsupport::freshDir(QStringLiteral("backup"));
    const auto backUp = [&](const QString& name) {
        ui().answerTexts({backups + name});
        ui().acceptUnscriptedMessages();
        core::BackupDatabase();
        ASSERT_TRUE(QFileInfo::exists(backups + name));
    };
    backUp(QStringLiteral("/before.mdb"));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    backUp(QStringLiteral("/after.mdb"));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), correction);

    // Delivered again, byte for byte.
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    EXPECT_EQ(readFile(path_), correction);
    EXPECT_TRUE(server_.mailbox().isEmpty());
    EXPECT_TRUE(listing().contains(QStringLiteral("it is the same as a version taken before")))
        << listing().toStdString();

    // Through a server that keeps no unique identifiers, with a header line added on the way.
    testsupport::Pop3Proxy noUidl(server_.port(), testsupport::Pop3Proxy::Mode::NoUidl);
    ASSERT_TRUE(noUidl.started());
    execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {noUidl.address()});
    ASSERT_TRUE(server_.deliver(
        mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000", "X-Scanned: yes\r\n")));
    collect();
    EXPECT_EQ(readFile(path_), correction);
    EXPECT_TRUE(server_.mailbox().isEmpty());

    // The database as it was before the first collection (which forgot every message taken), and
    // as it was after it (which took the first answer last).
    execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {server_.address()});
    for (const char* backup : {"/before.mdb", "/after.mdb"}) {
        SCOPED_TRACE(backup);
        ui().clear();
        ui().answerTexts({backups + QLatin1String(backup)});
        ui().acceptUnscriptedMessages();
        core::RestoreDatabase();
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
        collect();
        EXPECT_EQ(readFile(path_), correction);
        EXPECT_TRUE(server_.mailbox().isEmpty());
    }
}

// Two answers no time can order -- their programs left no save time, their mails no date -- are
// asked about once, naming both; Enter keeps both (the second mail stays on the server, the
// first answer in place), the next collection only counts it, and Yes takes the answer.
TEST_F(WhichAnswer, AnOrderThatCannotBeEstablishedIsAskedOnceAndBothAreKeptByDefault) {
    const QByteArray first = answer(150, {});
    const QByteArray second = answer(175, {});
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "")));
    collect();
    ASSERT_EQ(readFile(path_), first) << "any answer is newer than the file as cut";
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", second}}, "")));
    collect();
    const QString question = QStringLiteral("Take the answer in place of the file held?");
    const QStringList asked = ui().messageTexts().filter(question);
    ASSERT_EQ(asked.size(), 1) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(asked.front().startsWith(QStringLiteral(
        "The answer Summary.xlsx from ann@example.org (no save time or mail date) and the user file "
        "'Summary.xlsx' held now (no save time or mail date)")))
        << asked.front().toStdString();
    EXPECT_EQ(readFile(path_), first);
    EXPECT_EQ(server_.mailbox().size(), 1);

    collect();
    EXPECT_TRUE(ui().messageTexts().filter(question).isEmpty()) << "asked once";
    EXPECT_TRUE(listing().contains(QStringLiteral("1 message kept from earlier collections")))
        << listing().toStdString();
    EXPECT_EQ(server_.mailbox().size(), 1);

    execute("DELETE FROM ReportedMessages");
    collect({Answer::Yes});
    EXPECT_EQ(readFile(path_), second);
    EXPECT_TRUE(server_.mailbox().isEmpty());
}

// An attachment stamped by this user file's cut is its answer under any name; one without a
// stamp under another name is kept, saying to send it under its own name; of two answers in one
// message the later saved is kept; another budget's reply that openpyxl saved (its custom
// properties gone, its document identifier another cut's) is refused.
TEST_F(WhichAnswer, AttachmentsAreKnownByTheirCutBeforeTheirName) {
    const QByteArray old = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray newer = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const QByteArray foreign = answer(999, QStringLiteral("2025-03-04T10:00:00Z"),
                                      QStringLiteral("lumivane-cut:20250101T080000Z-0000abcd"));
    const struct {
        const char* name;
        QByteArray message;
        QByteArray held; // the user file afterwards; empty: as cut
        bool stays;
        const char* listed;
    } cases[] = {
        {"renamed, stamped", mail({{"Copy of Summary.xlsx", newer}}, "Mon, 03 Mar 2025 10:05:00 +0000"),
         newer, false, ""},
        {"renamed, no stamp",
         mail({{"Summary-final.xlsx", QByteArray(answer(160, {}, QStringLiteral("none")))}}, ""),
         {},
         true,
         "Summary-final.xlsx is no user file of the budget Sales: if it answers one, ask the user to send it "
         "under that user file's own name"},
        {"two answers in one mail",
         mail({{"Summary.xlsx", old}, {"Summary (2).xlsx", newer}}, "Mon, 03 Mar 2025 10:05:00 +0000"), newer,
         false, ""},
        {"another budget's reply saved by openpyxl",
         mail({{"Summary.xlsx", foreign}}, "Tue, 04 Mar 2025 10:05:00 +0000"),
         {},
         true,
         "Summary.xlsx was made by a cut this user file never had (cut 20250101T080000Z-0000abcd)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute("DELETE FROM Errors");
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        const QByteArray asCut = readFile(path_);
        Pop3Server server; // a mailbox of the case's own
        ASSERT_TRUE(server.started());
        execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {server.address()});
        ASSERT_TRUE(server.deliver(c.message));
        collect();
        EXPECT_EQ(readFile(path_), c.held.isEmpty() ? asCut : c.held)
            << ui().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(!server.mailbox().isEmpty(), c.stays);
        EXPECT_TRUE(listing().contains(QString::fromUtf8(c.listed))) << listing().toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Errors WHERE UFPassArrayFailed = 1").toInt(),
                  QByteArray(c.listed).contains("never had") ? 1 : 0);
    }
}

} // namespace
