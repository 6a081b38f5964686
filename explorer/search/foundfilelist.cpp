/*
 * Collects search hits as full paths, keeping only names whose last extension is among the masks'
 * extensions and each path only once. start derives that extension list from the mask text and
 * empties the list.
 */
#include "explorer/search/foundfilelist.h"

#include "platform/folderwalker.h"

QStringList FoundFileList::fileTypeNames()
{
    return {
        QStringLiteral("Word Documents (*.doc)"),
        QStringLiteral("Excel Spreadsheets (*.xls)"),
        QStringLiteral("Power Point Presentations (*.ppt)"),
        QStringLiteral("All Office Documents (*.doc;*.xls;*.ppt)"),
    };
}

QString FoundFileList::masksOf(int fileType)
{
    static const QStringList masks {
        QStringLiteral("*.doc"),
        QStringLiteral("*.xls"),
        QStringLiteral("*.ppt"),
        QStringLiteral("*.doc;*.xls;*.ppt"),
    };
    // value gives an empty string for any index outside 0 to 3.
    return masks.value(fileType);
}

void FoundFileList::start(const QString &masks)
{
    clear();
    m_extensions.clear();
    for (const QString &mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype dot = mask.lastIndexOf(QLatin1Char('.'));
        // "*.doc" gives ".doc"; a mask with no dot or ending in a dot, such as "*", adds nothing,
        // so no hit passes add for it.
        if (dot >= 0 && dot + 1 < mask.size())
            m_extensions << mask.mid(dot).toLower();
    }
}

void FoundFileList::clear()
{
    m_paths.clear();
    m_seen.clear();
}

QString FoundFileList::pathOf(const FoundFile &hit)
{
    // "C:/a" with "b.doc" gives "C:/a/b.doc", and "C:/" with "b.doc" gives "C:/b.doc".
    return hit.folder.endsWith(QLatin1Char('/')) ? hit.folder + hit.name : hit.folder + QLatin1Char('/') + hit.name;
}

bool FoundFileList::add(const FoundFile &hit)
{
    const qsizetype dot = hit.name.lastIndexOf(QLatin1Char('.'));
    // Only the text after the last dot is compared, in lower case: "Report.DOC" passes a "*.doc"
    // mask and "a.doc.bak" does not.
    if (dot < 0 || !m_extensions.contains(hit.name.mid(dot).toLower()))
        return false;
    const QString path = pathOf(hit);
    // Names differing only in case are two files here, so the set compares exactly.
    if (m_seen.contains(path))
        return false;
    m_seen.insert(path);
    m_paths << path;
    return true;
}
