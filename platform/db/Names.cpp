// See Names.h.
#include "platform/db/Names.h"

#include "platform/db/SqlText.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QStringList>

namespace platform::db {

namespace {

// No code point above this one has a letter-case partner.
constexpr char32_t kLastCased = 0x1FFFF;
// A code point above every one a name holds: the end of the range of names that begin alike.
const QString kAfterEveryName = QString::fromUcs4(U"\U0010FFFF", 1);

// The code point of text at i; i moves past it.
char32_t codePointAt(QStringView text, qsizetype& i) {
    const char16_t c = text[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(c, text[i++].unicode());
    return c;
}

// The code points beyond ASCII that fold alike, by their fold, where there are several.
const QHash<char32_t, QList<char32_t>>& casePartners() {
    static const QHash<char32_t, QList<char32_t>> partners = [] {
        QHash<char32_t, QList<char32_t>> byFold;
        for (char32_t c = 0x80; c <= kLastCased; ++c) {
            const char32_t fold = nameFold(c);
            if (fold != c && !QChar::isSurrogate(c))
                byFold[fold] << c;
        }
        QHash<char32_t, QList<char32_t>> found;
        for (auto it = byFold.begin(); it != byFold.end(); ++it) {
            QList<char32_t> forms = it.value();
            if (nameFold(it.key()) == it.key())
                forms.prepend(it.key());
            if (forms.size() > 1)
                found.insert(it.key(), forms);
        }
        return found;
    }();
    return partners;
}

// One place of a name where letters of several cases may stand.
struct Choice {
    qsizetype at = 0;
    qsizetype length = 0; // in UTF-16 units
    QList<char32_t> forms;
};

// The spellings of text[0, end) made by the choices, in order.
QStringList spellingsOf(const QString& text, qsizetype end, const QList<Choice>& choices) {
    QStringList spellings{QString()};
    qsizetype from = 0;
    for (const Choice& choice : choices) {
        const QString fixed = text.mid(from, choice.at - from);
        QStringList longer;
        for (const QString& spelling : spellings)
            for (const char32_t form : choice.forms)
                longer << spelling + fixed + QString::fromUcs4(&form, 1);
        spellings = longer;
        from = choice.at + choice.length;
    }
    for (QString& spelling : spellings)
        spelling += text.mid(from, end - from);
    return spellings;
}

} // namespace

char32_t nameFold(char32_t c) {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    const char32_t folded = QChar::toCaseFolded(c);
    return folded < 0x80 ? c : folded;
}

QString foldedName(QStringView name) {
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        const char32_t fold = nameFold(codePointAt(name, i));
        folded += QString::fromUcs4(&fold, 1);
    }
    return folded;
}

int compareNames(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nameFold(codePointAt(a, i));
        const char32_t y = nameFold(codePointAt(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return int(i < a.size()) - int(j < b.size());
}

SqlCondition sameName(const QString& column, const QString& name) {
    QList<Choice> choices;
    qsizetype count = 1;
    qsizetype end = name.size(); // the spellings cover the name up to here
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype at = i;
        const char32_t c = codePointAt(name, i);
        if (c < 0x80)
            continue;
        const QList<char32_t> forms = casePartners().value(nameFold(c));
        if (forms.size() < 2)
            continue;
        if (count * forms.size() > kMaxSpellings) {
            end = at;
            break;
        }
        count *= forms.size();
        choices.append({at, i - at, forms});
    }
    const QStringList spellings = spellingsOf(name, end, choices);
    SqlCondition condition;
    if (end == name.size()) {
        // Every spelling listed: the index finds exactly the rows of the same name.
        condition.sql = spellings.size() == 1 ? column + QStringLiteral(" = ? COLLATE NOCASE")
                                              : column + QStringLiteral(" COLLATE NOCASE IN (") +
                                                    parameterMarks(spellings.size()) + u')';
        for (const QString& spelling : spellings)
            condition.values << spelling;
        return condition;
    }
    // The rows whose names begin with a spelling of the name's beginning, compared whole after.
    QStringList ranges;
    for (const QString& spelling : spellings) {
        ranges << column + QStringLiteral(" >= ? COLLATE NOCASE AND ") + column +
                      QStringLiteral(" < ? COLLATE NOCASE");
        condition.values << spelling << spelling + kAfterEveryName;
    }
    condition.sql = u'(' + ranges.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") + column +
                    QStringLiteral(" = ? COLLATE ") + kNoCaseCollation;
    condition.values << name;
    return condition;
}

SqlCondition sameNames(std::initializer_list<std::pair<QString, QString>> columnsAndNames) {
    SqlCondition all;
    QStringList parts;
    for (const auto& [column, name] : columnsAndNames) {
        const SqlCondition one = sameName(column, name);
        parts << one.sql;
        all.values += one.values;
    }
    all.sql = parts.join(QStringLiteral(" AND "));
    return all;
}

} // namespace platform::db
