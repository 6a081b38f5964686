/*
 * Reads and writes the search window's options under one settings key. read turns any failing or
 * missing integer into the private StopReading exception, so the first gap ends reading and the
 * later fields keep the values they held. write lets errors reach the caller.
 */
#include "explorer/search/searchsettings.h"

#include "explorer/shared/texttokens.h"
#include "platform/settingsstore.h"

const QString SearchSettings::keyPath = QStringLiteral("\\Software\\brct\\Tessaly\\Siftmoor");

namespace {

struct StopReading {};

int readInteger(const RegistryKey &key, const QString &name)
{
    try {
        // A missing integer falls through to the throw, just as a read error does.
        if (const std::optional<int> value = key.readInteger(name))
            return *value;
    } catch (const SettingsError &) {
    }
    throw StopReading {};
}

QString readString(const RegistryKey &key, const QString &name)
{
    try {
        // Unlike integers, a missing string reads as empty and reading goes on; only an error
        // stops it.
        return key.readString(name).value_or(QString());
    } catch (const SettingsError &) {
        throw StopReading {};
    }
}

} // namespace

void SearchSettings::read(SettingsStore &store)
{
    try {
        // Creating the key first makes sure it exists before it is opened for reading.
        store.createKey(keyPath);
        RegistryKey key(store, keyPath);
        saveSettings = readInteger(key, QStringLiteral("savesettings")) != 0;
        if (!saveSettings)
            return;
        saveProfile = readInteger(key, QStringLiteral("saveprofile")) != 0;
        defaultProfile = readString(key, QStringLiteral("defaultsearchprofile"));
        fileType = readInteger(key, QStringLiteral("filetype"));
        startDir = readString(key, QStringLiteral("startdir"));
        if (!startDir.isEmpty())
            startDir = AppendBackslash(startDir);
        recurseDirs = readInteger(key, QStringLiteral("recursedirs")) != 0;
        exactMatch = readInteger(key, QStringLiteral("exactmatch")) != 0;
    } catch (const StopReading &) {
    } catch (const SettingsError &) {
    }
}

void SearchSettings::write(SettingsStore &store, bool all) const
{
    RegistryKey key(store, keyPath);
    key.writeInteger(QStringLiteral("savesettings"), saveSettings ? 1 : 0);
    // With all false only the flag is stored, and the other stored values stay as they were.
    if (!all)
        return;
    key.writeInteger(QStringLiteral("saveprofile"), saveProfile ? 1 : 0);
    key.writeString(QStringLiteral("defaultsearchprofile"), defaultProfile);
    key.writeInteger(QStringLiteral("filetype"), fileType);
    key.writeString(QStringLiteral("startdir"), startDir);
    key.writeInteger(QStringLiteral("recursedirs"), recurseDirs ? 1 : 0);
    key.writeInteger(QStringLiteral("exactmatch"), exactMatch ? 1 : 0);
}
