/*
 * Builds the HTML lines of one contents-index entry from a document's named values, its path and
 * its link text. The link settings decide whether links are file URLs or paths relative to the
 * output root, with one "../" per subfolder level when pages go into a subfolder. subFolderLevels
 * both splits and validates that subfolder. WriteIndexEntry picks the category and the description
 * out of the values by tag, writes the link, description, path and type lines, then a table of the
 * remaining values, escaping text for HTML.
 */
#include "explorer/contentsindex/indexentrywriter.h"

#include "explorer/shared/texttokens.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

// The comparison with this marker is exact, so only this spelling counts as an unknown value.
const QString IndexEntryWriter::UnknownValue = QStringLiteral("{Unknown}");

QString IndexLinkSettings::outputRoot() const
{
    return startFolder.isEmpty() ? QString() : AppendBackslash(startFolder);
}

QStringList IndexLinkSettings::subFolderLevels(const QString &subFolder, bool *ok)
{
    QString folder = subFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading separator makes the subfolder absolute, which is not allowed.
    bool valid = !folder.startsWith(QLatin1Char('/'));
    QStringList levels;
    // Backslashes are turned into slashes first and empty segments are skipped, so "a\\b//c" gives
    // the levels a, b and c. Any "..", even inside "x..y", or a level that is blank or "." after
    // trimAnsi makes the result an empty list. Levels keep their untrimmed text.
    for (const QString &level : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString trimmed = trimAnsi(level);
        if (trimmed.isEmpty() || trimmed == QStringLiteral(".") || level.contains(QStringLiteral("..")))
            valid = false;
        levels << level;
    }
    if (ok)
        *ok = valid;
    return valid ? levels : QStringList();
}

bool IndexLinkSettings::sameLinks(const IndexLinkSettings &other) const
{
    // cleanPath removes redundant separators and dot segments before the two roots are compared.
    if (QDir::cleanPath(outputRoot()) != QDir::cleanPath(other.outputRoot()) || multiPage != other.multiPage)
        return false;
    // The subfolder matters only for multi-page output, and it is compared as parsed levels, so
    // "a\\b" and "a/b/" match.
    return !multiPage || subFolderLevels(subFolder) == subFolderLevels(other.subFolder);
}

IndexEntryWriter::IndexEntryWriter(const IndexEntrySettings &settings)
    : m_settings(settings)
    , m_root(settings.link.outputRoot())
{
    if (settings.link.multiPage)
        m_upLevels = QStringLiteral("../").repeated(IndexLinkSettings::subFolderLevels(settings.link.subFolder).size());
}

QString IndexEntryWriter::escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        // Quotes of both kinds are escaped, so the result can sit inside either kind of attribute
        // quote.
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString IndexEntryWriter::encodeRelative(const QString &relativePath)
{
    QStringList segments = relativePath.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(QLatin1Char('/'));
}

QString IndexEntryWriter::linkPath(const QString &path) const
{
    if (m_settings.link.useDrivePath)
        return path;
    // Relative to the folder the pages go to, also when the start folder was typed
    // without its trailing separator.
    return m_upLevels + QDir(m_root).relativeFilePath(path);
}

QString IndexEntryWriter::linkAddress(const QString &path) const
{
    if (m_settings.link.useDrivePath)
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return encodeRelative(linkPath(path));
}

QString IndexEntryWriter::typeName(const QString &path)
{
    // The suffix is upper-cased, so "report.Doc" still counts as a Word document; any other type
    // gives an empty name.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix == QStringLiteral("DOC"))
        return QStringLiteral("Word Document");
    if (suffix == QStringLiteral("XLS"))
        return QStringLiteral("Excel Spreadsheet");
    if (suffix == QStringLiteral("PPT"))
        return QStringLiteral("PowerPoint Presentation");
    return {};
}

IndexEntry IndexEntryWriter::WriteIndexEntry(const IndexValueList &values, const QString &path, const QString &linkText) const
{
    // valueOf returns a pointer into values for the first matching name, or null when there is
    // none.
    auto valueOf = [&values](const QString &name, Qt::CaseSensitivity cs) -> const QString * {
        for (const auto &line : values)
            if (line.first.compare(name, cs) == 0)
                return &line.second;
        return nullptr;
    };

    IndexEntry entry;
    const QString *category = valueOf(m_settings.classificationTag, Qt::CaseInsensitive);
    // A missing category or the unknown marker files the entry under "Unknown", the name
    // CategoryIndex moves and sorts last.
    entry.category = !category || *category == UnknownValue ? QStringLiteral("Unknown") : *category;

    const QString *description = valueOf(m_settings.descriptionTag, Qt::CaseInsensitive);
    QString descriptionText;
    // An unknown description is dropped entirely under hideUnknown and shown as "Unknown"
    // otherwise.
    if (!description || *description == UnknownValue)
        descriptionText = m_settings.hideUnknown ? QString() : QStringLiteral("Unknown");
    else
        descriptionText = *description;

    const QString shownPath = linkPath(path);
    entry.linkText = trimAnsi(linkText);
    // Link text that is empty after trimming falls back to the shown path.
    if (entry.linkText.isEmpty())
        entry.linkText = shownPath;

    QStringList &lines = entry.lines;
    lines << QStringLiteral("<A target=\"_blank\" href=\"%1\"><B>%2</B></A>")
                 .arg(escapeHtml(linkAddress(path)), escapeHtml(entry.linkText));
    // An empty description still opens the definition with a bare DD.
    lines << (descriptionText.isEmpty() ? QStringLiteral("<DD>")
                                        : QStringLiteral("<DD>%1<BR>").arg(escapeHtml(descriptionText)));
    lines << QStringLiteral("<B>URL:</B> <FONT color=\"#808080\">%1</FONT><BR>").arg(escapeHtml(shownPath));
    // typeName returns only fixed text or an empty string, so it is inserted without escaping.
    lines << QStringLiteral("<B>File Type:</B> <FONT color=\"#808080\">%1</FONT><BR>").arg(typeName(path));
    if (!values.isEmpty()) {
        // The table is written whenever any values exist, even if every row is then skipped.
        lines << QStringLiteral("<TABLE border=1 cellspacing=1 >");
        for (const auto &line : values) {
            const QString &name = line.first;
            // The two tag names are skipped here with an exact-case comparison, while the lookups
            // above ignore case.
            if (name == m_settings.descriptionTag || name == m_settings.classificationTag)
                continue;
            const QString value = *valueOf(name, Qt::CaseSensitive);
            // Under hideUnknown, rows that hold the unknown marker are left out.
            if (value == UnknownValue && m_settings.hideUnknown)
                continue;
            lines << QStringLiteral("<TR><TD align=left width=170><B>%1</B></TD><TD align=left>%2</TD></TR>")
                         .arg(escapeHtml(name), escapeHtml(value));
        }
        lines << QStringLiteral("</TABLE>");
    }
    lines << QStringLiteral("</DD></DL><BR>");
    return entry;
}
