/*
 * Reads and writes index profiles as three name=value lines, and lists the profile files of a
 * folder. parse keeps the first "#DT", "#CT" and "#AT" line it finds, then splits the "#AT" value
 * at commas into tag=flag items and decodes each tag. toText builds the same three lines back and
 * encodes each tag, so a name holding ',' or '=' survives the round trip. fileName, isValidName
 * and listNames tie profile names to ".dxpf" files in a profile folder.
 */
#include "explorer/contentsindex/indexprofile.h"

#include "explorer/shared/texttokens.h"
#include "platform/textfile.h"

#include <QDir>

namespace {

// The three line names. parse compares them without regard to case; toText always writes them in
// this form.
const QString DtName = QStringLiteral("#DT");
const QString CtName = QStringLiteral("#CT");
const QString AtName = QStringLiteral("#AT");

// A tag name may hold the item separators of the "#AT" line; they are written
// percent-encoded so the list splits back into the same tags.
QString encodeTag(const QString &tag)
{
    QString out;
    out.reserve(tag.size());
    // '%' is encoded as well, so a name that already holds "%2C" reads back as itself: "a%2C" is
    // written as "a%252C".
    for (const QChar c : tag) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char(','))
            out += QStringLiteral("%2C");
        else if (c == QLatin1Char('='))
            out += QStringLiteral("%3D");
        else
            out += c;
    }
    return out;
}

QString decodeTag(const QString &tag)
{
    // Without a '%' nothing was encoded, so the text is returned unchanged.
    if (!tag.contains(QLatin1Char('%')))
        return tag;
    QString out;
    out.reserve(tag.size());
    for (qsizetype i = 0; i < tag.size(); ++i) {
        // mid clips at the end of the text, so a trailing "%2" gives a two-character code that
        // matches nothing, and its '%' is copied as it is. toUpper lets "%2c" decode the same as
        // "%2C".
        const QString code = tag.mid(i, 3).toUpper();
        if (code == QStringLiteral("%25")) {
            out += QLatin1Char('%');
            // Together with the loop's ++i, this steps past all three characters of the code.
            i += 2;
        } else if (code == QStringLiteral("%2C")) {
            out += QLatin1Char(',');
            i += 2;
        } else if (code == QStringLiteral("%3D")) {
            out += QLatin1Char('=');
            i += 2;
        } else {
            out += tag.at(i);
        }
    }
    return out;
}

} // namespace

QString IndexProfile::BoolToText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool IndexProfile::TextToBool(const QString &text)
{
    // Only "true", "yes", "y", "t" and "1", in any case, read as true. Any other text, including
    // an empty one, reads as false.
    const QString upper = text.toUpper();
    return upper == QStringLiteral("TRUE") || upper == QStringLiteral("YES") || upper == QStringLiteral("Y")
        || upper == QStringLiteral("T") || upper == QStringLiteral("1");
}

std::optional<IndexProfile> IndexProfile::parse(const QString &text)
{
    std::optional<QString> dt, ct, at;
    for (const QString &line : splitLines(text)) {
        QString value = line;
        QString name;
        SplitToken(QLatin1Char('='), value, name);
        // The guard on each optional keeps the first line of each name. Later lines with the same
        // name, and lines with other names, are ignored.
        if (!dt && name.compare(DtName, Qt::CaseInsensitive) == 0)
            dt = value;
        else if (!ct && name.compare(CtName, Qt::CaseInsensitive) == 0)
            ct = value;
        else if (!at && name.compare(AtName, Qt::CaseInsensitive) == 0)
            at = value;
    }
    // An empty "#AT=" still counts as present. Only a missing line makes the parse fail.
    if (!dt || !ct || !at)
        return std::nullopt;

    IndexProfile profile;
    profile.descriptionTag = *dt;
    profile.classificationTag = *ct;
    // Splitting an empty string yields one empty item, which would add a tag with no name. The
    // check keeps an empty list empty.
    if (!at->isEmpty()) {
        for (const QString &item : at->split(QLatin1Char(','))) {
            QString flag = item;
            QString tag;
            SplitToken(QLatin1Char('='), flag, tag);
            // Example: "#AT=Title=TRUE,Size%3D=no" gives "Title" checked and "Size=" unchecked.
            profile.tags.append({decodeTag(tag), TextToBool(flag)});
        }
    }
    return profile;
}

QString IndexProfile::toText() const
{
    QStringList items;
    for (const IndexProfileTag &tag : tags)
        items << encodeTag(tag.name) + QLatin1Char('=') + BoolToText(tag.checked);
    // With no tags the last line is "#AT=", which parse reads back as an empty tag list.
    return QString::fromUtf8(joinLinesCrLf({DtName + QLatin1Char('=') + descriptionTag,
                                            CtName + QLatin1Char('=') + classificationTag,
                                            AtName + QLatin1Char('=') + items.join(QLatin1Char(','))}));
}

QString IndexProfile::fileName(const QString &profileDir, const QString &name)
{
    return AppendBackslash(profileDir) + name + QStringLiteral(".dxpf");
}

bool IndexProfile::isValidName(const QString &name)
{
    // A name made only of blanks is refused, even when it would pass as a file name.
    return !trimAnsi(name).isEmpty() && isSafeFileName(name);
}

QStringList IndexProfile::listNames(const QString &profileDir)
{
    QStringList names;
    const QDir dir(profileDir);
    // The list comes back sorted by name, and only readable files are included.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.dxpf")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
        // Only the last period starts the extension, so "a.b.dxpf" is the profile "a.b".
        const QString name = file.fileName().chopped(5);
        // endsWith is case-sensitive, so a listed file whose extension has other letter case, such
        // as "a.DXPF", is skipped. A file named just ".dxpf" leaves an empty name and is skipped
        // as well.
        if (file.fileName().endsWith(QStringLiteral(".dxpf")) && !name.isEmpty())
            names << name;
    }
    return names;
}
