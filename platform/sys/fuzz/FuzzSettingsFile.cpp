// See FuzzSettingsFile.h. Built into the fuzz target fuzz_settings_file (with LUMIVANE_FUZZ_ENTRY,
// which adds libFuzzer's entry point) and into the layer's tests, which replay every reproducer
// and seed through it.
#include "platform/sys/fuzz/FuzzSettingsFile.h"

#include "platform/sys/SettingText.h"
#include "platform/sys/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace platform::sys::fuzz {

namespace {

constexpr char kFieldSeparator = '\xFF';
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

bool plainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// The configuration folder of the runs, set for one run and given back after it.
class ConfigHome {
public:
    ConfigHome()
        : before_(qgetenv("XDG_CONFIG_HOME"))
        , had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        static QTemporaryDir folder;
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    }
    ~ConfigHome() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", before_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    QByteArray before_;
    bool had_;
};

} // namespace

bool settingsFileHolds(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> fields = input.split(kFieldSeparator);
    const QString section = fields.size() > 1 ? QString::fromUtf8(fields.at(1)) : QStringLiteral("Options");
    const QString key = fields.size() > 2 ? QString::fromUtf8(fields.at(2)) : QStringLiteral("Path");
    const QString value = fields.size() > 3 ? QString::fromUtf8(fields.at(3)) : QStringLiteral("a value");

    const ConfigHome home;
    // A new file name for every run: the settings reader keeps the files it parsed.
    static int runs = 0;
    const QString application = QStringLiteral("Fuzz%1").arg(++runs);
    const QString path = settingsFilePath(application);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fields.at(0)) != fields.at(0).size())
            return true; // nothing to read
    }
    for (const auto& [s, k] :
         {std::pair(section, key), std::pair(QStringLiteral("Options"), QStringLiteral("Path"))}) {
        const QString text = readSetting(application, s, k);
        (void)textToBool(text);
        (void)textToInt(text);
    }
    const bool written = writeSetting(application, section, key, value);
    bool holds = written == (plainName(section) && plainName(key));
    if (written) {
        holds = holds && readSetting(application, section, key, QStringLiteral("(absent)")) == value &&
                !(QFile::permissions(path) & kOthers);
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".unreadable"));
    return holds;
}

} // namespace platform::sys::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!platform::sys::fuzz::settingsFileHolds(data, size))
        __builtin_trap();
    return 0;
}
#endif
