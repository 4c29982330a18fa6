// The local time zone kept for the process: a zone the user set in TZ stays that zone; without
// TZ, local times are what they were before (the system's zone file).
#include "platform/sys/LocalTimeZone.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// An instant in January and one in July, as local times.
QStringList localTimes() {
    QStringList times;
    for (const qint64 seconds : {1767225600LL, 1782864000LL}) // 2026-01-01, 2026-07-01 00:00 UTC
        times << QDateTime::fromSecsSinceEpoch(seconds).toString(Qt::ISODate);
    return times;
}

} // namespace

TEST(LocalTimeZone, AZoneSetByTheUserIsKept) {
    qputenv("TZ", QByteArrayLiteral("NZST-12NZDT,M9.5.0,M4.1.0/3")); // a zone described in the variable
    platform::sys::KeepLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), "NZST-12NZDT,M9.5.0,M4.1.0/3");
    EXPECT_EQ(localTimes(), QStringList({"2026-01-01T13:00:00", "2026-07-01T12:00:00"}));
}

TEST(LocalTimeZone, WithoutTzLocalTimesStayTheSystemsOwn) {
    qunsetenv("TZ");
    const QStringList before = localTimes();
    platform::sys::KeepLocalTimeZone();
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
    EXPECT_EQ(localTimes(), before);
}
