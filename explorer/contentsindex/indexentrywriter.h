#pragma once
// Composes a document's entry of the contents index: its link, description, URL,
// type and the table of its displayed tags, and decides its category.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the links of the entries depend on; taken once when a list build starts.
struct IndexLinkSettings {
    QString startFolder; // as typed
    bool useDrivePath = true;
    bool multiPage = true;
    QString subFolder;   // of the category pages, multi-page mode
    bool operator==(const IndexLinkSettings &) const = default;

    // The folder the pages go to: the start folder with its trailing separator.
    QString outputRoot() const;
    // The sub folder's levels ("a/b" -> {"a", "b"}); nullopt-like empty result with ok=false
    // when it is absolute or holds "..".
    static QStringList subFolderLevels(const QString &subFolder, bool *ok = nullptr);
    // Whether entries read under `other` link correctly from pages written under this.
    bool sameLinks(const IndexLinkSettings &other) const;
};

struct IndexEntrySettings {
    QString descriptionTag;
    QString classificationTag;
    bool hideUnknown = false;
    IndexLinkSettings link;
};

// One document's tags and values, in displayed-tag order; "{Unknown}" for a tag not read.
using IndexValueList = QList<QPair<QString, QString>>;

struct IndexEntry {
    QStringList lines;
    QString linkText;
    QString category;
};

class IndexEntryWriter {
public:
    static const QString UnknownValue; // "{Unknown}"

    explicit IndexEntryWriter(const IndexEntrySettings &settings);

    IndexEntry WriteIndexEntry(const IndexValueList &values, const QString &path, const QString &linkText) const;

    // Text from a document or a file name, safe in HTML text and attribute values.
    static QString escapeHtml(const QString &text);
    // A relative link's address: each segment percent-encoded.
    static QString encodeRelative(const QString &relativePath);
    // The link path shown and the link address of a document.
    QString linkPath(const QString &path) const;
    QString linkAddress(const QString &path) const;
    static QString typeName(const QString &path);

private:
    IndexEntrySettings m_settings;
    QString m_root;
    QString m_upLevels; // "../" per level of the sub folder, multi-page mode
};
