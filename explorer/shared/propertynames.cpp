/*
 * A fixed table of built-in property names, used to give names the user types the table's
 * spelling.
 */
#include "explorer/shared/propertynames.h"

const QStringList &BuiltInPropertyNames()
{
    // Built once on the first call and shared by every caller after it.
    static const QStringList names = {
        "Author", "Comments", "Keywords", "ProgID", "Subject", "Title", "Category", "Manager",
        "Company", "AppName", "CLSID", "Icon", "Location", "Name", "PageCount", "RevisionNumber",
        "Template", "WordCount", "DateCreated", "DateLastEdited", "DateLastPrinted", "DateLastSaved",
        "CharacterCount", "LastEditedBy", "LineCount", "ParagraphCount", "SlideCount", "IsReadOnly",
        "HasMacros", "Version", "TotalEditTime", "PresentationFormat", "ByteCount",
        "CharacterCountWithSpaces", "PresentationNotes", "HiddenSlides", "MultimediaClips",
        "DigitalSignature", "Thumbnail",
    };
    return names;
}

QString CanonicalPropertyName(const QString &name)
{
    // Linear scan without regard to case: "pagecount" returns "PageCount"; a name not in the table
    // comes back as given.
    for (const QString &n : BuiltInPropertyNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return name;
}
