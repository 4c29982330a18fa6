// See SqlText.h.
#include "platform/db/SqlText.h"

#include <optional>

namespace platform::db {

QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString identifierList(const QStringList& names) {
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted << quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

QString parameterMarks(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString escapeLike(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString containsPattern(const QString& text) {
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

namespace {

// The stored form "yyyy-MM-dd HH:mm:ss" read digit by digit: the format parser costs more than a
// step of a run that reads a date for every user file. Nothing when the text is not that form
// or names no real date and time.
std::optional<QDateTime> storedForm(const QString& text) {
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    bool digits = true;
    const auto number = [&](int at, int length) {
        int value = 0;
        for (int i = at; i < at + length; ++i) {
            digits = digits && text[i] >= u'0' && text[i] <= u'9';
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!digits || !date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime value(date, time);
    return value.isValid() ? std::optional<QDateTime>(value) : std::nullopt;
}

} // namespace

QDateTime parseDateTime(const QString& text) {
    if (const std::optional<QDateTime> stored = storedForm(text))
        return *stored;
    QDateTime value = QDateTime::fromString(text, kDateTimeFormat);
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    return value;
}

} // namespace platform::db
