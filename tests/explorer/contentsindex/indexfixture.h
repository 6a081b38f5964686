#pragma once
// A folder of real documents for the contents index: LibreOffice-made fixtures copied
// under several names, titles and categories set through the property store, one
// document with hostile text in its name and properties, and one file that is no document.
#include "tests/explorer/builder/builderfixture.h"

#include "platform/propertystore/propertystore.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>

struct IndexFixtureDocument {
    QString fixture;
    QString relativePath;
    QString title;    // empty: left as the fixture has it
    QString category; // empty: none
};

inline QString hostileTitle()
{
    return QString::fromUtf8("<script>alert('x')</script> & \"q\" #1 50%");
}

inline const QList<IndexFixtureDocument> &indexFixtureDocuments()
{
    static const QList<IndexFixtureDocument> documents {
        {QStringLiteral("sample.doc"), QStringLiteral("reports/annual.doc"), QStringLiteral("Annual report"), QStringLiteral("Reports")},
        {QStringLiteral("sample.xls"), QStringLiteral("reports/budget.xls"), QStringLiteral("budget"), QStringLiteral("REPORTS")},
        {QStringLiteral("sample.ppt"), QStringLiteral("slides.ppt"), QString(), QStringLiteral("Alpha")},
        {QStringLiteral("nocustom.xls"), QStringLiteral("misc/plain.xls"), QString(), QString()},
        {QStringLiteral("unicode.doc"), QString::fromUtf8("R&D 'x' #1 %ü/<b>&\".doc"), hostileTitle(),
         QString::fromUtf8("R&D <Lab> ü")},
    };
    return documents;
}

// Builds the folder; returns the paths of the documents (and the broken file last).
inline QStringList makeIndexFixtureTree(const QTemporaryDir &dir)
{
    QStringList paths;
    for (const IndexFixtureDocument &d : indexFixtureDocuments()) {
        const QString target = dir.filePath(d.relativePath);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(fixturePath(d.fixture), target))
            return {};
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        {
            auto doc = createPropertyReader()->getdocumentproperties(target);
            if (!d.title.isEmpty())
                doc->setBuiltIn(QStringLiteral("Title"), d.title);
            if (!d.category.isEmpty())
                doc->setBuiltIn(QStringLiteral("Category"), d.category);
            doc->commit();
        }
        paths << target;
    }
    const QString broken = dir.filePath(QStringLiteral("misc/broken.doc"));
    if (!putBytes(broken, "this is not a compound document"))
        return {};
    paths << broken;
    return paths;
}
