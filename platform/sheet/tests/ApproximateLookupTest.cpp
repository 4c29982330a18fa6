// The approximate lookups -- VLOOKUP and HLOOKUP with TRUE or without their last argument, MATCH
// with 1 and -1, LOOKUP -- over keys sorted and not, with duplicates, texts and numbers mixed and
// empty cells, against LibreOffice's recalculation of the same workbook (written by openpyxl,
// without results, so that both calculate every formula). Each equals LibreOffice's result, but
// HLOOKUP: LibreOffice reads the keys of a row one by one, where the writers of workbooks search
// them as VLOOKUP searches a column, so an HLOOKUP over keys across a row must answer as
// LibreOffice's VLOOKUP over the same keys down a column. Beside it, the results that depend on
// the rules the engine keeps where LibreOffice has its own: errors among the keys are no keys.
#include "SheetTestSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

// The keys of each case: K holds them down column 2k-1 beside their results "r1", "r2", ... in
// column 2k; H holds them across row 2k-1 above their results in row 2k. F holds, for every
// case and every value sought, VLOOKUP without its last argument, VLOOKUP with TRUE, HLOOKUP,
// MATCH with 1 (and with -1 for keys that fall), and LOOKUP, one formula a row.
const char* kWorkbook = R"PY(
import json, sys, openpyxl
from openpyxl.utils import get_column_letter as letter
cases = json.loads(sys.argv[2])
sought = json.loads(sys.argv[3])
wb = openpyxl.Workbook()
keys_down = wb.active
keys_down.title = "K"
keys_across = wb.create_sheet("H")
formulas = wb.create_sheet("F")
def literal(v):
    return '"%s"' % v if isinstance(v, str) else repr(v)
row = 1
for k, case in enumerate(cases):
    keys, falling = case["keys"], case["falling"]
    n = len(keys)
    key, result = letter(2 * k + 1), letter(2 * k + 2)
    for i, v in enumerate(keys):
        keys_down.cell(i + 1, 2 * k + 1).value = v
        keys_down.cell(i + 1, 2 * k + 2).value = "r%d" % (i + 1)
        keys_across.cell(2 * k + 1, i + 1).value = v
        keys_across.cell(2 * k + 2, i + 1).value = "r%d" % (i + 1)
    down = "K!%s1:%s%d" % (key, result, n)
    across = "H!A%d:%s%d" % (2 * k + 1, letter(n), 2 * k + 2)
    column = "K!%s1:%s%d" % (key, key, n)
    results = "K!%s1:%s%d" % (result, result, n)
    for s in sought:
        s = literal(s)
        made = ["VLOOKUP(%s,%s,2)" % (s, down), "VLOOKUP(%s,%s,2,TRUE)" % (s, down),
                "HLOOKUP(%s,%s,2,TRUE)" % (s, across), "MATCH(%s,%s)" % (s, column)]
        if falling:
            made.append("MATCH(%s,%s,-1)" % (s, column))
        made.append("LOOKUP(%s,%s,%s)" % (s, column, results))
        for f in made:
            formulas.cell(row, 1).value = "=" + f
            row += 1
wb.save(sys.argv[1])
)PY";

struct KeyCase {
    const char* what;
    const char* keys; // JSON
    bool falling = false;
};

const std::vector<KeyCase> kCases = {
    {"sorted", "[10,20,30,40,50]"},
    {"out of order, as halving finds them", "[10,50,20,30,40]"},
    {"out of order, found read from the start", "[30,10,20,40,50]"},
    {"a longer list out of order", "[5,80,12,70,33,90,1,45]"},
    {"duplicates", "[10,20,20,20,30]"},
    {"duplicates out of order", "[30,10,30,20,30]"},
    {"a run of equal keys before a smaller one", "[10,30,30,10,50]"},
    {"falling", "[50,40,30,20,10]", true},
    {"texts and numbers falling", "[\"e\",\"c\",50,30,10]", true},
    {"texts sorted", "[\"apple\",\"banana\",\"cherry\",\"date\"]"},
    {"texts out of order", "[\"pear\",\"apple\",\"melon\",\"cherry\"]"},
    {"a heading over numbers", "[\"Code\",10,20,30,40]"},
    {"numbers and texts mixed", "[10,\"b\",30,\"d\",50]"},
    {"texts and numbers mixed", "[\"a\",20,\"c\",40,\"e\"]"},
    {"empty cells between", "[10,null,30,null,50]"},
    {"empty cells first", "[null,null,30,40,50]"},
    {"empty cells last", "[10,20,null,null,null]"},
    {"numbers written as texts", "[\"10\",\"20\",30,40]"},
};
const char* kSought = "[5,10,25,30,45,60,\"b\",\"c\",\"cherry\",\"zzz\"]";

// The formulas of one case and one value sought, as the script writes them: true for HLOOKUP.
std::vector<bool> formulasOf(const KeyCase& c) {
    std::vector<bool> hlookup = {false, false, true, false};
    if (c.falling)
        hlookup.push_back(false);
    hlookup.push_back(false);
    return hlookup;
}

TEST(ApproximateLookup, AnswersAsLibreOfficeOverKeysSortedOrNot) {
    QString cases = QStringLiteral("[");
    for (const KeyCase& c : kCases)
        cases += QStringLiteral("%1{\"keys\":%2,\"falling\":%3}")
                     .arg(cases.size() > 1 ? QStringLiteral(",") : QString(), QString::fromLatin1(c.keys),
                          c.falling ? QStringLiteral("true") : QStringLiteral("false"));
    cases += u']';
    const QString path = testsupport::freshDir(QStringLiteral("lookup")) + QStringLiteral("/Lookups.xlsx");
    sheettest::runPython(QString::fromLatin1(kWorkbook), {path, cases, QString::fromLatin1(kSought)});

    const QStringList libreOffice = sheettest::convertWithLibreOffice(path, 3);
    const std::unique_ptr<Workbook> book = Workbook::open(path, OpenOptions::readOnlyAccess());
    const Worksheet& formulas = book->sheet(QStringLiteral("F"));
    const int sought = int(QJsonDocument::fromJson(kSought).array().size());
    int row = 1;
    int compared = 0;
    for (const KeyCase& c : kCases) {
        for (int s = 0; s < sought; ++s) {
            const int vlookupRow = row + 1; // VLOOKUP with TRUE
            for (const bool hlookup : formulasOf(c)) {
                ASSERT_LE(row, libreOffice.size());
                const QString theirs =
                    sheettest::csvFields(libreOffice[(hlookup ? vlookupRow : row) - 1]).value(0);
                const CellValue ours = formulas.value({row, 1});
                EXPECT_FALSE(formulas.isStale({row, 1}))
                    << c.what << ": " << formulas.formula({row, 1}).toStdString();
                EXPECT_TRUE(sheettest::sameAsLibreOffice(ours, theirs))
                    << c.what << ": " << formulas.formula({row, 1}).toStdString() << " gives "
                    << ours.toText().toStdString() << ", LibreOffice " << theirs.toStdString();
                ++row;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, libreOffice.size());
}

// Errors among the keys are passed over, as the writers do: LOOKUP(2,1/(A1:A7=1),B1:B7) finds the
// last 1 (LibreOffice stops at the first error it reads); truth values are no numbers to a search
// for one (LibreOffice takes them for 1 and 0: MATCH(25,...) would find TRUE).
TEST(ApproximateLookup, ErrorsAreNoKeysAndTruthValuesAKindOfTheirOwn) {
    auto wb = Workbook::create(QStringLiteral("Book1"));
    Worksheet& sheet = wb->sheet(0);
    const char* keys[] = {"1", "=1/0", "=1/0", "1", "=NA()", "1", "=1/0"};
    for (int i = 0; i < 7; ++i) {
        sheet.setEntry({i + 1, 1}, QString::fromLatin1(keys[i]));
        sheet.setEntry({i + 1, 2}, QStringLiteral("r%1").arg(i + 1));
    }
    const char* truths[] = {"10", "TRUE", "30", "FALSE", "50"};
    for (int i = 0; i < 5; ++i)
        sheet.setEntry({i + 1, 4}, QString::fromLatin1(truths[i]));
    const struct {
        const char* formula;
        CellValue expected;
    } cases[] = {
        {"LOOKUP(2,A1:A7,B1:B7)", sheettest::text(u"r6")},
        {"LOOKUP(2,1/(A1:A7=1),B1:B7)", sheettest::text(u"r6")},
        {"VLOOKUP(1.5,A1:B7,2)", sheettest::text(u"r6")},
        {"MATCH(0,A1:A7)", sheettest::err(u"#N/A")},
        {"MATCH(25,D1:D5)", sheettest::num(1)},
        {"MATCH(60,D1:D5)", sheettest::num(5)},
    };
    int row = 1;
    for (const auto& c : cases) {
        sheet.setEntry({row, 6}, u'=' + QString::fromLatin1(c.formula));
        EXPECT_EQ(sheet.value({row, 6}), c.expected) << c.formula;
        ++row;
    }
}

} // namespace
