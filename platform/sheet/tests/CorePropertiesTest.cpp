// Core document properties (docProps/core.xml) as the layer reads and writes them: the document
// identifier set on workbooks the layer made and on workbooks of other programs, read back by the
// layer and by openpyxl and kept through openpyxl's and LibreOffice's saves; the time the writer
// saved the workbook, as openpyxl and LibreOffice write it and in the other forms of the format;
// everything else in the part kept as written; no save time in a part the layer makes; and a
// damaged part read as none and replaced by the next identifier set.
#include "platform/sheet/package/CoreProperties.h"

#include "SheetTestSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

const QString kIdentifier = QStringLiteral("cut 20261212T103309 & <Sales>");
const QString kCorePart = QStringLiteral("docProps/core.xml");

// Rewrites a package with other content for one part: sys.argv[1] the package, [2] the part,
// [3] its new content.
const QString kReplacePart = QStringLiteral(
    "import sys, zipfile, shutil\n"
    "src = sys.argv[1] + '.orig'\n"
    "shutil.move(sys.argv[1], src)\n"
    "with zipfile.ZipFile(src) as z, zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n"
    "    for item in z.infolist():\n"
    "        data = z.read(item.filename)\n"
    "        out.writestr(item, sys.argv[3].encode() if item.filename == sys.argv[2] else data)\n");

// What openpyxl reads of the core properties (identifier, title, creator), one line each; with
// a second path, openpyxl saves the workbook there as it loaded it.
QStringList openpyxlReads(const QString& path, const QString& saveAs = {}) {
    const QString script = QStringLiteral("import sys, openpyxl\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                          "p = wb.properties\n"
                                          "print('%r\\n%r\\n%r' % (p.identifier, p.title, p.creator))\n"
                                          "if len(sys.argv) > 2:\n"
                                          "    wb.save(sys.argv[2])\n");
    QStringList args{path};
    if (!saveAs.isEmpty())
        args << saveAs;
    return sheettest::runPython(script, args).split(u'\n', Qt::SkipEmptyParts);
}

// LibreOffice types the cells into the workbook and saves it. It writes its clock's local time
// with the mark of UTC, so it runs in UTC here, where that is the time itself.
void libreOfficeEdits(const QString& path, const QString& cellsJson) {
    sheettest::runPython(
        QStringLiteral("import os, runpy, sys\n"
                       "os.environ['TZ'] = 'UTC'\n"
                       "sys.argv = sys.argv[1:]\n"
                       "runpy.run_path(sys.argv[0], run_name='__main__')\n"),
        {testsupport::fixturePath(QStringLiteral("lo_cells.py")), QStringLiteral("edit"), path, cellsJson});
}

struct Core {
    std::optional<QString> identifier;
    std::optional<QDateTime> saved;
};

Core readCore(const QString& path) {
    std::unique_ptr<Workbook> book = Workbook::open(path, OpenOptions::readOnlyAccess());
    Core core{book->documentIdentifier(), book->lastSavedTime()};
    book->close();
    return core;
}

// The part's text with its identifier elements taken out.
QByteArray withoutIdentifier(QByteArray core) {
    static const QRegularExpression element(
        QStringLiteral(R"(<(\w+:)identifier\b[^>]*?(/>|>[^<]*</\1identifier>))"));
    return QString::fromUtf8(core).remove(element).toUtf8();
}

// Writers write whole seconds: a time saved since `start` is not before its second.
QDateTime wholeSecond(QDateTime time) {
    return time.addMSecs(-time.time().msec());
}

} // namespace

// Workbooks written by the programs users have, the layer's own stamped by openpyxl's and
// LibreOffice's saves: the identifier read as written, and the time of the save that wrote it.
TEST(CoreProperties, TheIdentifierAndSaveTimeAsOpenpyxlAndLibreOfficeWriteThem) {
    const QString folder = testsupport::freshDir(QStringLiteral("core-others"));
    const QDateTime start = wholeSecond(QDateTime::currentDateTimeUtc());
    const QString made = folder + QStringLiteral("/Made.xlsx");
    {
        std::unique_ptr<Workbook> book = Workbook::create(QStringLiteral("Made.xlsx"));
        book->sheet(0).setEntry({1, 1}, QStringLiteral("Item"));
        book->setDocumentIdentifier(kIdentifier);
        book->saveCopyAs(made);
        book->close();
    }
    const QString byOpenpyxl = folder + QStringLiteral("/ByOpenpyxl.xlsx");
    sheettest::runPython(QStringLiteral("import sys, openpyxl\n"
                                        "wb = openpyxl.Workbook()\n"
                                        "wb.active['A1'] = 'Item'\n"
                                        "wb.properties.identifier = sys.argv[2]\n"
                                        "wb.save(sys.argv[1])\n"),
                         {byOpenpyxl, QStringLiteral("Ann's cut 9")});
    const QString savedByOpenpyxl = folder + QStringLiteral("/SavedByOpenpyxl.xlsx");
    EXPECT_EQ(openpyxlReads(made, savedByOpenpyxl).value(0),
              QStringLiteral("'cut 20261212T103309 & <Sales>'"));
    const QString savedByLibreOffice = folder + QStringLiteral("/SavedByLibreOffice.xlsx");
    QFile::copy(made, savedByLibreOffice);
    libreOfficeEdits(savedByLibreOffice, QStringLiteral(R"([[1, "B2", "70"]])"));
    const QDateTime end = QDateTime::currentDateTimeUtc();

    const struct {
        QString path;
        QString identifier;
    } cases[] = {
        {byOpenpyxl, QStringLiteral("Ann's cut 9")},
        {savedByOpenpyxl, kIdentifier},
        {savedByLibreOffice, kIdentifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Core core = readCore(c.path);
        EXPECT_EQ(core.identifier, c.identifier);
        ASSERT_TRUE(core.saved.has_value());
        EXPECT_EQ(core.saved->timeSpec(), Qt::UTC);
        EXPECT_GE(*core.saved, start) << core.saved->toString(Qt::ISODateWithMs).toStdString();
        EXPECT_LE(*core.saved, end) << core.saved->toString(Qt::ISODateWithMs).toStdString();
    }
    std::unique_ptr<Workbook> book = Workbook::open(savedByLibreOffice, OpenOptions::readOnlyAccess());
    EXPECT_EQ(book->sheet(0).value({2, 2}).toText(), QStringLiteral("70")) << "LibreOffice saved the file";
}

// A workbook without core properties given an identifier: a new part holding the identifier
// alone (no time of creation or of saving), linked from the package, with its content type.
TEST(CoreProperties, ANewPartHoldsTheIdentifierAloneLinkedFromThePackage) {
    const QString folder = testsupport::freshDir(QStringLiteral("core-new"));
    std::unique_ptr<Workbook> source =
        Workbook::open(sheettest::fixture(QStringLiteral("basic.xlsx")), OpenOptions::readOnlyAccess());
    const QString created = folder + QStringLiteral("/Created.xlsx");
    const QString copied = folder + QStringLiteral("/Copied.xlsx");
    const QString strict = sheettest::copyOfFixture(QStringLiteral("strict.xlsx"));
    const QMap<QString, QByteArray> strictBefore = sheettest::zipParts(strict);
    const struct {
        QString path;
        std::function<std::unique_ptr<Workbook>()> make;
        bool openpyxlReadsIt; // openpyxl does not read Strict workbooks
    } cases[] = {
        {created, [] { return Workbook::create(QStringLiteral("Created.xlsx")); }, true},
        {copied,
         [&] { return source->copySheetToNewWorkbook(source->sheet(0), QStringLiteral("Copied.xlsx")); },
         true},
        {strict, [&] { return Workbook::open(strict); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        {
            std::unique_ptr<Workbook> book = c.make();
            EXPECT_FALSE(book->documentIdentifier().has_value());
            book->setDocumentIdentifier(kIdentifier);
            EXPECT_EQ(book->documentIdentifier(), kIdentifier);
            EXPECT_FALSE(book->saved());
            book->saveAs(c.path);
            book->close();
        }
        const Core core = readCore(c.path);
        EXPECT_EQ(core.identifier, kIdentifier);
        EXPECT_FALSE(core.saved.has_value());

        const QMap<QString, QByteArray> parts = sheettest::zipParts(c.path);
        const QByteArray part = parts.value(kCorePart);
        EXPECT_TRUE(part.contains("identifier>cut 20261212T103309 &amp; &lt;Sales&gt;</"))
            << part.constData();
        EXPECT_FALSE(part.contains("modified")) << part.constData();
        EXPECT_FALSE(part.contains("created")) << part.constData();
        EXPECT_TRUE(parts.value(QStringLiteral("_rels/.rels"))
                        .contains("Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                                  "metadata/core-properties\" Target=\"docProps/core.xml\""));
        EXPECT_TRUE(
            parts.value(QStringLiteral("[Content_Types].xml"))
                .contains("PartName=\"/docProps/core.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\""));
        if (c.openpyxlReadsIt) {
            EXPECT_EQ(openpyxlReads(c.path).value(0), QStringLiteral("'cut 20261212T103309 & <Sales>'"));
        }
    }
    const QMap<QString, QByteArray> strictAfter = sheettest::zipParts(strict);
    for (auto part = strictBefore.begin(); part != strictBefore.end(); ++part) {
        if (part.key() != u"[Content_Types].xml" && part.key() != u"_rels/.rels") {
            EXPECT_EQ(strictAfter.value(part.key()), part.value()) << part.key().toStdString();
        }
    }
}

// The core properties other programs wrote (namespaces declared at the root or on each element, a
// title, a creator, an identifier of their own, an element of another program) stay as they were
// when the layer sets the identifier, and so does every other part; the save time is not touched.
TEST(CoreProperties, SettingTheIdentifierKeepsEverythingElseAsWritten) {
    const QString rich = sheettest::copyOfFixture(QStringLiteral("basic.xlsx"), QStringLiteral("rich.xlsx"));
    sheettest::runPython(QStringLiteral("import sys, openpyxl\n"
                                        "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                        "wb.properties.title = 'Plan 2027'\n"
                                        "wb.properties.creator = 'Ann'\n"
                                        "wb.properties.identifier = 'their-own'\n"
                                        "wb.save(sys.argv[1])\n"),
                         {rich});
    const QByteArray richCore = sheettest::zipParts(rich).value(kCorePart);
    sheettest::runPython(kReplacePart,
                         {rich, kCorePart,
                          QString::fromUtf8(richCore).replace(
                              QStringLiteral("</cp:coreProperties>"),
                              QStringLiteral("<lv:note xmlns:lv=\"urn:example:notes\">kept &amp; "
                                             "sound</lv:note>\n</cp:coreProperties>"))});
    const struct {
        const char* fixture; // a copy of it, or the file made above
        std::optional<QString> identifier;
    } cases[] = {
        {"basic.xlsx", std::nullopt},
        {"libreoffice.xlsx", std::nullopt},
        {nullptr, QStringLiteral("their-own")},
    };
    for (const auto& c : cases) {
        const QString path = c.fixture ? sheettest::copyOfFixture(QString::fromLatin1(c.fixture)) : rich;
        SCOPED_TRACE(path.toStdString());
        const QMap<QString, QByteArray> before = sheettest::zipParts(path);
        const QStringList openpyxlBefore = openpyxlReads(path);
        std::optional<QDateTime> saved;
        {
            std::unique_ptr<Workbook> book = Workbook::open(path);
            EXPECT_EQ(book->documentIdentifier(), c.identifier);
            saved = book->lastSavedTime();
            EXPECT_TRUE(saved.has_value());
            book->setDocumentIdentifier(kIdentifier);
            book->save();
            book->close();
        }
        const Core core = readCore(path);
        EXPECT_EQ(core.identifier, kIdentifier);
        EXPECT_EQ(core.saved, saved);

        const QMap<QString, QByteArray> after = sheettest::zipParts(path);
        for (auto part = before.begin(); part != before.end(); ++part) {
            if (part.key() != kCorePart) {
                EXPECT_EQ(after.value(part.key()), part.value()) << part.key().toStdString();
            }
        }
        const QByteArray part = after.value(kCorePart);
        EXPECT_EQ(withoutIdentifier(part), withoutIdentifier(before.value(kCorePart))) << part.constData();
        EXPECT_EQ(part.count("<dc:identifier"), 1) << part.constData();
        QStringList expected = openpyxlBefore;
        expected[0] = QStringLiteral("'cut 20261212T103309 & <Sales>'");
        EXPECT_EQ(openpyxlReads(path), expected);
    }
    EXPECT_TRUE(sheettest::zipParts(rich).value(kCorePart).contains(
        "<lv:note xmlns:lv=\"urn:example:notes\">kept &amp; sound</lv:note>"));
}

// A core properties part that cannot be read holds no identifier and no save time; the workbook
// opens, and an identifier set replaces the part with one that other programs read.
TEST(CoreProperties, ADamagedPartReadsAsNoneAndAnIdentifierSetReplacesIt) {
    const char* damaged[] = {
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
        "core-properties\"><dc:identifier xmlns:dc=\"http://purl.org/dc/elements/1.1/\">cut",
        "<Properties><identifier>cut</identifier><modified>2026-12-12T10:33:09Z</modified></Properties>",
        "\x01\x02 not XML",
    };
    for (const char* part : damaged) {
        SCOPED_TRACE(part);
        const QString path = sheettest::copyOfFixture(QStringLiteral("basic.xlsx"));
        sheettest::runPython(kReplacePart, {path, kCorePart, QString::fromLatin1(part)});
        {
            std::unique_ptr<Workbook> book = Workbook::open(path);
            EXPECT_FALSE(book->documentIdentifier().has_value());
            EXPECT_FALSE(book->lastSavedTime().has_value());
            EXPECT_EQ(book->sheet(0).value({1, 1}).toText(), QStringLiteral("Item"));
            book->setDocumentIdentifier(kIdentifier);
            book->save();
            book->close();
        }
        const Core core = readCore(path);
        EXPECT_EQ(core.identifier, kIdentifier);
        EXPECT_FALSE(core.saved.has_value());
        EXPECT_EQ(openpyxlReads(path).value(0), QStringLiteral("'cut 20261212T103309 & <Sales>'"));
    }
}

// The identifier written into parts of every shape: after the last property, in the prefix the
// part binds (or declaring it), in place of the one there (its start tag kept), into an empty root.
TEST(CoreProperties, TheIdentifierGoesIntoThePartAsItStands) {
    const std::string cp =
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\"";
    const std::string dc = "\"http://purl.org/dc/elements/1.1/\"";
    const std::string id = "cut 7 &amp; &lt;Sales&gt;";
    const struct {
        std::string before;
        std::optional<QString> identifier;
        std::string after;
    } cases[] = {
        {"<cp:coreProperties " + cp + " xmlns:dc=" + dc +
             "><dc:title>Plan</dc:title>\n  <dc:creator>Ann</dc:creator>\n</cp:coreProperties>\n",
         std::nullopt,
         "<cp:coreProperties " + cp + " xmlns:dc=" + dc +
             "><dc:title>Plan</dc:title>\n  <dc:creator>Ann</dc:creator><dc:identifier>" + id +
             "</dc:identifier>\n</cp:coreProperties>\n"},
        {"<cp:coreProperties " + cp + "><dc:creator xmlns:dc=" + dc + ">Ann</dc:creator></cp:coreProperties>",
         std::nullopt,
         "<cp:coreProperties " + cp + "><dc:creator xmlns:dc=" + dc +
             ">Ann</dc:creator><dc:identifier xmlns:dc=" + dc + ">" + id +
             "</dc:identifier></cp:coreProperties>"},
        {"<cp:coreProperties " + cp + " xmlns:e=" + dc +
             "><x:identifier xmlns:x=\"urn:other\">theirs</x:identifier><!-- e:identifier -->\n"
             "<e:identifier xml:lang='en'>old &amp; used</e:identifier><e:title/></cp:coreProperties>",
         QStringLiteral("old & used"),
         "<cp:coreProperties " + cp + " xmlns:e=" + dc +
             "><x:identifier xmlns:x=\"urn:other\">theirs</x:identifier><!-- e:identifier -->\n"
             "<e:identifier xml:lang='en'>" +
             id + "</e:identifier><e:title/></cp:coreProperties>"},
        {"<cp:coreProperties " + cp + " xmlns:dc=" + dc + "><dc:identifier /></cp:coreProperties>",
         std::nullopt,
         "<cp:coreProperties " + cp + " xmlns:dc=" + dc + "><dc:identifier>" + id +
             "</dc:identifier></cp:coreProperties>"},
        {"<cp:coreProperties " + cp + " xmlns:dc=" + dc + " />", std::nullopt,
         "<cp:coreProperties " + cp + " xmlns:dc=" + dc + "><dc:identifier>" + id +
             "</dc:identifier></cp:coreProperties>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        CoreProperties part = CoreProperties::parse(c.before, "docProps/core.xml");
        EXPECT_EQ(part.identifier(), c.identifier);
        part.setIdentifier(QStringLiteral("cut 7 & <Sales>\x01"));
        EXPECT_TRUE(part.changed());
        EXPECT_EQ(part.identifier(), QStringLiteral("cut 7 & <Sales>"));
        EXPECT_EQ(part.serialize(), c.after);
        part.markSaved();
        part.setIdentifier(QStringLiteral("cut 7 & <Sales>"));
        EXPECT_FALSE(part.changed());
    }
    CoreProperties blank;
    blank.setIdentifier(QStringLiteral("cut 7 & <Sales>"));
    EXPECT_EQ(
        blank.serialize(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties " + cp +
            " xmlns:dc=" + dc +
            " xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:identifier>" +
            id + "</dc:identifier></cp:coreProperties>");
}

// The save time in the forms the format allows writers (whole seconds, fractions, offsets from
// UTC, minutes alone), in UTC; none for a form that is not a point in time or a time that does not
// exist, and none for an element of another namespace.
TEST(CoreProperties, SaveTimesInTheFormsWritersUse) {
    const struct {
        const char* written;
        const char* utc; // nullptr: none
    } forms[] = {
        {"2026-12-12T10:33:09Z", "2026-12-12T10:33:09.000Z"},
        {"2026-12-12T10:33:09.5Z", "2026-12-12T10:33:09.500Z"},
        {"2026-12-12T10:33:09.1234567Z", "2026-12-12T10:33:09.123Z"},
        {"2026-12-12T11:33:09+01:00", "2026-12-12T10:33:09.000Z"},
        {"2026-12-12T05:03:09.25-05:30", "2026-12-12T10:33:09.250Z"},
        {"2026-12-13T00:03:09+13:30", "2026-12-12T10:33:09.000Z"},
        {"2026-12-12T10:33Z", "2026-12-12T10:33:00.000Z"},
        {"\n  2026-12-12T10:33:09Z ", "2026-12-12T10:33:09.000Z"},
        {"", nullptr},
        {"yesterday", nullptr},
        {"2026-12-12", nullptr},
        {"2026-12-12T10:33:09", nullptr},
        {"2026-12-12 10:33:09Z", nullptr},
        {"2026-02-30T10:33:09Z", nullptr},
        {"2026-12-12T24:00:00Z", nullptr},
        {"2026-12-12T10:33:60Z", nullptr},
        {"2026-12-12T10:33:09+25:00", nullptr},
        {"12/12/2026 10:33", nullptr},
    };
    const std::string root =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
        "core-properties\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    const auto savedIn = [&](const std::string& element) {
        const std::optional<QDateTime> time =
            CoreProperties::parse(root + element + "</cp:coreProperties>", "docProps/core.xml").modified();
        return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("<none>");
    };
    for (const auto& f : forms) {
        EXPECT_EQ(savedIn(std::string("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">") + f.written +
                          "</dcterms:modified>"),
                  f.utc ? QString::fromLatin1(f.utc) : QStringLiteral("<none>"))
            << f.written;
    }
    EXPECT_EQ(savedIn("<t:modified xmlns:t=\"http://purl.org/dc/terms/\">2026-12-12T10:33:09Z</t:modified>"),
              QStringLiteral("2026-12-12T10:33:09.000Z"));
    EXPECT_EQ(savedIn("<x:modified xmlns:x=\"urn:other\">2026-12-12T10:33:09Z</x:modified>"),
              QStringLiteral("<none>"));
    EXPECT_EQ(savedIn("<dcterms:created>2026-12-12T10:33:09Z</dcterms:created>"), QStringLiteral("<none>"));
}
