// LibreOffice reads back what the store wrote. Runs only where soffice is installed.
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/propertyset.h"
#include "platform/propertystore/propertyvalue.h"
#include "platform/propertystore/propertystore.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Checks that LibreOffice reads back the properties the store committed: a sample document is
// copied into a temporary folder, changed through the store and committed, then converted headless
// to flat ODF text, whose metadata XML is searched for each expected title and custom property.
// convertedMeta runs soffice and returns the converted file's text, hasCustom matches one
// user-defined entry by name and value, and copySample makes a writable copy of the fixture. The
// second half first replaces the document summary stream with a hand-built codepage 1252 section,
// so the store must add wide values and names to an existing Western section.
QString convertedMeta(const QString &soffice, const QTemporaryDir &dir, const QString &path)
{
    QProcess lo;
    // The profile lives in the test's temporary folder, so the conversion runs with a fresh one
    // that goes away with the folder.
    lo.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                       "--headless", "--norestore", "--convert-to", "fodt", "--outdir", dir.path(), path});
    EXPECT_TRUE(lo.waitForFinished(180000));
    // The converter keeps the base name in the out folder, so "dir/written.doc" comes back as
    // "dir/written.fodt".
    QFile out(QString(path).replace(".doc", ".fodt"));
    EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    return QString::fromUtf8(out.readAll());
}

bool hasCustom(const QString &xml, const QString &name, const QString &value)
{
    // The name, then any further attributes up to '>', then exactly the value and the closing tag;
    // for example meta:name="Language" meta:value-type="string">el-gr</meta:user-defined> matches
    // ("Language", "el-gr").
    return xml.contains(QRegularExpression("meta:name=\"" + QRegularExpression::escape(name) + "\"[^>]*>"
                                           + QRegularExpression::escape(value) + "</meta:user-defined>"));
}

QString copySample(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(qEnvironmentVariable("BRCT_SOURCE_DIR") + "/tests/fixtures/sample.doc", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

TEST(PropertyStoreLibreOffice, ReadsWhatWasWritten)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir dir;
    const QString path = copySample(dir, "written.doc");
    {
        auto doc = createPropertyReader()->getdocumentproperties(path);
        doc->setBuiltIn("Title", "Νέος τίτλος 新しい");
        doc->setBuiltIn("Keywords", "");
        doc->setCustomValue("Language", "el-gr");
        doc->setCustomValue("document number", "43");
        doc->addCustom("Γλώσσα", "ελληνικά");
        doc->removeCustom("Copyright");
        doc->commit();
    }
    const QString xml = convertedMeta(soffice, dir, path);
    EXPECT_TRUE(xml.contains("<dc:title>Νέος τίτλος 新しい</dc:title>"));
    // An empty Keywords must leave no keyword element at all.
    EXPECT_FALSE(xml.contains("<meta:keyword>"));
    EXPECT_TRUE(hasCustom(xml, "Language", "el-gr"));
    EXPECT_TRUE(xml.contains(R"(meta:name="document number" meta:value-type="float">43<)"));
    EXPECT_TRUE(hasCustom(xml, "Γλώσσα", "ελληνικά"));
    EXPECT_FALSE(xml.contains(R"(meta:name="Copyright")"));
    // Approved is never touched here: it must survive the commit unchanged.
    EXPECT_TRUE(xml.contains(R"(meta:name="Approved" meta:value-type="boolean">true<)"));

    // A Windows-1252 section: wide strings for values, UTF-16 names after the switch to 1200.
    const QString western = copySample(dir, "western.doc");
    {
        PropertySet set = PropertySet::create();
        set.addSection(PropertySet::documentSummaryFmtid(), 1252);
        PropertySection &user = set.addSection(PropertySet::userDefinedFmtid(), 1252);
        user.setName(2, "Ville");
        user.set(2, PropertyValue::fromText("Besançon", 1252));
        // Only the document summary stream is replaced; every other stream of the copy is kept.
        CompoundFile::rewrite(western, CompoundFile::read(western), {{CompoundFile::documentSummaryStreamName(), set.serialize()}});
        auto doc = createPropertyReader()->getdocumentproperties(western);
        doc->addCustom("Wide", "Καλημέρα 日本");
        doc->commit();
        doc->addCustom("Όνομα", "τιμή");
    }
    const QString xml2 = convertedMeta(soffice, dir, western);
    EXPECT_TRUE(hasCustom(xml2, "Ville", "Besançon"));
    EXPECT_TRUE(hasCustom(xml2, "Wide", "Καλημέρα 日本"));
    EXPECT_TRUE(hasCustom(xml2, "Όνομα", "τιμή"));
}
