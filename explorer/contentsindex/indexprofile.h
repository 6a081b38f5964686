#pragma once
// An index profile file (indexprofiles/<name>.dxpf): the description tag, the
// classification tag and the tag list with each tag's check mark, as three lines
// "#DT=", "#CT=" and "#AT=" ended by CR LF.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct IndexProfileTag {
    QString name;
    bool checked = false;
    bool operator==(const IndexProfileTag &) const = default;
};

class IndexProfile {
public:
    QString descriptionTag;
    QString classificationTag;
    QList<IndexProfileTag> tags;

    static QString BoolToText(bool value);
    static bool TextToBool(const QString &text);

    // nullopt when one of "#DT", "#CT" and "#AT" is missing. Names of lines match without
    // regard to case, the first line of each name counts.
    static std::optional<IndexProfile> parse(const QString &text);
    // The three lines, each ended by CR LF.
    QString toText() const;

    // <profileDir>/<name>.dxpf
    static QString fileName(const QString &profileDir, const QString &name);
    // A name that can be a profile: no separator, no "..".
    static bool isValidName(const QString &name);
    // The profile names of the folder (file names without ".dxpf"), in listing order.
    static QStringList listNames(const QString &profileDir);
};
