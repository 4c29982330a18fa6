// Which of two answers to one user file Get Mail keeps: decided on evidence that holds -- the
// versions cut and taken before, then the Dates of their mails that lie between the cut and their
// arrival, then one writer's save times -- never from the order they arrive in; every answer that
// leaves the server is kept beside the user file. Ann's user file is cut as the program cuts it
// (stamped, its base and its version as cut kept beside it); her answers are the cut file typed
// into and saved by openpyxl (their save times set as her program would have set them), by
// LibreOffice in other time zones and on moved clocks, or by the workbook layer. Each case ends
// with the user file's bytes, whether the mails stay, and what was listed, asked or kept.
#include "core/DatabaseUpkeep.h"
#include "core/RunGuard.h"
#include "core/cConnection.h"
#include "mail/CollectMail.h"
#include "mail/frmOpenAnswers.h"
#include "mail/frmVersions.h"
#include "mail/tests/MailFixture.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MenuHost.h"
#include "platform/ui/StatusLine.h"
#include "support/ChildProcess.h"
#include "support/LibreOfficeEdit.h"
#include "support/MailServers.h"
#include "support/SyncLog.h"
#include "support/TestClock.h"
#include "support/WindowScript.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/PutBackVersion.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileStamp.h"
#include "workbooks/WaitingAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

using platform::ui::Answer;
using testsupport::Pop3Server;

// Why a version the administrator did not choose in the list was set aside.
const QString kNotChosen =
    QStringLiteral("the administrator chose another version in the list of answers to decide");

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
    // (of `rows` rows) and version kept beside it before and after the save, the cut recorded for
    // the path. The versions kept of earlier cuts stay, as the program's cut leaves them, only when
    // `keepVersions` says so.
    void cutAsTheProgramDoes(const QString& cutId, int rows = 2, bool keepVersions = false) {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::create(QStringLiteral("Summary"));
        book->sheet(0).setEntry({1, 1}, QStringLiteral("Item"));
        book->sheet(0).setEntry({2, 1}, QStringLiteral("North"));
        book->sheet(0).setEntry({2, 2}, QStringLiteral("100"));
        if (rows > 2)
            book->sheet(0).setEntry({rows, 1}, QStringLiteral("Total"));
        workbooks::WriteUserFileStamp(*book, {QStringLiteral("Sales"), QStringLiteral("Plan.xlsx"),
                                              QStringLiteral("Summary.xlsx"), cutId});
        platform::db::Connection cnn = openMaster();
        const workbooks::BaseKeys keys = workbooks::BaseKeysOf(cnn);
        workbooks::KeepUserFileBase(path_, keys, {cutId, false, workbooks::CellTexts(rows, 2)});
        QFile::remove(path_);
        book->saveCopyAs(path_);
        workbooks::UpdateUserFileBases(path_, keys, [&](workbooks::UserFileBases& kept) {
            kept.find(cutId)->noteVersion({workbooks::FileDigest(path_), {}, {}, true});
        });
        workbooks::RecordUserFileCut(cnn, path_, cutId);
        // Each case answers a cut of its own: no version of another case is kept.
        if (!keepVersions)
            QDir(workbooks::AnswerVersionsFolder(path_)).removeRecursively();
    }

    // Ann's answer: the cut file with B2 typed, saved by openpyxl, the time her program saved it
    // set to savedAt ("" leaves none); identifier replaces the document identifier when given.
    QByteArray answer(int b2, const QString& savedAt, const QString& identifier = {}) {
        return answerFrom(path_, b2, savedAt, identifier);
    }
    QByteArray answerFrom(const QString& source, int b2, const QString& savedAt,
                          const QString& identifier = {}) {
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
                                    source, out, QString::number(b2), savedAt, identifier});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Ann's answer typed into the cut file and saved by LibreOffice in the time zone tz, its clock
    // moved by libfaketime's offset shift ("" leaves it). LibreOffice writes its local time marked as
    // UTC.
    QByteArray libreOfficeAnswer(int b2, const QString& tz, const QString& shift = {}) {
        const QString out = testsupport::freshDir(QStringLiteral("ann-lo")) + QStringLiteral("/Summary.xlsx");
        EXPECT_TRUE(QFile::copy(path_, out));
        const testsupport::ProgramResult run = testsupport::editWithLibreOfficeIn(
            out, QStringLiteral(R"([[1, "B2", "%1"]])").arg(b2), tz, shift);
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        return readFile(out);
    }

    // A mail's Date field for the time.
    static QByteArray dateField(const QDateTime& time) {
        return QLocale::c()
            .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss '+0000'"))
            .toLatin1();
    }
    static QString savedText(const QDateTime& time) {
        return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    }

    // The version of those kept beside Ann's user file with these bytes; null when none is.
    std::optional<workbooks::VersionFacts> keptVersion(const QByteArray& bytes) {
        const workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(path_, keys());
        const workbooks::VersionFacts* kept = versions.find(workbooks::BytesDigest(bytes));
        if (!kept || versions.bytes(path_, kept->digest) != bytes)
            return std::nullopt;
        return *kept;
    }

    // The keys the versions' index is checked with: the master database's.
    workbooks::BaseKeys keys() {
        platform::db::Connection cnn = openMaster();
        return workbooks::BaseKeysOf(cnn);
    }

    // A mailbox of the case's own.
    void useServer(const Pop3Server& server) {
        execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {server.address()});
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

    // What the lists of answers to decide of the last collection showed.
    struct ListShown {
        int windows = 0;
        bool insideTransaction = false; // one was shown while a write transaction was open
        QStringList rows;               // a user file's name, then its versions' columns joined by " | "
        QString statusLine;             // the main window's status line while the list was up
    };

    // One Get Mail: Yes to its download question and Enter (the default) at every other box; at
    // the list of answers to decide, the choice boxes set to `choices` (one per user file, the
    // index of the choice) and Apply, or Enter when none are given.
    void collect(std::initializer_list<Answer> answers = {}, const QList<int>& choices = {}) {
        ui().clear();
        ui().answerMessages({Answer::Yes});
        for (const Answer answer : answers)
            ui().answerMessages({answer});
        ui().acceptUnscriptedMessages();
        password_.setText(Pop3Server::kPassword);
        list_ = {};
        testsupport::WindowScript script;
        answerList(script, choices);
        mail::GetMailPasswordAndReceive({&password_, &savePassword_});
    }

    void answerList(testsupport::WindowScript& script, const QList<int>& choices) {
        script.then(mail::frmOpenAnswers::kFormName, [this, &script, choices](QWidget& window) {
            ++list_.windows;
            list_.statusLine = platform::ui::shownStatusLine(platform::ui::menuHost());
            list_.insideTransaction = list_.insideTransaction || platform::ui::InsideWriteTransaction();
            list_.rows.clear();
            auto* tree = testsupport::control<QTreeWidget>(window, QStringLiteral("tvwAnswers"));
            for (int file = 0; tree && file < tree->topLevelItemCount(); ++file) {
                list_.rows << tree->topLevelItem(file)->text(0);
                for (int row = 0; row < tree->topLevelItem(file)->childCount(); ++row) {
                    QStringList columns;
                    for (int column = 0; column < tree->columnCount(); ++column)
                        columns << tree->topLevelItem(file)->child(row)->text(column);
                    list_.rows << columns.join(QStringLiteral(" | "));
                }
            }
            if (!screenshot_.isEmpty())
                testsupport::saveScreenshot(window, std::exchange(screenshot_, QString()));
            // A second list in the same collection is counted, not left waiting.
            answerList(script, choices);
            auto& list = static_cast<mail::frmOpenAnswers&>(window);
            for (int file = 0; file < choices.size(); ++file)
                list.cboChoice(std::size_t(file))->setCurrentIndex(choices[file]);
            if (choices.isEmpty())
                QTest::keyClick(&window, Qt::Key_Return);
            else
                testsupport::control<QPushButton>(window, QStringLiteral("cmdApply"))->click();
        });
    }

    QString listing() { return ui().messageTexts().filter(QStringLiteral("These messages")).join(u'|'); }

    Pop3Server server_;
    QString path_;
    ListShown list_;
    QString screenshot_; // the picture the next list is saved as (LUMIDESK_SCREENSHOT_DIR), once
    QLineEdit password_;
    QCheckBox savePassword_;
};

// Ann's first answer and her correction reach the mailbox in every order and with every kind of
// date. Where the Dates of both mails count, the correction is the file kept and the first
// answer's mail is deleted, listed with the rule that decided. Where one of them does not count (in
// the future, before the cut, missing), the times openpyxl saved them order nothing by themselves:
// the pair is offered in the list of answers to decide, the file taken first stays in place, and
// the other's mail stays on the server.
TEST_F(WhichAnswer, AnAnswerReplacesAnotherOnlyWhereTheDatesOfTheirMailsCount) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const struct {
        const char* name;
        QList<QList<QByteArray>> collections; // the mails delivered before each collection
        const char* listed; // the older answer came after the newer: listed, with what decided; "" if not
        bool offered;       // the pair is offered in the list of answers to decide
        bool correctionFirst;
    } cases[] = {
        {"first answer delivered late, in a later collection",
         {{mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")},
          {mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")}},
         "mailed at 2025-03-02",
         false,
         true},
        {"both in one collection, the older dated 2099 and the newer 1980",
         {{mail({{"Summary.xlsx", first}}, "Thu, 01 Jan 2099 10:00:00 +0000"),
           mail({{"Summary.xlsx", correction}}, "Tue, 01 Jan 1980 10:00:00 +0000")}},
         "",
         true,
         false},
        {"the newer dated 1980, delivered first",
         {{mail({{"Summary.xlsx", correction}}, "Tue, 01 Jan 1980 10:00:00 +0000"),
           mail({{"Summary.xlsx", first}}, "Thu, 01 Jan 2099 10:00:00 +0000")}},
         "",
         true,
         true},
        {"the newer undated, delivered first",
         {{mail({{"Summary.xlsx", correction}}, ""),
           mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")}},
         "",
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        Pop3Server server; // a mailbox of the case's own
        ASSERT_TRUE(server.started());
        useServer(server);
        for (const QList<QByteArray>& delivered : c.collections) {
            for (const QByteArray& message : delivered)
                ASSERT_TRUE(server.deliver(message));
            collect();
        }
        EXPECT_EQ(readFile(path_), c.correctionFirst ? correction : first)
            << ui().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(server.mailbox().size(), c.offered ? 1 : 0);
        EXPECT_EQ(
            listing().contains(QStringLiteral("Summary.xlsx is not newer than the user file held: it is ") +
                               QString::fromLatin1(c.listed)),
            *c.listed != '\0')
            << listing().toStdString();
        EXPECT_EQ(list_.windows, c.offered ? 1 : 0);
        EXPECT_TRUE(keptVersion(first).has_value() && keptVersion(correction).has_value()) << "both are kept";
        if (c.offered) {
            EXPECT_TRUE(list_.rows.join(u'\n').contains(QStringLiteral("cannot be put in order")))
                << list_.rows.join(u'\n').toStdString();
        }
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
// offered in the list of answers to decide, naming both; Enter keeps both (the second mail stays on
// the server, the first answer in place), the next collection offers it again, and keeping the file
// held there sets the answer aside and deletes its mail.
TEST_F(WhichAnswer, AnOrderThatCannotBeEstablishedIsOfferedUntilDecidedAndBothAreKeptByDefault) {
    const QByteArray first = answer(150, {});
    const QByteArray second = answer(175, {});
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "")));
    collect();
    ASSERT_EQ(readFile(path_), first) << "any answer is newer than the file as cut";
    ASSERT_EQ(list_.windows, 0);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", second}}, "")));
    collect();
    ASSERT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(list_.insideTransaction);
    ASSERT_EQ(list_.rows.size(), 3) << list_.rows.join(u'\n').toStdString();
    EXPECT_EQ(list_.rows[0], QStringLiteral("Summary.xlsx"));
    EXPECT_TRUE(list_.rows[1].startsWith(QStringLiteral("File held | ")));
    // What decides first -- the cell that differs, why it is open --, then no mail date, the subject,
    // the arrival, the sender, the writer and no save time.
    EXPECT_TRUE(list_.rows[2].startsWith(QStringLiteral(
        "Answer 1 | Sheet1!B2 | Summary.xlsx and the user file held cannot be put in order (no save time or "
        "mail date against no save time or mail date); both were kept |  | RE: Budget | ")))
        << list_.rows[2].toStdString();
    EXPECT_TRUE(list_.rows[2].endsWith(QStringLiteral(" | ann@example.org | Microsoft Excel | ")))
        << list_.rows[2].toStdString();
    EXPECT_TRUE(ui().messageTexts().filter(QStringLiteral("Take the answer")).isEmpty())
        << "no box of its own";
    EXPECT_EQ(readFile(path_), first);
    EXPECT_EQ(server_.mailbox().size(), 1);

    collect();
    EXPECT_EQ(list_.windows, 1) << "offered again";
    EXPECT_EQ(server_.mailbox().size(), 1);
    EXPECT_EQ(readFile(path_), first);

    collect({}, {1});
    EXPECT_EQ(list_.windows, 1);
    EXPECT_EQ(readFile(path_), first);
    EXPECT_TRUE(server_.mailbox().isEmpty());
    ASSERT_TRUE(keptVersion(second).has_value());
    EXPECT_EQ(keptVersion(second)->setAside, kNotChosen);
    EXPECT_TRUE(
        listing().contains(QStringLiteral("their answers set aside as chosen in the list of answers to "
                                          "decide:\nann@example.org: Summary.xlsx\n")))
        << listing().toStdString();

    // Decided: the same bytes sent again are not offered again.
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", second}}, "")));
    collect();
    EXPECT_EQ(list_.windows, 0);
    EXPECT_EQ(readFile(path_), first);
    EXPECT_TRUE(server_.mailbox().isEmpty());
}

// The texts of a collection that shows the list: while it is up, the status line says what was
// replaced so far and what the list holds; after Decide later, the status line and the report say
// the list comes again at the next Get Mail; after a choice, neither does.
TEST_F(WhichAnswer, TheTextsOfACollectionWithTheListSayWhatWasDoneAndWhatComesNext) {
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    platform::ui::setMenuHost(&main);
    const QByteArray first = answer(150, {});
    const QByteArray second = answer(175, {});
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "")));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", second}}, "")));
    collect(); // Enter: Decide later
    ASSERT_EQ(list_.windows, 1);
    EXPECT_EQ(readFile(path_), first);
    EXPECT_EQ(list_.statusLine,
              QStringLiteral("1 user file replaced so far; the list of answers to decide holds 1 answer"));
    EXPECT_EQ(
        platform::ui::shownStatusLine(&main),
        QStringLiteral("1 user file replaced, 1 message kept on the mail server; the list of answers to "
                       "decide comes again at the next Get Mail (1 answer)"));
    EXPECT_TRUE(
        listing().endsWith(QStringLiteral("The answers not decided stay on the mail server: the list of "
                                          "answers to decide comes again at the next Get Mail.")))
        << listing().toStdString();

    collect({}, {1}); // Keep the file held
    EXPECT_EQ(list_.statusLine,
              QStringLiteral("no user files replaced so far; the list of answers to decide holds 1 answer"));
    EXPECT_EQ(platform::ui::shownStatusLine(&main), QStringLiteral("no user files replaced"));
    EXPECT_FALSE(listing().contains(QStringLiteral("comes again"))) << listing().toStdString();
    EXPECT_EQ(keptVersion(second)->setAside, kNotChosen);
    platform::ui::setMenuHost(nullptr);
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

// Ann's correction saved by another program than her first answer, or in another time zone with
// its clock moved: LibreOffice writes its local time marked as UTC, so in New York its save time
// lies five hours before the true one, and in Tokyo, collected ten hours later, nine hours after.
// Two writers' save times never overrule the mails' Dates: in either delivery order the correction
// is the file kept, and the first answer, deleted from the server, is kept beside the user file.
TEST_F(WhichAnswer, SaveTimesOfTwoWritersNeverOverruleTheMailDates) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime tokyoSent = now.addSecs(-10 * 3600);
    const struct {
        const char* name;
        std::function<QByteArray()> first;
        std::function<QByteArray()> correction;
        QDateTime sent; // when the first answer was mailed; the correction 20 s later
    } cases[] = {
        {"New York: the first by openpyxl, the correction by LibreOffice",
         [&] { return answer(150, savedText(now.addSecs(-40))); },
         [&] { return libreOfficeAnswer(175, QStringLiteral("America/New_York")); }, now.addSecs(-35)},
        {"Tokyo, collected 10 h later: the first by LibreOffice, the correction by openpyxl",
         [&] { return libreOfficeAnswer(150, QStringLiteral("Asia/Tokyo"), QStringLiteral("-10h")); },
         [&] { return answer(175, savedText(tokyoSent.addSecs(16))); }, tokyoSent.addSecs(5)},
    };
    for (const auto& c : cases) {
        const QByteArray first = c.first();
        const QByteArray correction = c.correction();
        for (const bool correctionFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (correctionFirst ? ", correction delivered first" : ""));
            cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
            Pop3Server server;
            ASSERT_TRUE(server.started());
            useServer(server);
            const QByteArray firstMail = mail({{"Summary.xlsx", first}}, dateField(c.sent));
            const QByteArray correctionMail =
                mail({{"Summary.xlsx", correction}}, dateField(c.sent.addSecs(20)));
            for (const QByteArray& message :
                 correctionFirst ? QList{correctionMail, firstMail} : QList{firstMail, correctionMail}) {
                ASSERT_TRUE(server.deliver(message));
                collect();
            }
            EXPECT_EQ(readFile(path_), correction) << ui().messageTexts().join(u'|').toStdString();
            EXPECT_TRUE(server.mailbox().isEmpty());
            EXPECT_TRUE(keptVersion(first).has_value()) << "the first answer is kept";
            EXPECT_TRUE(keptVersion(correction).has_value());
            if (correctionFirst) {
                EXPECT_TRUE(listing().contains(QStringLiteral("it is mailed at"))) << listing().toStdString();
            }
        }
    }
}

// Ann's answer and her correction, both saved by LibreOffice -- the first in Tokyo on a clock ten
// hours behind, the correction in New York -- and mailed without Dates: LibreOffice writes its local
// time marked as UTC, so the correction's save time reads hours before the first's. A save time
// counts only where it agrees with a mail Date that counts: in either delivery order the answer
// taken first stays in place, the other is offered in the list of answers to decide and kept, and
// its mail stays on the server.
TEST_F(WhichAnswer, OneWritersSaveTimesInTwoTimeZonesOrderNothingWithoutTheirMailDates) {
    const QByteArray first = libreOfficeAnswer(150, QStringLiteral("Asia/Tokyo"), QStringLiteral("-10h"));
    const QByteArray correction = libreOfficeAnswer(175, QStringLiteral("America/New_York"));
    for (const bool correctionFirst : {false, true}) {
        SCOPED_TRACE(correctionFirst ? "the correction delivered first" : "the first answer delivered first");
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        Pop3Server server;
        ASSERT_TRUE(server.started());
        useServer(server);
        const QByteArray taken = correctionFirst ? correction : first;
        const QByteArray other = correctionFirst ? first : correction;
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", taken}}, "")));
        collect();
        ASSERT_EQ(readFile(path_), taken) << "any answer is newer than the file as cut";
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", other}}, "")));
        collect();
        EXPECT_EQ(readFile(path_), taken) << ui().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(server.mailbox().size(), 1);
        EXPECT_EQ(list_.windows, 1);
        EXPECT_FALSE(listing().contains(QStringLiteral("not newer"))) << listing().toStdString();
        EXPECT_TRUE(keptVersion(other).has_value());
    }
}

// A clock ahead of the server's: the Date of the answer from that machine lies after it reached the
// program, and stays no evidence when, later, that time has passed. The pair offered in the list is
// kept; a later collection offers it again and leaves both as they are, whichever of them came first.
TEST_F(WhichAnswer, AVerdictMadeOnceStaysAtLaterCollections) {
    const QByteArray first = answer(150, {});
    const QByteArray correction = answer(175, {});
    for (const bool aheadHeld : {true, false}) {
        SCOPED_TRACE(aheadHeld ? "the answer taken has the date ahead" : "the answer asked about has it");
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        Pop3Server server;
        ASSERT_TRUE(server.started());
        useServer(server);
        // The collections judge arrivals by a clock that moves only when the test moves it.
        testsupport::TestClock clock;
        const QDateTime now = clock.now();
        const QDateTime ahead = now.addSecs(8);
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", aheadHeld ? first : correction}},
                                        dateField(aheadHeld ? ahead : now.addSecs(-5)))));
        collect();
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", aheadHeld ? correction : first}},
                                        dateField(aheadHeld ? now.addSecs(-5) : ahead))));
        collect();
        const QByteArray held = readFile(path_);
        ASSERT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
        ASSERT_EQ(list_.rows.size(), 3);
        EXPECT_TRUE(list_.rows[aheadHeld ? 1 : 2].contains(QStringLiteral("(in the future)")))
            << "the date ahead is flagged: " << list_.rows.join(u'\n').toStdString();
        EXPECT_FALSE(list_.rows[aheadHeld ? 2 : 1].contains(QStringLiteral("(in the future)")));
        ASSERT_EQ(server.mailbox().size(), 1);

        clock.advance(10); // the Date ahead has passed
        collect();
        EXPECT_EQ(list_.windows, 1) << "still undecided: offered again";
        EXPECT_EQ(readFile(path_), held);
        EXPECT_EQ(server.mailbox().size(), 1) << listing().toStdString();
        EXPECT_FALSE(listing().contains(QStringLiteral("not newer"))) << listing().toStdString();
    }
}

// The receiving server's Received field tells when a message arrived, however late it is listed:
// the first answer from a laptop an hour ahead, collected an hour after it arrived, has a Date after
// that and is no evidence against the correction mailed since from a right clock.
TEST_F(WhichAnswer, ADateAfterTheReceivingServerTookTheMessageIsNoEvidence) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto received = [](const QDateTime& time) {
        return "Received: from laptop by mx.example.org; " + dateField(time) + "\r\n";
    };
    const QByteArray first = answer(150, {});
    const QByteArray correction = answer(175, {});
    ASSERT_TRUE(
        server_.deliver(mail({{"Summary.xlsx", first}}, dateField(now), received(now.addSecs(-3600)))));
    collect();
    ASSERT_EQ(readFile(path_), first);
    ASSERT_TRUE(server_.deliver(
        mail({{"Summary.xlsx", correction}}, dateField(now.addSecs(-1800)), received(now.addSecs(-1790)))));
    collect();
    EXPECT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
    EXPECT_EQ(server_.mailbox().size(), 1) << "the correction is not deleted";
    EXPECT_TRUE(keptVersion(correction).has_value());
}

// A file held that the program neither cut nor took -- its bases lost (a copied folder drops
// hidden folders), or edited in place and saved with the workbook layer, which writes no save time
// -- is no file as cut: an answer without a save time is offered in the list, and Enter keeps both.
TEST_F(WhichAnswer, AFileHeldThatNoBaseKnowsIsOfUnknownOrder) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"bases gone",
         [&] {
             ASSERT_TRUE(QDir(QFileInfo(path_).path() + QStringLiteral("/.lumivane")).removeRecursively());
         }},
        {"edited in place",
         [&] {
             std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::open(path_);
             book->sheet(0).setEntry({2, 2}, QStringLiteral("160"));
             book->save();
             book->close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        const QByteArray reply = answer(175, {});
        c.change();
        const QByteArray held = readFile(path_);
        Pop3Server server;
        ASSERT_TRUE(server.started());
        useServer(server);
        ASSERT_TRUE(
            server.deliver(mail({{"Summary.xlsx", reply}}, dateField(QDateTime::currentDateTimeUtc()))));
        collect();
        EXPECT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(readFile(path_), held);
        EXPECT_EQ(server.mailbox().size(), 1);
        EXPECT_TRUE(keptVersion(reply).has_value());
    }
}

// A path with no recorded cut (cut before cuts were recorded, or its record lost): no answer there
// is taken or set aside unasked. Her first answer is offered in the list and taken there; then her
// correction dated 1980 (before the register row was made, or when the row says nothing of when it
// was made), or another budget's reply of the same name that carries no stamp, mailed after her
// answer: each is offered in the list, kept, its mail on the server, the file held unchanged.
TEST_F(WhichAnswer, OnAPathWithNoRecordedCutEveryAnswerIsOfferedInTheList) {
    const auto unstampedFile = [&](const char* b2) {
        std::unique_ptr<platform::sheet::Workbook> book =
            platform::sheet::Workbook::create(QStringLiteral("Summary"));
        book->sheet(0).setEntry({1, 1}, QStringLiteral("Item"));
        book->sheet(0).setEntry({2, 2}, QString::fromLatin1(b2));
        const QString out =
            testsupport::freshDir(QStringLiteral("unstamped")) + QStringLiteral("/Summary.xlsx");
        book->saveCopyAs(out);
        return readFile(out);
    };
    const auto uncut = [&] {
        execute("DELETE FROM UserFileCuts");
        QDir(QFileInfo(path_).path() + QStringLiteral("/.lumivane")).removeRecursively();
        QFile::remove(path_);
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(unstampedFile("100"));
        file.close();
        execute("UPDATE UserFileTablesData SET Table_Create_Date = ?",
                {QDateTime(QDate(2025, 3, 1), QTime(9, 0))});
    };

    const struct {
        const char* name;
        bool registered; // the register row says when it was made
        std::function<QByteArray()> reply;
        QByteArray date;
    } cases[] = {
        {"her correction dated 1980", true, [&] { return answerFrom(path_, 175, {}); },
         "Tue, 01 Jan 1980 10:00:00 +0000"},
        {"her correction dated 1980, the register row undated", false,
         [&] { return answerFrom(path_, 175, {}); }, "Tue, 01 Jan 1980 10:00:00 +0000"},
        {"another budget's reply, mailed after hers", true, [&] { return unstampedFile("999"); },
         dateField(QDateTime::currentDateTimeUtc())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pop3Server server;
        ASSERT_TRUE(server.started());
        useServer(server);
        uncut();
        if (!c.registered)
            execute("UPDATE UserFileTablesData SET Table_Create_Date = NULL");
        const QByteArray first = answerFrom(path_, 150, {});
        const QByteArray reply = c.reply();
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
        collect({}, {2});
        ASSERT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
        ASSERT_EQ(readFile(path_), first);
        ASSERT_TRUE(server.deliver(mail({{"Summary.xlsx", reply}}, c.date)));
        collect();
        EXPECT_EQ(readFile(path_), first);
        EXPECT_EQ(server.mailbox().size(), 1) << "not deleted";
        EXPECT_EQ(list_.windows, 1);
        EXPECT_TRUE(
            list_.rows.join(u'\n').contains(QStringLiteral("answers a user file whose cut is not recorded")))
            << list_.rows.join(u'\n').toStdString();
        EXPECT_FALSE(listing().contains(QStringLiteral("not newer"))) << listing().toStdString();
        EXPECT_TRUE(keptVersion(reply).has_value());
    }
}

// Every answer that leaves the server is kept beside its user file with its mail's facts, whether
// taken or set aside, and is read back only with the bytes it was kept with.
TEST_F(WhichAnswer, EveryAnswerThatLeavesTheServerIsKeptBesideTheUserFile) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), correction);
    ASSERT_TRUE(server_.mailbox().isEmpty());

    const std::optional<workbooks::VersionFacts> taken = keptVersion(correction);
    const std::optional<workbooks::VersionFacts> setAside = keptVersion(first);
    ASSERT_TRUE(taken && setAside);
    EXPECT_TRUE(taken->setAside.isEmpty());
    EXPECT_TRUE(
        setAside->setAside.startsWith(QStringLiteral("not newer than the file held: mailed at 2025-03-02")))
        << setAside->setAside.toStdString();
    EXPECT_EQ(setAside->sender, QStringLiteral("ann@example.org"));
    EXPECT_EQ(setAside->subject, QStringLiteral("RE: Budget"));
    EXPECT_EQ(setAside->mailedAt, QDateTime(QDate(2025, 3, 2), QTime(10, 5), Qt::UTC));
    EXPECT_TRUE(setAside->arrivedAt.isValid());
    EXPECT_EQ(setAside->savedAt, QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(QFileInfo(workbooks::AnswerVersionsFolder(path_)).permissions() & 0x0FF, 0)
        << "readable by its owner only";

    // A kept file changed by anyone else is no version of the program's.
    const QString keptFile = workbooks::AnswerVersionsFolder(path_) + u'/' +
                             QString::fromLatin1(setAside->digest.toHex()) + QStringLiteral(".xlsx");
    QFile file(keptFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write("x");
    file.close();
    EXPECT_FALSE(workbooks::AnswerVersions::read(path_, keys()).bytes(path_, setAside->digest).has_value());
}

// The versions window lists what was kept of Ann's answers -- her correction in place, her first
// answer set aside as not newer, with the cell where it differs -- and puts the one chosen back after
// its question: an older version goes in place and the file it replaced stays kept; the version in
// place, or one whose kept file was changed, is refused with a message, as is any during a run;
// Cancel changes nothing.
TEST_F(WhichAnswer, TheVersionsWindowPutsTheChosenVersionBack) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const struct {
        const char* name;
        bool chooseFirst; // else the correction, the file in place
        bool damage;      // the kept file of the version chosen changed since it was kept
        bool duringRun;   // a run is under way: refused before the question
        Answer answer;    // to the question
        const char* told; // in the message after the question (or instead of it); "" for none
    } cases[] = {
        {"an older version set aside", true, false, false, Answer::Ok, "is in place of the user file now"},
        {"the version in place", false, false, false, Answer::Ok, "is the file in place already"},
        {"a version whose kept file was changed", true, true, false, Answer::Ok,
         "cannot be put back: its kept file is missing or was changed"},
        {"Cancel", true, false, false, Answer::Cancel, ""},
        {"during a run", true, false, true, Answer::Ok, "Wait until the running operation has finished"},
    };
    const QString folder = workbooks::AnswerVersionsFolder(path_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cutAsTheProgramDoes(QStringLiteral("20250301T090000Z-00c0ffee"));
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")));
        collect();
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
        collect();
        ASSERT_EQ(readFile(path_), correction);
        const QByteArray chosen = workbooks::BytesDigest(c.chooseFirst ? first : correction);
        if (c.damage) {
            QFile kept(folder + u'/' + QString::fromLatin1(chosen.toHex()) + QStringLiteral(".xlsx"));
            ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
            kept.seek(100);
            kept.write("x");
        }
        const QByteArray index = readFile(folder + QStringLiteral("/index.json"));

        platform::db::Connection cnn = openMaster();
        mail::frmVersions window({path_}, workbooks::BaseKeysOf(cnn));
        ASSERT_EQ(window.versions().size(), 2u);
        const auto rowOf = [&](const QByteArray& bytes) {
            for (std::size_t row = 0; row < window.versions().size(); ++row)
                if (window.versions()[row].facts.digest == workbooks::BytesDigest(bytes))
                    return int(row);
            return -1;
        };
        const int firstRow = rowOf(first);
        const int inPlaceRow = rowOf(correction);
        ASSERT_TRUE(firstRow >= 0 && inPlaceRow >= 0);
        platform::ui::DataGrid& grid = *window.dtVersions();
        EXPECT_EQ(grid.cellText(inPlaceRow, mail::frmVersions::kState), QStringLiteral("in place"));
        EXPECT_EQ(grid.cellText(firstRow, mail::frmVersions::kSender), QStringLiteral("ann@example.org"));
        EXPECT_EQ(grid.cellText(firstRow, mail::frmVersions::kSubject), QStringLiteral("RE: Budget"));
        if (!c.damage) {
            EXPECT_TRUE(grid.cellText(firstRow, mail::frmVersions::kState)
                            .startsWith(QStringLiteral("set aside: not newer than the file held: mailed at")))
                << grid.cellText(firstRow, mail::frmVersions::kState).toStdString();
            EXPECT_TRUE(
                grid.cellText(firstRow, mail::frmVersions::kDiffers).endsWith(QStringLiteral("!B2")) &&
                !grid.cellText(firstRow, mail::frmVersions::kDiffers).contains(u','))
                << grid.cellText(firstRow, mail::frmVersions::kDiffers).toStdString();
        }

        grid.setCurrentCell(c.chooseFirst ? firstRow : inPlaceRow, 0);
        ui().clear();
        if (!c.duringRun)
            ui().answerMessages({c.answer});
        if (*c.told)
            ui().answerMessages({Answer::Ok});
        {
            std::optional<core::RunGuard::Token> run;
            if (c.duringRun)
                run.emplace(QStringLiteral("Get Mail"));
            window.cmdPutBack()->click();
        }
        const QStringList told = ui().messageTexts();
        ASSERT_EQ(told.size(), (c.duringRun ? 0 : 1) + (*c.told ? 1 : 0)) << told.join(u'|').toStdString();
        if (!c.duringRun) {
            EXPECT_TRUE(
                told.front().startsWith(QStringLiteral("Put the version of 'Summary.xlsx' mailed at ")))
                << told.front().toStdString();
            EXPECT_EQ(ui().asked().front().defaultAnswer, Answer::Cancel);
        }
        if (*c.told) {
            EXPECT_TRUE(told.back().contains(QString::fromLatin1(c.told))) << told.back().toStdString();
        }
        const bool putBack = c.chooseFirst && !c.damage && !c.duringRun && c.answer == Answer::Ok;
        EXPECT_EQ(readFile(path_), putBack ? first : correction);
        if (putBack) {
            const std::optional<workbooks::VersionFacts> replaced = keptVersion(correction);
            ASSERT_TRUE(replaced.has_value()) << "the file replaced is kept";
            EXPECT_TRUE(replaced->setAside.startsWith(QStringLiteral("replaced by the version mailed at ")))
                << replaced->setAside.toStdString();
            EXPECT_EQ(grid.cellText(rowOf(first), mail::frmVersions::kState), QStringLiteral("in place"));
        } else {
            EXPECT_EQ(readFile(folder + QStringLiteral("/index.json")), index) << "nothing kept is changed";
        }
    }
}

// The bound of the versions kept (32, or 64 MB) never strands an answer. Forty answers of Ann's in
// one collection, each mailed a minute after the one before, then ten more: each newer one goes in
// place whatever the count, and every mail leaves the server. An older answer that comes while the
// versions kept are past the bound, with none held elsewhere (none merged, the file as cut not among
// them), is not set aside unasked: its mail stays, and it is offered in the list of answers to
// decide with that reason, again at the next collection; Keep the file held sets it aside, kept.
TEST_F(WhichAnswer, TheBoundOfVersionsKeptNeverStrandsAnAnswer) {
    const auto answerOf = [&](int b2) {
        std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::open(path_);
        book->sheet(0).setEntry({2, 2}, QString::number(b2));
        const QString out = testsupport::freshDir(QStringLiteral("bound")) + QStringLiteral("/Summary.xlsx");
        book->saveCopyAs(out);
        book->close();
        return readFile(out);
    };
    const auto sentAt = [](int minute) {
        return QDateTime(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC).addSecs(60 * minute);
    };
    QList<QByteArray> answers;
    for (const int count : {40, 10}) {
        for (int i = 0; i < count; ++i) {
            answers << answerOf(200 + int(answers.size()));
            ASSERT_TRUE(server_.deliver(
                mail({{"Summary.xlsx", answers.back()}}, dateField(sentAt(int(answers.size()))))));
        }
        collect();
        EXPECT_EQ(readFile(path_), answers.back()) << "the newest in place";
        EXPECT_TRUE(server_.mailbox().isEmpty()) << listing().toStdString();
        EXPECT_EQ(list_.windows, 0);
    }
    for (const QByteArray& reply : answers)
        EXPECT_TRUE(keptVersion(reply).has_value()) << "every answer is kept";

    const QByteArray late = answerOf(999);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", late}}, dateField(sentAt(0)))));
    for (int collection = 0; collection < 2; ++collection) {
        collect();
        EXPECT_EQ(readFile(path_), answers.back());
        EXPECT_EQ(server_.mailbox().size(), 1) << "not deleted unkept";
        ASSERT_EQ(list_.windows, 1) << ui().messageTexts().join(u'|').toStdString();
        ASSERT_EQ(list_.rows.size(), 3) << list_.rows.join(u'\n').toStdString();
        EXPECT_TRUE(list_.rows[2].contains(
            QStringLiteral("Summary.xlsx is not newer than the user file held: it is mailed at ")))
            << list_.rows[2].toStdString();
        EXPECT_TRUE(list_.rows[2].contains(QStringLiteral(
            "it is not kept beside Summary.xlsx yet: the versions kept of it have reached their bound (32 "
            "versions or 64 MB), and none of them is held elsewhere (merged, or the file as cut)")))
            << list_.rows[2].toStdString();
        EXPECT_FALSE(keptVersion(late).has_value());
    }
    collect({}, {1}); // Keep the file held
    EXPECT_EQ(readFile(path_), answers.back());
    EXPECT_TRUE(server_.mailbox().isEmpty());
    ASSERT_TRUE(keptVersion(late).has_value());
    EXPECT_EQ(keptVersion(late)->setAside, kNotChosen);
}

// Ann's answers typed into the cut file and saved by the workbook layer, which writes no save time:
// with undated mails, no evidence orders them.
QList<QByteArray> unorderedAnswers(const QString& path, int count) {
    QList<QByteArray> answers;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::open(path);
        book->sheet(0).setEntry({2, 2}, QString::number(300 + i));
        const QString out = testsupport::freshDir(QStringLiteral("open")) + QStringLiteral("/Summary.xlsx");
        book->saveCopyAs(out);
        book->close();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        answers << file.readAll();
    }
    return answers;
}

// Twenty answers no evidence orders reach one collection: the first replaces the file as cut, the
// other nineteen are offered in one list once every message was read -- never one box each -- and
// Enter there keeps them all on the server. The next collection offers them again; a version chosen
// there replaces the file held, the others are set aside, and every mail leaves the server.
TEST_F(WhichAnswer, ManyUnorderedAnswersAreOfferedInOneListPerCollection) {
    constexpr int kAnswers = 20;
    const QList<QByteArray> answers = unorderedAnswers(path_, kAnswers);
    for (const QByteArray& reply : answers)
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", reply}}, "")));
    screenshot_ = QStringLiteral("get-mail-answers-to-decide");
    collect();
    const QByteArray first = readFile(path_);
    ASSERT_TRUE(answers.contains(first));
    EXPECT_EQ(list_.windows, 1);
    EXPECT_FALSE(list_.insideTransaction);
    EXPECT_EQ(list_.rows.size(), 2 + kAnswers - 1) << list_.rows.join(u'\n').toStdString();
    EXPECT_EQ(ui().messageTexts().size(), 2) << "the download question and the report, no box per answer: "
                                             << ui().messageTexts().join(u'|').toStdString();
    EXPECT_EQ(server_.mailbox().size(), kAnswers - 1);

    collect();
    EXPECT_EQ(list_.windows, 1);
    EXPECT_EQ(list_.rows.size(), 2 + kAnswers - 1) << "every undecided answer offered again, once";
    EXPECT_EQ(readFile(path_), first);
    EXPECT_EQ(server_.mailbox().size(), kAnswers - 1);

    collect({}, {2 + 4}); // the fifth answer of the list
    const QByteArray chosen = readFile(path_);
    EXPECT_NE(chosen, first);
    EXPECT_TRUE(answers.contains(chosen));
    EXPECT_TRUE(server_.mailbox().isEmpty());
    for (const QByteArray& reply : answers) {
        const std::optional<workbooks::VersionFacts> kept = keptVersion(reply);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->setAside, reply == chosen || reply == first ? QString() : kNotChosen);
    }
    ASSERT_TRUE(keptVersion(first).has_value()) << "the file replaced is kept";
}

// The list is answered, then the session fails before the server deleted the mails (the connection
// drops after the first deletion): the next collection does what was chosen without asking again.
TEST_F(WhichAnswer, AChoiceMadeInTheListHoldsAfterTheSessionFailed) {
    const QList<QByteArray> answers = unorderedAnswers(path_, 3);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", answers[0]}}, "")));
    collect();
    ASSERT_EQ(readFile(path_), answers[0]);

    testsupport::Pop3Proxy dropping(server_.port(), testsupport::Pop3Proxy::Mode::DropAfterDele);
    ASSERT_TRUE(dropping.started());
    execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {dropping.address()});
    for (const QByteArray& reply : answers.mid(1))
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", reply}}, "")));
    collect({}, {2 + 1}); // the second answer of the list
    ASSERT_EQ(list_.windows, 1);
    const QByteArray chosen = readFile(path_);
    ASSERT_TRUE(chosen == answers[1] || chosen == answers[2]);
    ASSERT_EQ(server_.mailbox().size(), 2) << "the session failed: the server deleted nothing";

    execute("UPDATE Admin SET Pop3_Server = ? WHERE RecType = 'Robot'", {server_.address()});
    collect();
    EXPECT_EQ(list_.windows, 0) << "decided before";
    EXPECT_EQ(readFile(path_), chosen);
    EXPECT_TRUE(server_.mailbox().isEmpty());
}

// An answer of an earlier cut, or one that carries no mark of its cut, is measured first: the same
// bytes as a version taken before go as not newer, unasked. Else it waits in the list of answers to
// decide -- no box of its own, the same at every collection until decided -- and is taken when
// chosen there. An earlier cut whose rows the latest cut no longer has is not offered.
TEST_F(WhichAnswer, AnswersOfAnEarlierCutOrOfNoCutAreMeasuredFirstThenOfferedInTheList) {
    const QByteArray taken = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray later = answer(175, {});
    const QByteArray unmarked = answer(160, {}, QStringLiteral("none"));
    const QByteArray another = answer(180, {});
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", taken}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), taken);
    // Cut again as the program cuts: the versions of the first cut stay, the one taken with them.
    cutAsTheProgramDoes(QStringLiteral("20250305T090000Z-00c0ffef"), 2, true);
    const QByteArray recut = readFile(path_);

    // Sent again after the cut: older than nothing it could replace, it goes without a question.
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", taken}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    EXPECT_EQ(list_.windows, 0);
    EXPECT_TRUE(ui().messageTexts().filter(QStringLiteral("earlier cut")).isEmpty())
        << ui().messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(server_.mailbox().isEmpty());
    EXPECT_EQ(readFile(path_), recut);

    const struct {
        const char* name;
        QByteArray reply;
        const char* why;
    } cases[] = {
        {"an earlier cut's", later, "Summary.xlsx answers an earlier cut of "},
        {"no cut's", unmarked,
         "Summary.xlsx carries no mark of the cut it answers: it is taken only when chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray held = readFile(path_);
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", c.reply}}, "")));
        for (int collection = 0; collection < 2; ++collection) {
            collect();
            ASSERT_EQ(list_.windows, 1);
            ASSERT_EQ(list_.rows.size(), 3) << list_.rows.join(u'\n').toStdString();
            EXPECT_TRUE(list_.rows[2].contains(QString::fromLatin1(c.why))) << list_.rows[2].toStdString();
            EXPECT_EQ(ui().messageTexts().size(), 2) << ui().messageTexts().join(u'|').toStdString();
            EXPECT_EQ(server_.mailbox().size(), 1);
            EXPECT_EQ(readFile(path_), held);
        }
        collect({}, {2});
        EXPECT_EQ(readFile(path_), c.reply);
        EXPECT_TRUE(server_.mailbox().isEmpty());
        cutAsTheProgramDoes(QStringLiteral("20250305T090000Z-00c0ffef"));
    }

    // Cut again with a row more: the earlier cut's answer is not offered.
    cutAsTheProgramDoes(QStringLiteral("20250306T090000Z-00c0fff0"), 3);
    const QByteArray grown = readFile(path_);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", another}}, "")));
    collect();
    EXPECT_EQ(list_.windows, 0);
    EXPECT_EQ(readFile(path_), grown);
    EXPECT_EQ(server_.mailbox().size(), 1);
    EXPECT_TRUE(listing().contains(QStringLiteral("whose rows and columns are not those of the latest cut")))
        << listing().toStdString();
}

// Forwards of Ann's answers from her manager's address: a copy of the version taken from Ann leaves
// the server, whoever sent it; a file that is no kept version stays, its text naming Ann and what to
// do.
TEST_F(WhichAnswer, AForwardOfAKeptVersionLeavesTheServerAndAnotherNamesTheUser) {
    const QByteArray taken = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray edited = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", taken}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), taken);
    const auto forward = [&](const QByteArray& bytes) {
        return mail({{"Summary.xlsx", bytes}}, "Mon, 03 Mar 2025 11:00:00 +0000")
            .replace("From: Ann <ann@example.org>", "From: Manager <boss@example.org>");
    };
    ASSERT_TRUE(server_.deliver(forward(taken)));
    ASSERT_TRUE(server_.deliver(forward(edited)));
    collect();
    EXPECT_EQ(readFile(path_), taken);
    const QList<QByteArray> left = server_.mailbox();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.front().contains(edited.toBase64().left(60)));
    EXPECT_TRUE(
        listing().contains(QStringLiteral("boss@example.org: Summary.xlsx was not sent from the address "
                                          "of the user it is assigned to, Ann: ask Ann to send it "
                                          "herself")))
        << listing().toStdString();
    EXPECT_TRUE(listing().contains(QStringLiteral("boss@example.org: Summary.xlsx is not newer than the user "
                                                  "file held: it is the same as a version kept already")))
        << listing().toStdString();
}

// Ann's answer collected while another budget, or none, is the context stays on the server with a
// text that names her budget and says to collect with it in context; collected so, it is taken.
TEST_F(WhichAnswer, AnAnswerOfAnotherBudgetSaysWhichBudgetToCollectWith) {
    const QByteArray reply = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray asCut = readFile(path_);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", reply}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    core::gOptions->BudgetNameContext.clear();
    collect();
    EXPECT_EQ(readFile(path_), asCut);
    EXPECT_TRUE(listing().contains(QStringLiteral("Summary.xlsx answers a user file of the budget Sales, and "
                                                  "no budget is in context: collect the mail with Sales as "
                                                  "the budget context")))
        << listing().toStdString();
    core::gOptions->BudgetNameContext = QStringLiteral("Costs");
    collect();
    EXPECT_EQ(readFile(path_), asCut);
    EXPECT_EQ(server_.mailbox().size(), 1);
    EXPECT_TRUE(
        listing().contains(QStringLiteral("Summary.xlsx answers a user file of the budget Sales, not of "
                                          "the budget Costs in context: collect the mail with Sales as "
                                          "the budget context")))
        << listing().toStdString();

    core::gOptions->BudgetNameContext = QStringLiteral("Sales");
    collect();
    EXPECT_EQ(readFile(path_), reply);
    EXPECT_TRUE(server_.mailbox().isEmpty());
}

// An answer to a sheet unticked since its cut stays on the server, saying so, and replaces nothing;
// once the sheet is ticked again it is taken.
TEST_F(WhichAnswer, AnAnswerToASheetNotPickedWaitsUntilItIsTicked) {
    const QByteArray reply = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray asCut = readFile(path_);
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", reply}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    execute("UPDATE Worksheets SET Select_By_User = 0");
    collect();
    EXPECT_EQ(readFile(path_), asCut);
    EXPECT_EQ(server_.mailbox().size(), 1);
    EXPECT_TRUE(listing().contains(QStringLiteral(
        "Summary.xlsx is not picked for a user file: tick it in Build Budget and collect again")))
        << listing().toStdString();

    execute("UPDATE Worksheets SET Select_By_User = 1");
    collect();
    EXPECT_EQ(readFile(path_), reply);
    EXPECT_TRUE(server_.mailbox().isEmpty());
}

} // namespace

// Taking an answer costs the disk, once each and before the commit that records its message (the
// database's journal and the database): the user file and its folder, the index of the versions and
// their folder; eight syncs with the commit. The version taken holds the bytes of the user file,
// which lasts: neither its bytes nor the folders the first answer makes are synced while the user
// file holds them. Before a correction replaces it (its bytes then kept only as a version) they
// are, three syncs more. The cut's base is not written again. A correction taken over an answer
// taken before costs the same otherwise (the file it replaces is known as taken, so it is not kept
// again), and a copy of the file in place costs no file at all.
TEST_F(WhichAnswer, ATakenAnswerIsSyncedOnceEachBeforeTheRecordOfItsMessage) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const QString database = QFileInfo(core::gCnn->LumiCnnPath()).canonicalFilePath();
    const QString versions = workbooks::AnswerVersionsFolder(path_);
    const struct {
        const char* name;
        QByteArray reply;
        QByteArray date;
        bool taken;
        bool replacesKeptVersion; // the file replaced is then kept only as a version
    } cases[] = {
        {"an answer to the file as cut", first, "Sun, 02 Mar 2025 10:05:00 +0000", true, false},
        {"a correction of the answer taken", correction, "Mon, 03 Mar 2025 10:05:00 +0000", true, true},
        {"the correction again", correction, "Mon, 03 Mar 2025 10:05:00 +0000", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", c.reply}}, c.date)));
        testsupport::SyncLog log;
        collect();
        ASSERT_EQ(readFile(path_), c.reply);
        EXPECT_TRUE(server_.mailbox().isEmpty());
        const QStringList paths = log.paths();
        const std::string synced = paths.join(u'\n').toStdString();
        EXPECT_EQ(log.countOf(workbooks::UserFileBasePath(path_)), 0) << synced;
        const QString versionOf = versions + u'/' +
                                  QString::fromLatin1(workbooks::BytesDigest(c.reply).toHex()) +
                                  QStringLiteral(".xlsx");
        EXPECT_EQ(log.countOf(versionOf), 0) << synced;
        const QString files[] = {versions + QStringLiteral("/index.json"), versions, path_,
                                 QFileInfo(path_).path()};
        qsizetype firstFile = paths.size();
        qsizetype lastFile = -1;
        for (const QString& file : files) {
            EXPECT_EQ(log.countOf(file), c.taken ? 1 : 0) << file.toStdString() << "\n" << synced;
            if (log.firstOf(file) >= 0) {
                firstFile = std::min(firstFile, log.firstOf(file));
                lastFile = std::max(lastFile, log.firstOf(file));
            }
        }
        // The version of the file replaced, and the folders above the versions.
        const QString lasting[] = {versions + u'/' +
                                       QString::fromLatin1(workbooks::BytesDigest(first).toHex()) +
                                       QStringLiteral(".xlsx"),
                                   QFileInfo(versions).path(), QFileInfo(QFileInfo(versions).path()).path()};
        for (const QString& file : lasting) {
            EXPECT_EQ(log.countOf(file), c.replacesKeptVersion ? 1 : 0) << file.toStdString() << "\n"
                                                                        << synced;
            if (log.firstOf(file) >= 0)
                firstFile = std::min(firstFile, log.firstOf(file));
        }
        if (!c.taken)
            continue;
        // The commit that records the message ends with the database's own sync, after every file.
        const qsizetype committed = paths.indexOf(database, lastFile + 1);
        ASSERT_GE(committed, 0) << synced;
        EXPECT_LE(committed - firstFile + 1, c.replacesKeptVersion ? 11 : 8) << synced;
        if (!c.replacesKeptVersion)
            continue;
        for (const QString& file : lasting)
            EXPECT_LT(log.firstOf(file), log.firstOf(path_)) << file.toStdString() << "\n" << synced;
    }
}

// Get Mail killed (SIGKILL, in a process of its own) between putting Ann's answer in place of her user
// file and writing the index of the versions kept beside it. At the next collection the index and
// the user file agree: the answer in place is noted taken, which the report says, and its mail goes.
// A correction that replaces it later leaves it taken -- never an answer not decided, which a cut
// would ask about.
TEST_F(WhichAnswer, AKillBetweenTheUserFileAndTheIndexLeavesThemAgreeingAtTheNextStart) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    const QString index = workbooks::AnswerVersionsFolder(path_) + QStringLiteral("/index.json");
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    const testsupport::ProgramResult killed =
        testsupport::runProgram(QStringLiteral(MAIL_GET_MAIL_KILLED), {Pop3Server::kPassword, path_});
    ASSERT_TRUE(killed.finished && killed.out.startsWith(QStringLiteral("running")) && killed.exitCode == -1)
        << "killed: " << killed.out.toStdString() << killed.err.toStdString();
    ASSERT_EQ(readFile(path_), first) << "killed after the user file was written";
    ASSERT_FALSE(readFile(index).contains(workbooks::BytesDigest(first).toHex())) << "and before the index";
    ASSERT_EQ(server_.mailbox().size(), 1);

    collect();
    EXPECT_EQ(readFile(path_), first);
    EXPECT_TRUE(server_.mailbox().isEmpty()) << listing().toStdString();
    EXPECT_TRUE(ui().messageTexts().join(u'|').contains(QStringLiteral(
        "The index of the versions kept of Summary.xlsx did not list 1 of its version files (the program "
        "stopped before it noted them): they are listed now, the one in place of the user file as taken.")))
        << ui().messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(readFile(index).contains(workbooks::BytesDigest(first).toHex())) << "written down";
    ASSERT_TRUE(keptVersion(first).has_value());
    EXPECT_EQ(keptVersion(first)->sender, QStringLiteral("ann@example.org"))
        << "its mail's facts, from its mail";

    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), correction);
    const std::vector<workbooks::KeptVersion> listed = workbooks::ListKeptVersions(path_, keys());
    const auto firstListed =
        std::find_if(listed.begin(), listed.end(), [&](const workbooks::KeptVersion& kept) {
            return kept.facts.digest == workbooks::BytesDigest(first);
        });
    ASSERT_NE(firstListed, listed.end());
    EXPECT_EQ(firstListed->state, workbooks::KeptVersion::State::Taken);
    EXPECT_EQ(workbooks::UndecidedVersionCount(path_, keys()), 0);
}

// The version of an answer taken is written but not synced while the user file holds its bytes: a
// crash may leave it short. Before a correction replaces the user file it is written again from the
// file in place, so the answer replaced can still be put back.
TEST_F(WhichAnswer, AVersionTakenThatACrashLeftShortIsWrittenAgainBeforeACorrectionReplacesItsFile) {
    const QByteArray first = answer(150, QStringLiteral("2025-03-02T10:00:00Z"));
    const QByteArray correction = answer(175, QStringLiteral("2025-03-03T10:00:00Z"));
    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", first}}, "Sun, 02 Mar 2025 10:05:00 +0000")));
    collect();
    ASSERT_EQ(readFile(path_), first);
    const QString version = workbooks::AnswerVersionsFolder(path_) + u'/' +
                            QString::fromLatin1(workbooks::BytesDigest(first).toHex()) +
                            QStringLiteral(".xlsx");
    ASSERT_TRUE(QFile::resize(version, 0));
    ASSERT_FALSE(workbooks::AnswerVersions::read(path_, keys()).bytes(path_, workbooks::BytesDigest(first)));

    ASSERT_TRUE(server_.deliver(mail({{"Summary.xlsx", correction}}, "Mon, 03 Mar 2025 10:05:00 +0000")));
    collect();
    EXPECT_EQ(readFile(path_), correction);
    EXPECT_TRUE(server_.mailbox().isEmpty());
    const workbooks::AnswerVersions kept = workbooks::AnswerVersions::read(path_, keys());
    EXPECT_EQ(kept.bytes(path_, workbooks::BytesDigest(first)), std::optional<QByteArray>(first));
    EXPECT_EQ(kept.bytes(path_, workbooks::BytesDigest(correction)), std::optional<QByteArray>(correction));
}
