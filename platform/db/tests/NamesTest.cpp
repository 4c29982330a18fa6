// Names compared as the program compares them, and the lookups of one name through an index in
// the engine's own NOCASE, on a real database file: each finds exactly the rows that comparing
// every row in NOCASE_U finds, through the index, whatever letters the name holds.
#include "platform/db/Names.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/tests/DbFixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

TEST(Names, AreTheSameNameLetterCaseAsideButNotTheirLookAlikes) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Plan.xlsx", "PLAN.XLSX", true},
        {"Ärger.xlsx", "äRGER.xlsx", true},
        {"Straße", "STRAẞE", true}, // ß and its capital
        {"ΟΔΟΣ", "οδος", true},     // final sigma folds as sigma
        {"ОТЧЁТ", "отчёт", true},
        {"\U00010400x", "\U00010428X", true}, // a pair beyond the basic plane
        {"Straße", "STRASSE", false},         // a letter is never two
        {"ſam", "sam", false},                // the long s is not an s
        {"\u212Aey", "key", false},           // nor the Kelvin sign a k
        {"Plan.xlsx", "Plan.xlsx ", false},
        {"Plan", "Plän", false},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(compareNames(a, b) == 0, c.same);
        EXPECT_EQ(foldedName(a) == foldedName(b), c.same);
        EXPECT_EQ(compareNames(a, b), -compareNames(b, a)) << "one order both ways";
    }
}

class NameLookup : public testing::Test {
protected:
    void SetUp() override {
        path_ = testsupport::freshDir() + "/names.mdb";
        // Indexed as the master database indexes its names: in the engine's own collation.
        dbtest::makeDatabase(
            path_, "",
            "CREATE TABLE Files (ID INTEGER PRIMARY KEY, Name VARCHAR(255), Budget VARCHAR(50));"
            "CREATE INDEX Files_Name ON Files (Name COLLATE NOCASE, Budget COLLATE NOCASE);");
        cnn_.open(dbtest::connectionString(path_));
    }

    // The keys of the rows the condition finds, through the table's index or reading every row.
    QString found(const SqlCondition& where, bool indexed) {
        Recordset rows = Recordset::open(
            cnn_,
            QStringLiteral("SELECT ID FROM Files") + (indexed ? QString() : QStringLiteral(" NOT INDEXED")) +
                QStringLiteral(" WHERE ") + where.sql + QStringLiteral(" ORDER BY ID"),
            where.values);
        QStringList keys;
        for (; !rows.eof(); rows.moveNext())
            keys << rows.value(0).toString();
        return keys.join(u',');
    }
    // The engine's plan for the condition, its lines joined.
    QString plan(const SqlCondition& where) const {
        sqlite3* db = engine::openHandle(path_, {}, engine::OpenMode::ExistingReadOnly);
        QStringList lines;
        {
            engine::Statement explain(db, QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM Files WHERE ") +
                                              where.sql);
            while (explain.step())
                lines << explain.value(explain.columnCount() - 1).toString();
        }
        engine::closeHandle(db);
        return lines.join(QStringLiteral(" | "));
    }

    QString path_;
    Connection cnn_;
};

TEST_F(NameLookup, FindsExactlyTheRowsOfTheSameNameThroughTheIndex) {
    // Each name in several spellings, and names that only look alike or begin alike.
    const QStringList names{"Plan.xlsx", "PLAN.XLSX", "plan.xlsx ", "Plän.xlsx", "PLÄN.xlsx", "Straße.xlsx",
                            "STRASSE.xlsx", "ſam.xlsx", "SAM.xlsx", "Ωmega.xlsx", "ωMEGA.xlsx", "",
                            // Nine letters of two cases each: more spellings than a lookup lists.
                            "Бюджет отдела.xlsx", "БЮДЖЕТ ОТДЕЛА.xlsx", "бюджет отдела.xlsx",
                            "Бюджет отдела 2.xlsx", "Бюджет отдыха.xlsx",
                            "Übersicht Gebäude Süd Flügel Öl.xlsx", "übersicht gebäude süd flügel öl.XLSX",
                            "\U00010400x.xlsx", "\U00010428X.xlsx"};
    cnn_.beginTransaction();
    for (int i = 0; i < 30; ++i)
        for (const QString& name : names)
            cnn_.execute("INSERT INTO Files (Name, Budget) VALUES (?, ?)",
                         {name + (i == 0 ? QString() : QString::number(i)), i % 2 ? "Büro" : "BÜRO"});
    cnn_.commit();
    const QStringList probes{"plan.xlsx",
                             "PLÄN.XLSX",
                             "strasse.xlsx",
                             "sam.xlsx",
                             "ΩMEGA.xlsx",
                             "",
                             "none",
                             "бюджет ОТДЕЛА.xlsx",
                             "ÜBERSICHT GEBÄUDE SÜD FLÜGEL ÖL.xlsx",
                             "\U00010428x.XLSX"};
    for (const QString& probe : probes) {
        for (const char* budget : {"büro", "Büro"}) {
            SCOPED_TRACE(probe.toStdString() + " in " + budget);
            const SqlCondition where = sameNames({{"Name", probe}, {"Budget", budget}});
            const SqlCondition compared{
                QStringLiteral("Name = ? COLLATE NOCASE_U AND Budget = ? COLLATE NOCASE_U"), {probe, budget}};
            EXPECT_EQ(found(where, true), found(compared, false));
            EXPECT_TRUE(plan(where).contains("INDEX Files_Name (")) << plan(where).toStdString();
            EXPECT_FALSE(plan(where).contains("SCAN")) << plan(where).toStdString();
        }
    }
    EXPECT_EQ(found(sameName("Name", "plän.XLSX"), true).count(u',') + 1, 2) << "Plän.xlsx and PLÄN.xlsx";
    EXPECT_EQ(found(sameName("Name", "БЮДЖЕТ ОТДЕЛА.XLSX"), true).count(u',') + 1, 3);
}

} // namespace
