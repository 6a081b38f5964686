#pragma once
// The search window's options as kept in the settings store, with the window's values
// before reading as defaults.
#include <QString>

class SettingsStore;

struct SearchSettings {
    static const QString keyPath; // \Software\brct\Tessaly\Siftmoor

    bool saveSettings = true;  // "savesettings"
    bool saveProfile = true;   // "saveprofile"
    QString defaultProfile;    // "defaultsearchprofile"
    int fileType = -1;         // "filetype": index of the file type list, -1 for none
    QString startDir = QStringLiteral("/"); // "startdir"
    bool recurseDirs = true;   // "recursedirs"
    bool exactMatch = false;   // "exactmatch"

    // Reads in the stored order; stops silently at the first value that is missing or of the
    // wrong type, and the values not reached keep what they held. Only "savesettings" is read
    // when it is 0. A missing text value reads as empty. A start folder gets its trailing separator.
    void read(SettingsStore &store);
    // Writes "savesettings", and the rest when `all`. Throws SettingsError.
    void write(SettingsStore &store, bool all) const;
};
