#pragma once
// The explorer's view options and the package extraction options that it
// loads and stores under \Software\BRCT\Tessaly.
#include <QHash>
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

    // Reads each value that exists, an integer as its decimal text; an absent one
    // leaves the setting as it is. Throws SettingsError when the store cannot be read.
    void load(SettingsStore &store);
    // Writes epath, loc, ltext, vs and keeppath only where the value was read and its
    // setting has changed since, then meshowfsdir unless it already says the same;
    // never bpath. A value that was not read is never written. Throws SettingsError.
    void save(SettingsStore &store) const;

private:
    QHash<QString, QString> m_read; // the texts found by the last load, by value name
};
