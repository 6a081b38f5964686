#pragma once
// The explorer's view options and the package extraction options that it
// loads and stores under \Software\BRCT\Tessaly.
#include <QString>

class SettingsStore;

struct ExplorerSettings {
    static const QString keyPath; // "\Software\BRCT\Tessaly"

    QString loc;      // "1": location bar shown
    QString ltext;    // "1": large toolbar, captions below the glyphs
    QString vs;       // "1".."4": view style of the document list
    QString bpath;    // default folder
    QString epath;    // extraction folder
    QString keeppath; // "1": keep folder names when extracting
    bool keepFolderNames = false;
    bool showFileDialog = true; // meshowfsdir

    // Reads each value that exists; an absent one leaves the setting as it is.
    // Throws SettingsError when a value is not a string.
    void load(SettingsStore &store);
    // Writes epath, loc, ltext, vs and keeppath only where the value exists
    // already, then meshowfsdir always; never bpath. Throws SettingsError.
    void save(SettingsStore &store) const;
};
