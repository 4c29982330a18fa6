// Names (of budgets, workbooks, worksheets, user files, users) compared as the program compares
// them: without regard to letter case, for letters beyond ASCII too ("Ärger" is "ärger"), while
// a letter beyond ASCII is never the same as an ASCII letter, not even one it folds to ("ſam" is
// not "sam", the Kelvin sign is not "k"): such look-alikes name other files and other people.
// The collation NOCASE_U that every connection registers (kNoCaseCollation, SqlText.h) compares so.
//
// The master database's indexes compare names in the engine's own NOCASE, which every SQLite tool
// knows (nothing in the schema may need what only this program registers) but which folds ASCII
// letters alone. A lookup of one name still searches such an index: sameName() asks for each
// spelling of the name that differs from it in the case of letters beyond ASCII, and the index
// finds each spelling in any ASCII case. A name with more spellings than a lookup lists (a name in
// Greek or Cyrillic letters) is searched by the spellings of its beginning, and NOCASE_U compares
// the rows found.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>
#include <initializer_list>
#include <utility>

namespace platform::db {

// The code point a name comparison puts in place of c: ASCII letters in lower case, a letter
// beyond ASCII in its case folding unless that is an ASCII letter.
char32_t nameFold(char32_t c);
// The name with every code point replaced by its nameFold(): two names are the same name exactly
// when their folded forms are equal.
QString foldedName(QStringView name);
// Compares two names as NOCASE_U does: negative, 0 or positive.
int compareNames(QStringView a, QStringView b);

// A condition of a WHERE clause and the values of its parameters, in order.
struct SqlCondition {
    QString sql;
    QVariantList values;
};

// How many spellings a lookup lists before it searches by the name's beginning.
inline constexpr int kMaxSpellings = 16;

// "column holds the same name as name", written so that an index on the column in NOCASE serves
// it. column is the column as the statement names it ("User_Filename", "f.Budget_Name"), a name
// of the caller's code, never a text a user typed.
SqlCondition sameName(const QString& column, const QString& name);
// Several columns, each holding the same name as its name ({"User_Filename", file},
// {"Budget_Name", budget}), joined by AND.
SqlCondition sameNames(std::initializer_list<std::pair<QString, QString>> columnsAndNames);

} // namespace platform::db
