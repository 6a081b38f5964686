// The property store on real documents made by LibreOffice (tests/fixtures).
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/propertyset.h"
#include "platform/propertystore/propertyvalue.h"
#include "platform/propertystore/propertystore.h"
#include "oletree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Builds the path of a fixture under the source directory named by the environment variable; if
// the variable is unset, qEnvironmentVariable yields an empty string and the path starts at
// "/tests/fixtures/".
QString fixture(const QString &name)
{
    return qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// Gives each test its own writable copy, so commits never touch the shared fixtures; the path is
// returned even when the copy fails, and the EXPECT_TRUE records the failure without stopping the
// test.
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(fixture(name), target));
    // Sets a known mode (owner read and write, group read), which CommitChangesOnlyWhatChanged
    // later checks is kept after a commit.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return target;
}

std::unique_ptr<PropertyDocument> open(const QString &path)
{
    // Each call asks the factory for a new reader, so reopening after a commit reads what reached
    // the disk rather than any cached state.
    return createPropertyReader()->getdocumentproperties(path);
}

const QStringList kBuiltIns = {"Title", "Subject", "Author", "Keywords", "Comments",
                               "LastEditedBy", "Category", "Manager", "Company", "Version"};

// Every property of every section, by "section/id", as stored.
std::map<QString, QByteArray> storedProperties(const QString &path)
{
    // Keys are the section's format id in hex, a slash, then the property id; the tests compare
    // these maps before and after a commit.
    std::map<QString, QByteArray> out;
    const auto streams = CompoundFile::readPropertyStreams(path);
    // Each stream that exists is parsed and searched for all three section ids, so a section is
    // found whichever stream holds it; a missing stream is skipped.
    for (const auto *stream : {&streams.summary, &streams.documentSummary}) {
        if (!*stream)
            continue;
        const PropertySet set = PropertySet::parse(**stream);
        for (const QByteArray &fmtid : {PropertySet::summaryFmtid(), PropertySet::documentSummaryFmtid(),
                                        PropertySet::userDefinedFmtid()}) {
            if (const PropertySection *s = set.section(fmtid)) {
                for (const auto &e : s->entries())
                    out[QString::fromLatin1(fmtid.toHex()) + u'/' + QString::number(e.id)] =
                        QByteArray(e.data.constData(), e.data.size()); // outlives the set
            }
        }
    }
    return out;
}

// One fixture file with the text expected for some of its built-in and custom properties;
// properties not listed are not checked.
struct Expected {
    QString file;
    std::map<QString, QString> builtIns;
    std::map<QString, QString> customs;
};

// Values are the text form the store returns: numbers as decimals, dates as UTC with a trailing Z,
// and booleans as "True" or "False"; an empty string stands for a built-in that is blank or
// absent.
const std::vector<Expected> kExpected = {
    {"sample.doc",
     {{"Title", "Sample title"}, {"Subject", "Sample subject"}, {"Author", "Ann Author"}, {"Keywords", "alpha"},
      {"Comments", "Sample comments"}, {"LastEditedBy", "Ed Editor"}, {"Company", ""}, {"Version", ""}},
     {{"Description", "A sample document for the property store"}, {"Copyright", "(c) BRCT"},
      {"Language", "en-us"}, {"document number", "42"}, {"Ratio", "3.5"}, {"Reviewed", "2024-05-31T14:03:00Z"},
      {"Approved", "True"}, {"Draft", "False"}}},
    {"sample.xls",
     {{"Title", "Sample workbook"}, {"Author", "Ann Author"}},
     {{"document number", "42"}, {"Reviewed", "2024-05-31T14:03:00Z"}, {"Approved", "True"}}},
    {"sample.ppt",
     {{"Title", "Sample slides"}, {"LastEditedBy", "Ed Editor"}},
     {{"Ratio", "3.5"}, {"Draft", "False"}, {"Language", "en-us"}}},
    {"unicode.doc",
     {{"Title", "Café crème – Ελληνικά 日本語"}, {"Subject", "Θέμα: δοκιμή"}, {"Author", "Zoë Ærøskøbing"},
      {"Keywords", "naïve; 中文"}, {"Comments", "Ünïcödé comments ✓"}, {"LastEditedBy", "Ελένη Παπαδοπούλου"}},
     {{"Description", "Résumé — 説明"}, {"Ελληνικά", "Καλημέρα κόσμε"}, {"日本語の名前", "東京都"}, {"Ville", "Besançon"}}},
    {"embedded.doc", {{"Title", "Embedded object"}}, {{"Description", "Holds an embedded spreadsheet object"}}},
    {"nocustom.xls", {{"Title", "No custom properties"}, {"Comments", "A workbook without custom properties"}}, {}},
};

TEST(PropertyStore, ReadsFixtures)
{
    // For each fixture, every listed value must match, an empty custom map means the document has
    // no custom names at all, and reading alone must leave the document clean.
    for (const Expected &e : kExpected) {
        SCOPED_TRACE(e.file.toStdString());
        const auto doc = open(fixture(e.file));
        for (const auto &[name, value] : e.builtIns)
            EXPECT_EQ(doc->builtIn(name), value) << name.toStdString();
        for (const auto &[name, value] : e.customs)
            EXPECT_EQ(doc->customValue(name), value) << name.toStdString();
        if (e.customs.empty()) {
            EXPECT_TRUE(doc->customNames().isEmpty());
        }
        EXPECT_FALSE(doc->isDirty());
    }
}

// Lookups for built-in and custom names ignore case, and adding a custom whose name matches an
// existing one in another case is refused.
TEST(PropertyStore, NamesMatchWithoutRegardToCase)
{
    const auto doc = open(fixture("sample.doc"));
    EXPECT_EQ(doc->builtIn("title"), "Sample title");
    EXPECT_EQ(doc->builtIn("LASTEDITEDBY"), "Ed Editor");
    EXPECT_EQ(doc->customValue("DOCUMENT NUMBER"), "42");
    EXPECT_TRUE(doc->hasCustom("description"));
    EXPECT_THROW(doc->addCustom("COPYRIGHT", "x"), PropertyError);
    const auto greek = open(fixture("unicode.doc"));
    EXPECT_EQ(greek->customValue("ΕΛΛΗΝΙΚΆ"), "Καλημέρα κόσμε"); // Unicode case folding
}

// LibreOffice keeps custom names that differ only in case ("MixedCase", "mixedCase") as two
// properties: the exact case reaches each, another case the first, and each is written alone.
TEST(PropertyStore, CustomNamesDifferingInCaseFromLibreOffice)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "mixedcase.doc");
    {
        const auto doc = open(path);
        EXPECT_EQ(doc->customValue("MixedCase"), "upper");
        EXPECT_EQ(doc->customValue("mixedCase"), "lower");
        EXPECT_EQ(doc->customValue("MIXEDCASE"), "upper");
        // Setting through the exact lower-case name changes only that property, and the commit
        // must write both back as separate entries.
        doc->setCustomValue("mixedCase", "changed");
        doc->commit();
    }
    const auto back = open(path);
    EXPECT_EQ(back->customValue("MixedCase"), "upper");
    EXPECT_EQ(back->customValue("mixedCase"), "changed");
    // Filtering without regard to case must still find two names after the round trip.
    EXPECT_EQ(back->customNames().filter("mixedcase", Qt::CaseInsensitive).size(), 2);
}

// Every call here throws, and a call that fails must leave nothing pending, as the final isDirty
// check shows.
TEST(PropertyStore, FailsForMissingAndUnknown)
{
    const auto doc = open(fixture("sample.doc"));
    EXPECT_THROW(doc->customValue("No such"), PropertyError);
    EXPECT_THROW(doc->setCustomValue("No such", "x"), PropertyError);
    EXPECT_THROW(doc->removeCustom("No such"), PropertyError);
    EXPECT_THROW(doc->builtIn("Colour"), PropertyError);
    EXPECT_THROW(doc->addCustom("", "x"), PropertyError);
    EXPECT_THROW(doc->setBuiltIn("Title", QString("a") + QChar(0) + "b"), PropertyError); // would be cut
    EXPECT_THROW(doc->addCustom("New", QString("a") + QChar(0)), PropertyError);
    EXPECT_FALSE(doc->isDirty());
    const auto ppt = open(fixture("sample.ppt"));
    EXPECT_THROW(ppt->customValue("_PID_HLINKS"), PropertyError); // binary: no text form
}

// One change, committed, read back through a new reader; every other stream and storage
// and every untouched property must be byte-identical.
struct Change {
    // Label added to SCOPED_TRACE so a failure names the change.
    const char *what;
    // Makes the change on an open document.
    std::function<void(PropertyDocument &)> apply;
    // Verifies the change; it runs both on the committing document and after reopening.
    std::function<void(PropertyDocument &)> check;
    QStringList touched; // "section/id" keys allowed to differ ("*user" for the whole user section)
};

// Hex forms of the three section ids, matching the key prefixes that storedProperties builds.
const QString kSummary = QString::fromLatin1(PropertySet::summaryFmtid().toHex());
const QString kDocSummary = QString::fromLatin1(PropertySet::documentSummaryFmtid().toHex());
const QString kUser = QString::fromLatin1(PropertySet::userDefinedFmtid().toHex());

std::vector<Change> changes()
{
    // Each change lists the only stored keys it may alter; "*user" lets any key in the
    // user-defined section differ, since adding a custom changes entries there. "clear Author"
    // also sets the name in lower case.
    return {
        {"set Title", [](PropertyDocument &d) { d.setBuiltIn("Title", "New title"); },
         [](PropertyDocument &d) { EXPECT_EQ(d.builtIn("Title"), "New title"); }, {kSummary + "/2"}},
        {"clear Author", [](PropertyDocument &d) { d.setBuiltIn("author", ""); },
         [](PropertyDocument &d) { EXPECT_EQ(d.builtIn("Author"), ""); }, {kSummary + "/4"}},
        {"set Company and Version",
         [](PropertyDocument &d) {
             d.setBuiltIn("Company", "BRCT Ltd");
             d.setBuiltIn("Version", "1.2 draft");
         },
         [](PropertyDocument &d) {
             EXPECT_EQ(d.builtIn("Company"), "BRCT Ltd");
             EXPECT_EQ(d.builtIn("Version"), "1.2 draft");
         },
         {kDocSummary + "/15", kDocSummary + "/29"}},
        {"add custom", [](PropertyDocument &d) { d.addCustom("Reviewer", "Kim"); },
         [](PropertyDocument &d) { EXPECT_EQ(d.customValue("reviewer"), "Kim"); }, {"*user"}},
        {"add Greek custom", [](PropertyDocument &d) { d.addCustom("Γλώσσα", "ελληνικά 日本"); },
         [](PropertyDocument &d) { EXPECT_EQ(d.customValue("Γλώσσα"), "ελληνικά 日本"); }, {"*user"}},
    };
}

TEST(PropertyStore, CommitChangesOnlyWhatChanged)
{
    // Every change runs on every fixture in a fresh temporary copy, so one change never sees
    // another's result.
    for (const char *file : {"sample.doc", "sample.xls", "sample.ppt", "unicode.doc", "embedded.doc", "nocustom.xls"}) {
        for (const Change &c : changes()) {
            SCOPED_TRACE(std::string(file) + ": " + c.what);
            QTemporaryDir dir;
            const QString path = copyFixture(dir, file);
            const auto treeBefore = readOleTree(path);
            const auto propsBefore = storedProperties(path);
            {
                // The document is scoped to this block so it is released before the file is
                // reopened and inspected.
                auto doc = open(path);
                c.apply(*doc);
                EXPECT_TRUE(doc->isDirty());
                doc->commit();
                EXPECT_FALSE(doc->isDirty());
                c.check(*doc);
            }
            auto doc = open(path);
            c.check(*doc);
            const auto treeAfter = readOleTree(path);
            // The two property-set streams are the only entries allowed to change; every other
            // stream and storage must be present and equal to its earlier state.
            for (const auto &[name, node] : treeBefore) {
                if (name == QLatin1String("\005SummaryInformation") || name == QLatin1String("\005DocumentSummaryInformation"))
                    continue;
                ASSERT_TRUE(treeAfter.count(name)) << name.toStdString();
                EXPECT_TRUE(treeAfter.at(name) == node) << name.toStdString();
            }
            // Every earlier name being present and the sizes being equal together mean no entry
            // was added or removed.
            EXPECT_EQ(treeAfter.size(), treeBefore.size());
            const auto propsAfter = storedProperties(path);
            // Only keys that existed before are checked: a key that is not allowed to change must
            // still be stored with identical bytes, while new keys are not checked here.
            for (const auto &[key, bytes] : propsBefore) {
                const bool allowed = c.touched.contains(key) || (c.touched.contains("*user") && key.startsWith(kUser));
                if (!allowed) {
                    EXPECT_TRUE(propsAfter.count(key) && propsAfter.at(key) == bytes) << key.toStdString();
                }
            }
            // Qt reports the current user's bits (ReadUser, WriteUser) alongside the owner bits
            // for a file the user owns, so this is the mode copyFixture set, kept across the
            // commit.
            EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadUser | QFile::WriteUser);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
        }
    }
}

TEST(PropertyStore, EmbeddedObjectStorageHasItsClassId)
{
    // Guards the comparison above: the embedded object's storage really carries a class id.
    const auto tree = readOleTree(fixture("embedded.doc"));
    // The embedded object's storage, as named in the fixture's tree.
    const auto it = tree.find(QStringLiteral("ObjectPool/_2147483647"));
    ASSERT_NE(it, tree.end());
    EXPECT_TRUE(it->second.storage);
    // A class id of all zero bytes would mean the tree comparison above never checked a class id.
    EXPECT_NE(it->second.classId, QByteArray(16, '\0'));
    EXPECT_TRUE(tree.count(QStringLiteral("ObjectPool/_2147483647/\005SummaryInformation")));
}

TEST(PropertyStore, CustomValuesKeepTheirTypeWhenTheTextFits)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "sample.doc");
    // A custom name, its new text, and the type the stored value must have after the commit.
    struct Case {
        const char *name, *value;
        quint16 type;
    };
    const std::vector<Case> cases = {
        {"document number", "43", PropertyValue::R8}, // LibreOffice stores numbers as reals
        {"Ratio", "0.25", PropertyValue::R8},
        {"Reviewed", "2025-01-02T03:04:05Z", PropertyValue::FileTime},
        {"Approved", "False", PropertyValue::Bool},
        {"Draft", "yes", PropertyValue::LpStr}, // not a boolean's text: becomes text
        {"Language", "fr-fr", PropertyValue::LpStr},
    };
    {
        auto doc = open(path);
        for (const Case &c : cases)
            doc->setCustomValue(c.name, c.value);
    } // release commits
    auto doc = open(path);
    // Reads the stream directly, outside the document, to see the type code that was actually
    // written.
    const auto streams = CompoundFile::readPropertyStreams(path);
    const PropertySet set = PropertySet::parse(*streams.documentSummary);
    const PropertySection *user = set.section(PropertySet::userDefinedFmtid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc->customValue(c.name), c.value);
        // The id is found by matching the exact name in the section's dictionary; it stays 0 when
        // no name matches.
        quint32 id = 0;
        for (const auto &[i, n] : user->names())
            if (n == c.name)
                id = i;
        ASSERT_TRUE(user->find(id));
        EXPECT_EQ(PropertyValue::type(user->find(id)->data), c.type);
    }
}

TEST(PropertyStore, RemoveAndReaddCustom)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "sample.xls");
    {
        auto doc = open(path);
        // Removal matches the name without regard to case, and the name can be added again in the
        // same session.
        doc->removeCustom("COPYRIGHT");
        EXPECT_FALSE(doc->hasCustom("Copyright"));
        EXPECT_THROW(doc->customValue("Copyright"), PropertyError);
        doc->addCustom("Copyright", "(c) 2026");
        doc->removeCustom("Draft");
        doc->commit();
    }
    auto doc = open(path);
    EXPECT_EQ(doc->customValue("Copyright"), "(c) 2026");
    EXPECT_FALSE(doc->hasCustom("Draft"));
    EXPECT_EQ(doc->customNames().size(), 7);
}

TEST(PropertyStore, DiscardAndUnchangedWritesLeaveTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "sample.doc");
    // Keeps the whole file so it can be compared byte for byte after the document is released.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        auto doc = open(path);
        // Setting a value to what it already is, or blanking a built-in that is already absent,
        // must not mark the document dirty.
        doc->setBuiltIn("Title", "Sample title"); // same value
        doc->setCustomValue("Language", "en-us");
        doc->setBuiltIn("Manager", ""); // absent already
        EXPECT_FALSE(doc->isDirty());
        doc->setBuiltIn("Title", "Other");
        // Discard drops the pending Title change, so the release that follows has nothing to
        // write.
        doc->discard();
        EXPECT_EQ(doc->builtIn("Title"), "Sample title");
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(PropertyStore, DocumentWithoutPropertyStreamsGetsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.xls");
    // Builds a file with no property-set streams by copying the fixture's tree without them; the
    // other streams are kept as they were.
    auto tree = readOleTree(fixture("nocustom.xls"));
    tree.erase(QStringLiteral("\005SummaryInformation"));
    tree.erase(QStringLiteral("\005DocumentSummaryInformation"));
    writeOleTree(path, tree);
    {
        auto doc = open(path);
        EXPECT_EQ(doc->builtIn("Title"), "");
        EXPECT_TRUE(doc->customNames().isEmpty());
        // Setting built-ins and adding a custom must create the missing streams on commit.
        doc->setBuiltIn("Title", "Τίτλος");
        doc->setBuiltIn("Manager", "Mgr");
        doc->addCustom("Language", "en-us");
        doc->commit();
    }
    auto doc = open(path);
    EXPECT_EQ(doc->builtIn("Title"), "Τίτλος");
    EXPECT_EQ(doc->builtIn("Manager"), "Mgr");
    EXPECT_EQ(doc->customValue("language"), "en-us");
    // Creating the streams must leave the workbook stream unchanged.
    EXPECT_TRUE(readOleTree(path).at("Workbook") == tree.at("Workbook"));
}

TEST(PropertyStore, FailedCommitLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "embedded.doc");
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QString seenTemp;
    // The hook receives the temporary file's path during the commit; throwing from it makes the
    // commit fail after the temporary exists but before the original is replaced.
    CompoundFile::setCommitHook([&](const QString &tmp) {
        seenTemp = tmp;
        EXPECT_TRUE(QFile::exists(tmp));
        throw PropertyError("disk full");
    });
    {
        auto doc = open(path);
        doc->setBuiltIn("Title", "Never written");
        EXPECT_THROW(doc->commit(), PropertyError);
        // A failed commit keeps the pending changes.
        EXPECT_TRUE(doc->isDirty());
    } // the release tries again, fails again, and says nothing
    // The hook is shared by every later commit, so it is cleared before any further use.
    CompoundFile::setCommitHook(nullptr);
    EXPECT_FALSE(seenTemp.isEmpty());
    // The temporary seen by the hook must be gone, the original unchanged, and no other file left
    // in the directory.
    EXPECT_FALSE(QFile::exists(seenTemp));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(PropertyStore, ReadOnlyDocumentIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "sample.xls");
    // Removes write permission so the commit cannot replace the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    auto doc = open(path);
    doc->setBuiltIn("Title", "Changed");
    EXPECT_THROW(doc->commit(), PropertyError);
    // Without discard, releasing the document would try the commit again.
    doc->discard();
    // The copy must still match the fixture byte for byte.
    QFile a(path), b(fixture("sample.xls"));
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(PropertyStore, ReaderFactoryCanBeReplaced)
{
    // The unary plus turns the captureless lambda into a plain function pointer for the factory
    // setter.
    const auto failing = +[]() -> std::unique_ptr<PropertyReader> { throw PropertyError("no reader"); };
    setPropertyReaderFactory(failing);
    EXPECT_THROW(createPropertyReader(), PropertyError);
    // Passing nullptr brings back a working default factory, which later tests need through
    // open().
    setPropertyReaderFactory(nullptr);
    EXPECT_NO_THROW(createPropertyReader());
}

} // namespace
