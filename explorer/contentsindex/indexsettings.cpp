/*
 * Loads and saves the contents index settings as named values of a registry key. GetIndexSettings
 * reads the values in a fixed order. Its helpers turn a failed or wrongly typed read into
 * StopReading, and the outer catch absorbs it, so every value read before the failure is kept and
 * every value after it keeps its current value. SaveIndexSettings always writes the two save flags
 * and writes the rest only when asked to. It stores some values as integers and others as "0"/"1"
 * or number text, matching how GetIndexSettings reads each one back.
 */
#include "explorer/contentsindex/indexsettings.h"

#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <algorithm>

const QString IndexSettings::KeyPath = QStringLiteral("\\Software\\brct\\Tessaly\\metaIndex");

namespace {

// A failed read ends the sweep.
struct StopReading {};

// A missing integer also stops the reading, so optional integers are tested with valueExists
// first. "savesettings" is read without that test, so a key without it yields no settings at all.
int integerValue(const RegistryKey &key, const QString &name)
{
    try {
        const std::optional<int> value = key.readInteger(name);
        if (!value)
            throw StopReading();
        return *value;
    } catch (const SettingsError &) {
        throw StopReading();
    }
}

// A missing string gives nullopt and the reading goes on. Only a read error stops it.
std::optional<QString> stringValue(const RegistryKey &key, const QString &name)
{
    try {
        return key.readString(name);
    } catch (const SettingsError &) {
        throw StopReading();
    }
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void IndexSettings::GetIndexSettings(const RegistryKey &key)
{
    try {
        saveSettings = integerValue(key, QStringLiteral("savesettings")) != 0;
        auto present = [&](const QString &name) { return key.valueExists(name); };
        if (present(QStringLiteral("saveprofile")))
            saveProfile = integerValue(key, QStringLiteral("saveprofile")) != 0;
        if (auto v = stringValue(key, QStringLiteral("defaultindexprofile")))
            defaultProfileName = *v;
        if (present(QStringLiteral("filetype"))) {
            const int type = integerValue(key, QStringLiteral("filetype"));
            // Values outside 0 to 4 become -1; for example, a stored 7 reads as -1.
            fileType = type >= 0 && type <= 4 ? type : -1;
        }
        if (auto v = stringValue(key, QStringLiteral("startdir")))
            startDir = *v;
        if (present(QStringLiteral("recursedirs")))
            recurseDirs = integerValue(key, QStringLiteral("recursedirs")) != 0;
        if (present(QStringLiteral("useabspath")))
            useAbsPath = integerValue(key, QStringLiteral("useabspath")) != 0;
        if (auto v = stringValue(key, QStringLiteral("Subd")))
            output.subFolder = *v;
        if (auto v = stringValue(key, QStringLiteral("ifile")))
            output.indexFile = *v;
        if (auto v = stringValue(key, QStringLiteral("nc"))) {
            bool ok = false;
            // The text is trimmed first, so " 3 " reads as 3. Text that is not a whole number,
            // such as "x", ends the reading here.
            const int columns = trimAnsi(*v).toInt(&ok);
            if (!ok)
                throw StopReading();
            // Example: a stored 9 gives 5 columns and a stored 0 gives 1.
            output.columns = std::clamp(columns, MinColumns, MaxColumns);
        }
        // The value is read and not kept. Its only effect is that a read error here ends the
        // reading.
        stringValue(key, QStringLiteral("uc"));
        // Read here but applied only on the last line, so a failure in between leaves multiPage
        // unchanged.
        const QString multipage = stringValue(key, QStringLiteral("multipage")).value_or(QString());
        const std::optional<QString> templates = stringValue(key, QStringLiteral("usetemplates"));
        // Only exactly "1" turns templates on. A missing value or any other text turns them off.
        output.useTemplates = templates && *templates == QStringLiteral("1");
        if (auto v = stringValue(key, QStringLiteral("spt")))
            output.spt = *v;
        if (auto v = stringValue(key, QStringLiteral("mptc")))
            output.mptc = *v;
        if (auto v = stringValue(key, QStringLiteral("mptd")))
            output.mptd = *v;
        const std::optional<QString> hide = stringValue(key, QStringLiteral("HideUnknown"));
        // The value is trimmed, so " 1 " counts. A missing value is taken as "0".
        output.hideUnknown = (hide ? trimAnsi(*hide) : QStringLiteral("0")) == QStringLiteral("1");
        output.multiPage = multipage == QStringLiteral("1");
    } catch (const StopReading &) {
    }
}

void IndexSettings::SaveIndexSettings(RegistryKey &key, bool all, const QString &currentProfile) const
{
    // These two values are written even when `all` is false.
    key.writeInteger(QStringLiteral("savesettings"), saveSettings ? 1 : 0);
    key.writeInteger(QStringLiteral("saveprofile"), saveProfile ? 1 : 0);
    if (!all)
        return;
    key.writeString(QStringLiteral("usetemplates"), flag(output.useTemplates));
    key.writeString(QStringLiteral("spt"), output.spt);
    key.writeString(QStringLiteral("mptc"), output.mptc);
    key.writeString(QStringLiteral("mptd"), output.mptd);
    // The default profile written is the one the caller passes in, not defaultProfileName.
    key.writeString(QStringLiteral("defaultindexprofile"), currentProfile);
    // A fileType of -1 is written as it is. Read back, -1 falls outside 0 to 4 and stays -1.
    key.writeInteger(QStringLiteral("filetype"), fileType);
    key.writeString(QStringLiteral("startdir"), startDir);
    key.writeInteger(QStringLiteral("recursedirs"), recurseDirs ? 1 : 0);
    key.writeInteger(QStringLiteral("useabspath"), useAbsPath ? 1 : 0);
    key.writeString(QStringLiteral("Subd"), output.subFolder);
    key.writeString(QStringLiteral("iFile"), output.indexFile);
    // Stored as decimal text, which is the form GetIndexSettings parses for "nc".
    key.writeString(QStringLiteral("nc"), QString::number(output.columns));
    key.writeString(QStringLiteral("multipage"), flag(output.multiPage));
    key.writeString(QStringLiteral("HideUnknown"), flag(output.hideUnknown));
}
