// The builder's read, update and removal passes on copies of real documents, without a window.
#include "builderfixture.h"

#include "explorer/builder/batchupdate.h"
#include "explorer/builder/propertyremoval.h"
#include "explorer/builder/readproperties.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <gtest/gtest.h>

namespace {

// Reads through whatever reader factory is installed at the time; the tests call it only after the
// factory is back to the default, so values are read back by the real reader and not by a test
// reader.
std::unique_ptr<PropertyDocument> open(const QString &path)
{
    return createPropertyReader()->getdocumentproperties(path);
}

// Turns an absent custom property into the text "<missing>", so an expectation can tell a property
// that is not there from one whose value is empty.
QString custom(const PropertyDocument &doc, const QString &name)
{
    return doc.hasCustom(name) ? doc.customValue(name) : QStringLiteral("<missing>");
}

// Each test gets fresh writable copies of the three sample documents in its own temporary folder,
// and recording sinks in place of the progress bar and the message boxes, so a pass runs without a
// window and its output can be compared as plain lists.
class BuilderPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        // copyFixture returns an empty path when a fixture cannot be copied; these asserts stop
        // the test before any pass is handed a path that does not exist.
        ASSERT_TRUE(dir.isValid());
        doc = copyFixture(dir, QStringLiteral("sample.doc"));
        xls = copyFixture(dir, QStringLiteral("sample.xls"));
        ppt = copyFixture(dir, QStringLiteral("sample.ppt"));
        ASSERT_FALSE(doc.isEmpty());
        ASSERT_FALSE(xls.isEmpty());
        ASSERT_FALSE(ppt.isEmpty());
    }
    // Several tests install their own reader factory; resetting it here keeps a throwing or
    // locking factory from reaching the next test when an assertion leaves a test before its own
    // reset.
    void TearDown() override { setPropertyReaderFactory(nullptr); }

    QTemporaryDir dir;
    QString doc, xls, ppt;
    RecordingProgress progress;
    RecordingMessages messages;
    // Passed by reference to every read and pass, which may keep it for reuse or release it; the
    // tests check which one happened.
    std::unique_ptr<PropertyReader> reader;
};

// The six row names cover each lookup rule: a name is trimmed and then matched exactly against
// built-in names (" Title " finds Title), any other name is looked up as a custom property
// ("title" is not the built-in, and no custom "title" exists, so it reads as empty), and an empty
// name gives no value at all.
TEST_F(BuilderPasses, ReadFillsFieldsAndNamedRows)
{
    const QStringList rows {QStringLiteral("Ratio"), QStringLiteral(" Title "), QStringLiteral("title"),
                            QStringLiteral("Description"), QString(), QStringLiteral("Nothing here")};
    const ReadProperties::Result r = ReadProperties::run(doc, rows, reader, messages);
    ASSERT_EQ(r.outcome, ReadProperties::Outcome::Read);
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(r.fields.title, QStringLiteral("Sample title"));
    EXPECT_EQ(r.fields.keywords, QStringLiteral("alpha"));
    EXPECT_EQ(r.fields.subject, QStringLiteral("Sample subject"));
    EXPECT_EQ(r.fields.comments, QStringLiteral("Sample comments"));
    EXPECT_EQ(r.fields.description, QStringLiteral("A sample document for the property store"));
    EXPECT_EQ(r.fields.copyright, QStringLiteral("(c) BRCT"));
    EXPECT_EQ(r.fields.language, QStringLiteral("en-us"));
    EXPECT_EQ(r.fields.documentNumber, QStringLiteral("42"));
    ASSERT_EQ(r.rowValues.size(), rows.size());
    // "Ratio" is a custom property of sample.doc and reads back as the text "3.5".
    EXPECT_EQ(r.rowValues[0], QStringLiteral("3.5"));
    EXPECT_EQ(r.rowValues[1], QStringLiteral("Sample title")); // built-in by its exact name
    EXPECT_EQ(r.rowValues[2], QString());                      // "title" is a custom name, missing
    EXPECT_EQ(r.rowValues[3], QStringLiteral("A sample document for the property store"));
    EXPECT_FALSE(r.rowValues[4].has_value()); // empty name: cell left alone
    EXPECT_EQ(r.rowValues[5], QString());
    EXPECT_TRUE(reader); // kept until the next read or pass
}

// A file that is not a compound document must end the read with NotOpened, exactly one error box,
// and a released reader, so the next read starts with a fresh one.
TEST_F(BuilderPasses, ReadOfUnopenableDocumentReportsOnceAndReleasesReader)
{
    const QString bad = dir.filePath(QStringLiteral("bad.doc"));
    ASSERT_TRUE(putBytes(bad, "not a compound file"));
    const ReadProperties::Result r = ReadProperties::run(bad, {QStringLiteral("Ratio")}, reader, messages);
    EXPECT_EQ(r.outcome, ReadProperties::Outcome::NotOpened);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Unable To Open Document - Error SelFile(1)")});
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Error);
    EXPECT_FALSE(reader);
}

// Three documents and six rows exercise the update rules; the pass works through the list from its
// end, so the order given as doc, xls, ppt is processed as ppt, xls, doc.
TEST_F(BuilderPasses, UpdateWritesKindsInOrderAndEveryValueReadsBack)
{
    BuilderFields f;
    f.title = QStringLiteral("Field title");
    f.keywords = QStringLiteral("one, two\r\nthree");
    f.author = QStringLiteral("Builder Author");
    f.company = QStringLiteral("BRCT");
    f.comments = QStringLiteral("  spaced comment ");
    f.description = QStringLiteral("New description");
    f.copyright = QStringLiteral("   "); // blanks are written as they are
    f.language = QStringLiteral("en-gb");
    f.documentNumber = QStringLiteral("DN-7");
    const QList<BuilderRow> rows {
        {QStringLiteral(" Category "), QStringLiteral(" Row category ")},
        {QStringLiteral("Title"), QStringLiteral("Row title")}, // a row overrides the field
        {QStringLiteral("title"), QStringLiteral("custom lower")},
        {QStringLiteral("Ratio"), QStringLiteral("7")},      // exists: add fails, set
        {QStringLiteral("Project"), QStringLiteral("Apollo")},
        {QStringLiteral("Skipped"), QStringLiteral("   ")}};
    const PassReport report = BatchUpdate(f, rows, progress, messages).run({doc, xls, ppt}, reader);

    EXPECT_EQ(report.stop, PassReport::Stop::None);
    EXPECT_EQ(report.updated, (QStringList {ppt, xls, doc}));
    // Builds the exact status sequence: one heading, four lines per document in processing order,
    // then the closing status.
    QStringList expected {QStringLiteral("Building Office Update List")};
    int n = 0;
    // n++ is a post-increment, so the first document reports "Completed File: 0 of 3" and the last
    // "2 of 3".
    for (const QString &p : {ppt, xls, doc}) {
        expected << QStringLiteral("Opening Document: ") + p << QStringLiteral("Updating Document: ") + p
                 << QStringLiteral("Saving Document Updates: ") + p
                 << QStringLiteral("Completed File: %1 of 3 ").arg(n++) + p;
    }
    expected << QStringLiteral("Update Complete");
    EXPECT_EQ(progress.statuses, expected);
    EXPECT_EQ(progress.caption, QStringLiteral("Update Complete"));
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.completed, 3);
    // At the end of the pass the progress window and its bar are both hidden, while the counters
    // keep their final values.
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(progress.barVisible);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Update Complete")});
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Information);
    // A batch pass releases the reader when it ends, unlike a successful single read.
    EXPECT_FALSE(reader);

    // Reopens each saved file to prove the values reached the disk and were not only held in
    // memory by the pass.
    for (const QString &p : {doc, xls, ppt}) {
        SCOPED_TRACE(p.toStdString());
        auto d = open(p);
        EXPECT_EQ(d->builtIn(QStringLiteral("Title")), QStringLiteral("Row title"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Keywords")), QStringLiteral("one, two\r\nthree"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Author")), QStringLiteral("Builder Author"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Company")), QStringLiteral("BRCT"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Comments")), QStringLiteral("  spaced comment "));
        EXPECT_EQ(d->builtIn(QStringLiteral("Category")), QStringLiteral("Row category"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Subject")), QStringLiteral("Sample subject")); // empty field keeps it
        EXPECT_EQ(custom(*d, QStringLiteral("Description")), QStringLiteral("New description"));
        EXPECT_EQ(custom(*d, QStringLiteral("Copyright")), QStringLiteral("   "));
        EXPECT_EQ(custom(*d, QStringLiteral("Language")), QStringLiteral("en-gb"));
        // The document-number field is stored as a custom property under the lower-case name
        // "document number".
        EXPECT_EQ(custom(*d, QStringLiteral("document number")), QStringLiteral("DN-7"));
        EXPECT_EQ(custom(*d, QStringLiteral("Project")), QStringLiteral("Apollo"));
        EXPECT_EQ(custom(*d, QStringLiteral("Ratio")), QStringLiteral("7"));
        EXPECT_EQ(custom(*d, QStringLiteral("Skipped")), QStringLiteral("<missing>"));
        // "title" matches the existing custom names without case only if one exists; here it is added.
        EXPECT_EQ(custom(*d, QStringLiteral("title")), QStringLiteral("custom lower"));
    }

    // Cross-checks the written metadata with an independent reader, soffice converting to flat
    // XML; the skip only drops these last checks, since every check above has already run.
    const QString meta = libreOfficeMeta(doc, QStringLiteral("fodt"));
    if (meta.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    EXPECT_TRUE(meta.contains(QStringLiteral("<dc:title>Row title</dc:title>"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("meta:name=\"Project\"")));
    EXPECT_TRUE(meta.contains(QStringLiteral(">Apollo<")));
    EXPECT_TRUE(meta.contains(QStringLiteral(">New description<")));
    // No empty check is needed here: had soffice been missing, the test would already have been
    // skipped above.
    const QString xlsMeta = libreOfficeMeta(xls, QStringLiteral("fods"));
    EXPECT_TRUE(xlsMeta.contains(QStringLiteral("<dc:title>Row title</dc:title>"))) << xlsMeta.toStdString();
    const QString pptMeta = libreOfficeMeta(ppt, QStringLiteral("fodp"));
    EXPECT_TRUE(pptMeta.contains(QStringLiteral(">Apollo<"))) << pptMeta.toStdString();
}

// The marker is a value that trims to "remove" in any case: a marked built-in is cleared, a marked
// custom property is removed, and unmarked values, including the title field, are not written.
TEST_F(BuilderPasses, RemovalClearsAndRemovesOnlyWhatIsMarked)
{
    BuilderFields f;
    f.title = QStringLiteral("New title"); // not written by a removal pass
    f.comments = QStringLiteral("  REMOVE ");
    f.description = QStringLiteral("remove");
    f.keywords = QStringLiteral("remove it"); // not the marker
    f.language = QStringLiteral("removed");
    // "Ratio" is removed; "Subject" is a built-in and is cleared; lower-case "author" is taken as
    // a custom name and, being missing, is dropped; the row without a name is ignored; "Approved"
    // is left alone because "keep" is not the marker.
    const QList<BuilderRow> rows {
        {QStringLiteral("Ratio"), QStringLiteral("Remove")},
        {QStringLiteral("Subject"), QStringLiteral("remove")},
        {QStringLiteral("author"), QStringLiteral("remove")}, // custom, missing: dropped
        {QString(), QStringLiteral("remove")},
        {QStringLiteral("Approved"), QStringLiteral("keep")}};
    const PassReport report = PropertyRemoval(f, rows, progress, messages).run({doc, ppt}, reader);
    EXPECT_EQ(report.stop, PassReport::Stop::None);
    EXPECT_EQ(progress.caption, QStringLiteral("Property Removal Complete"));
    EXPECT_EQ(progress.statuses.last(), QStringLiteral("Property Removal Complete"));
    // The caption and last status name the removal, yet the closing box still reads "Update
    // Complete".
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Update Complete")});

    for (const QString &p : {doc, ppt}) {
        SCOPED_TRACE(p.toStdString());
        auto d = open(p);
        EXPECT_EQ(d->builtIn(QStringLiteral("Comments")), QString());
        EXPECT_EQ(d->builtIn(QStringLiteral("Subject")), QString());
        // The title field was set, but a removal pass does not write it, so the fixture's own
        // title, which starts with "Sample", is still there.
        EXPECT_EQ(d->builtIn(QStringLiteral("Title")).left(6), QStringLiteral("Sample"));
        EXPECT_EQ(d->builtIn(QStringLiteral("Keywords")), QStringLiteral("alpha"));
        EXPECT_FALSE(d->hasCustom(QStringLiteral("Description")));
        EXPECT_FALSE(d->hasCustom(QStringLiteral("Ratio")));
        // "removed" is not the marker, so the Language custom property keeps its fixture value.
        EXPECT_EQ(custom(*d, QStringLiteral("Language")), QStringLiteral("en-us"));
        EXPECT_TRUE(d->hasCustom(QStringLiteral("Approved")));
    }
}

// Five entries: a file that is not a document, a .mdb path, a real document, a .docx path that
// does not exist, and an empty path; only the real document is updated, and the others are listed
// without stopping the pass.
TEST_F(BuilderPasses, UnopenableAndDatabasePathsAreReportedNotLost)
{
    const QString bad = dir.filePath(QStringLiteral("bad.doc"));
    ASSERT_TRUE(putBytes(bad, "plain text, not a document"));
    const QString mdb = dir.filePath(QStringLiteral("data.mdb"));
    const QString docx = dir.filePath(QStringLiteral("new.docx"));
    BuilderFields fields;
    fields.title = QStringLiteral("T");
    const PassReport report = BatchUpdate(fields, {}, progress, messages).run({bad, mdb, doc, docx, QString()}, reader);

    EXPECT_EQ(report.stop, PassReport::Stop::None);
    EXPECT_EQ(report.unopened, QStringList {bad});
    // .mdb and .docx are both sorted as not supported; the empty path appears in none of the
    // lists.
    EXPECT_EQ(report.notSupported, (QStringList {mdb, docx}));
    // The bar's total is 3 of the five entries, and .mdb is among those counted.
    EXPECT_EQ(progress.total, 3); // .mdb counts, as the bar always did
    // Only the real document completes, so it reports "0 of 3" although it is not first in the
    // list.
    EXPECT_EQ(progress.completed, 1);
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Opening Document: ") + bad));
    EXPECT_FALSE(progress.statuses.contains(QStringLiteral("Updating Document: ") + bad));
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Completed File: 0 of 3 ") + doc));
    // All problems go into one warning box that starts with "Update Complete" and names the
    // unopened file and the .mdb path.
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Warning);
    const QString text = messages.entries.at(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Update Complete")));
    EXPECT_TRUE(text.contains(QStringLiteral("could not be opened")));
    EXPECT_TRUE(text.contains(bad));
    EXPECT_TRUE(text.contains(mdb));
    EXPECT_EQ(open(doc)->builtIn(QStringLiteral("Title")), QStringLiteral("T"));
}

// With no files, the pass shows the "no files" box and then still shows "Update Complete", and it
// posts no status at all.
TEST_F(BuilderPasses, EmptyBatchShowsBothBoxes)
{
    BatchUpdate(BuilderFields {}, {}, progress, messages).run({}, reader);
    EXPECT_EQ(messages.texts(), (QStringList {QStringLiteral("There are no files selected for Update!"), QStringLiteral("Update Complete")}));
    EXPECT_TRUE(progress.statuses.isEmpty());
}

// A factory that throws, so that every attempt to create a reader fails.
std::unique_ptr<PropertyReader> throwingFactory()
{
    throw PropertyError(QStringLiteral("no reader here"));
}

// When no reader can be created, the pass stops with ReaderFailed, lists both files as not reached
// in processing order (xls before doc), shows the launch error followed by an error summary, and
// leaves the file byte for byte as it was.
TEST_F(BuilderPasses, MissingReaderIsAFailureAndTouchesNothing)
{
    const QByteArray before = fileBytes(doc);
    setPropertyReaderFactory(&throwingFactory);
    BuilderFields fields;
    fields.title = QStringLiteral("never written");
    const PassReport report = BatchUpdate(fields, {}, progress, messages).run({doc, xls}, reader);
    EXPECT_EQ(report.stop, PassReport::Stop::ReaderFailed);
    EXPECT_EQ(report.notReached, (QStringList {xls, doc}));
    ASSERT_EQ(messages.entries.size(), 2);
    EXPECT_EQ(messages.entries.at(0).text, QStringLiteral("Unable To Launch Microsoft Office Application"));
    EXPECT_EQ(messages.entries.at(1).kind, Messages::Kind::Error);
    EXPECT_TRUE(messages.entries.at(1).text.startsWith(QStringLiteral("Update Not Complete")));
    EXPECT_NE(progress.caption, QStringLiteral("Update Complete"));
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(fileBytes(doc), before);

    // The same failing factory makes a single read end with NoReader and the same launch message,
    // in a separate message sink.
    RecordingMessages readMessages;
    EXPECT_EQ(ReadProperties::run(doc, {}, reader, readMessages).outcome, ReadProperties::Outcome::NoReader);
    EXPECT_EQ(readMessages.texts(), QStringList {QStringLiteral("Unable To Launch Microsoft Office Application")});
}

// A real document whose custom property "Locked" can be neither added nor set.
class LockedDocument : public PropertyDocument {
public:
    // Takes ownership of the real document and passes every call through to it, except the writes
    // that are checked below.
    explicit LockedDocument(std::unique_ptr<PropertyDocument> inner) : m(std::move(inner)) {}
    QString path() const override { return m->path(); }
    QString builtIn(const QString &n) const override { return m->builtIn(n); }
    // Only the built-in "Company" refuses writes; this drives
    // FailedBuiltInWriteIsReportedNotHidden, and every other built-in passes through.
    void setBuiltIn(const QString &n, const QString &v) override
    {
        if (n == QLatin1String("Company"))
            throw PropertyError(QStringLiteral("company locked"));
        m->setBuiltIn(n, v);
    }
    QStringList customNames() const override { return m->customNames(); }
    bool hasCustom(const QString &n) const override { return m->hasCustom(n); }
    QString customValue(const QString &n) const override { return m->customValue(n); }
    // Both set and add refuse the name, so the pass cannot get past the lock by falling back from
    // add to set, as it does for "Ratio" in the update test.
    void setCustomValue(const QString &n, const QString &v) override { check(n); m->setCustomValue(n, v); }
    void addCustom(const QString &n, const QString &v) override { check(n); m->addCustom(n, v); }
    void removeCustom(const QString &n) override { m->removeCustom(n); }
    bool isDirty() const override { return m->isDirty(); }
    void commit() override { m->commit(); }
    void discard() override { m->discard(); }

private:
    // Compares case-sensitively and only against "Locked"; any other custom name is written
    // normally.
    static void check(const QString &n)
    {
        if (n == QLatin1String("Locked"))
            throw PropertyError(QStringLiteral("locked"));
    }
    // The wrapped real document receives commit and discard, so a discarded document keeps its
    // file as it was.
    std::unique_ptr<PropertyDocument> m;
};

class LockingReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        // Puts the default factory back before creating the real reader, or createPropertyReader
        // would return another LockingReader; it installs itself again afterwards for the next
        // document.
        setPropertyReaderFactory(nullptr);
        auto real = createPropertyReader()->getdocumentproperties(path);
        setPropertyReaderFactory(&factory);
        // Only .xls paths are wrapped; every other document is the real one, unchanged.
        if (path.endsWith(QLatin1String(".xls")))
            return std::make_unique<LockedDocument>(std::move(real));
        return real;
    }
    static std::unique_ptr<PropertyReader> factory() { return std::make_unique<LockingReader>(); }
};

// Processing order is ppt, xls, doc: ppt is updated and saved, xls fails on its "Locked" row, and
// the pass stops there, so doc is never reached.
TEST_F(BuilderPasses, FailedCustomWriteLeavesTheDocumentWholeAndNamesIt)
{
    const QByteArray xlsBefore = fileBytes(xls);
    const QByteArray docBefore = fileBytes(doc);
    setPropertyReaderFactory(&LockingReader::factory);
    BuilderFields fields;
    fields.title = QStringLiteral("Written before the failure");
    const QList<BuilderRow> rows {{QStringLiteral("Locked"), QStringLiteral("value")}};
    const PassReport report = BatchUpdate(fields, rows, progress, messages).run({doc, xls, ppt}, reader);
    setPropertyReaderFactory(nullptr);

    EXPECT_EQ(report.stop, PassReport::Stop::WriteFailed);
    EXPECT_EQ(report.failedDocument, xls);
    EXPECT_EQ(report.updated, QStringList {ppt});
    EXPECT_EQ(report.notReached, QStringList {doc});
    // The title was written to xls before the custom row failed, yet the file is unchanged: a
    // failure discards the whole document and does not commit part of it.
    EXPECT_EQ(fileBytes(xls), xlsBefore); // nothing of the failed document was committed
    EXPECT_EQ(fileBytes(doc), docBefore);
    EXPECT_EQ(open(ppt)->builtIn(QStringLiteral("Title")), QStringLiteral("Written before the failure"));
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Error);
    // The single error box names both the failed document and the property that could not be
    // written.
    EXPECT_TRUE(messages.entries.at(0).text.contains(xls));
    EXPECT_TRUE(messages.entries.at(0).text.contains(QStringLiteral("Locked")));
}

// A built-in that cannot be written is passed by, but the end of the pass says so: the
// rest of the document is saved and the box is no clean "Update Complete".
TEST_F(BuilderPasses, FailedBuiltInWriteIsReportedNotHidden)
{
    // Only xls is in the batch, and its Company refuses writes, while Title is written normally.
    setPropertyReaderFactory(&LockingReader::factory);
    BuilderFields fields;
    fields.title = QStringLiteral("Saved anyway");
    fields.company = QStringLiteral("Never written");
    const PassReport report = BatchUpdate(fields, {}, progress, messages).run({xls}, reader);
    setPropertyReaderFactory(nullptr);

    EXPECT_EQ(report.updated, QStringList {xls});
    ASSERT_EQ(report.builtInsNotWritten.size(), 1);
    // Each entry begins with the document path followed by ": " and the built-in's name.
    EXPECT_TRUE(report.builtInsNotWritten.at(0).startsWith(xls + QStringLiteral(": Company")));
    // The pass did not stop, but clean() still reports false because one built-in was not written,
    // which turns the closing box into a warning.
    EXPECT_FALSE(report.clean());
    EXPECT_EQ(open(xls)->builtIn(QStringLiteral("Title")), QStringLiteral("Saved anyway"));
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Warning);
    EXPECT_TRUE(messages.entries.at(0).text.contains(QStringLiteral("Company")));
}

// The marker check trims spaces and tabs and ignores case, but the rest must be the whole word:
// "removed", "remove it", "re move" and the empty text are not marked.
TEST(RemovalMarker, Cases)
{
    const struct {
        const char *text;
        bool marked;
    } cases[] = {{"remove", true}, {"  REMOVE  ", true}, {"Remove\t", true}, {"removed", false},
                 {"remove it", false}, {"", false}, {"re move", false}};
    for (const auto &c : cases)
        EXPECT_EQ(PropertyRemoval::isMarked(QString::fromUtf8(c.text)), c.marked) << c.text;
}

} // namespace
