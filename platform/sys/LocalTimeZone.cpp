// See LocalTimeZone.h.
#include "platform/sys/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace platform::sys {

void KeepLocalTimeZone() {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    ::tzset();
}

} // namespace platform::sys
