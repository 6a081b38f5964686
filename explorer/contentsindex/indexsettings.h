#pragma once
// The contents index builder's settings and their registry key
// \Software\brct\Tessaly\metaIndex.
#include <QString>

class RegistryKey;

// The options that shape the HTML pages; the output settings dialog edits them.
struct IndexOutputSettings {
    int columns = 2; // 1 to 5
    bool multiPage = true;
    QString subFolder = QStringLiteral("meta_ndx");
    QString indexFile = QStringLiteral("metaindex"); // without ".html"
    bool useTemplates = false;
    QString spt;  // single-page template
    QString mptc; // category page template
    QString mptd; // detail page template
    bool hideUnknown = false;
    bool operator==(const IndexOutputSettings &) const = default;
};

class IndexSettings {
public:
    static const QString KeyPath;
    static constexpr int MinColumns = 1;
    static constexpr int MaxColumns = 5;

    bool saveSettings = true;
    bool saveProfile = true;
    QString defaultProfileName;
    int fileType = -1;
    QString startDir = QStringLiteral("/");
    bool recurseDirs = true;
    bool useAbsPath = true;
    IndexOutputSettings output;

    // Reads the key's values in their fixed order into this. The first failure (a missing
    // "savesettings", a value of the wrong type, an "nc" that is no whole number) ends the
    // reading silently; what was not read keeps its value.
    void GetIndexSettings(const RegistryKey &key);
    // Writes "savesettings" and "saveprofile", and with `all` every other value, with
    // `currentProfile` as the default profile. Throws SettingsError.
    void SaveIndexSettings(RegistryKey &key, bool all, const QString &currentProfile) const;
};
