// The search's reading pass and matching rule on copies of real documents, without a window.
#include "tests/explorer/builder/builderfixture.h"

#include "explorer/search/foundfilelist.h"
#include "explorer/search/matchpass.h"
#include "explorer/search/resulthandover.h"
#include "explorer/shared/progresssink.h"
#include "platform/folderwalker.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <gtest/gtest.h>

namespace {

// Sets built-ins ("Title") and custom properties ("+Name") of a document and saves it.
void setProperties(const QString &path, const QList<std::pair<QString, QString>> &values)
{
    // Names that start with '+' target a custom property, which is updated if present and added
    // otherwise; all other names set a built-in. For example "+Title" sets a custom Title while
    // "Title" sets the built-in one, and commit writes both to the file.
    auto doc = createPropertyReader()->getdocumentproperties(path);
    for (const auto &[name, value] : values) {
        if (name.startsWith(QLatin1Char('+'))) {
            const QString custom = name.mid(1);
            if (doc->hasCustom(custom))
                doc->setCustomValue(custom, value);
            else
                doc->addCustom(custom, value);
        } else {
            doc->setBuiltIn(name, value);
        }
    }
    doc->commit();
}

// A progress sink that clears the running flag when the n-th document is completed.
class StoppingProgress : public RecordingProgress {
public:
    // Holds a reference to the same running flag that is passed to run, so clearing it here is
    // seen by the pass.
    StoppingProgress(bool &running, int stopAfter) : m_running(running), m_stopAfter(stopAfter) {}
    void step() override
    {
        RecordingProgress::step();
        // The base class counts the completion first; with stopAfter 3, the flag drops as the
        // third document completes.
        if (completed == m_stopAfter)
            m_running = false;
    }

private:
    bool &m_running;
    int m_stopAfter;
};

// A reader factory that always throws, so a pass given it fails as soon as it tries to make a
// reader.
std::unique_ptr<PropertyReader> noReader()
{
    throw PropertyError(QStringLiteral("no reader here"));
}

// Keeps the matching statuses in their original order.
QStringList statusesStartingWith(const QStringList &statuses, const QString &prefix)
{
    QStringList out;
    for (const QString &s : statuses)
        if (s.startsWith(prefix))
            out << s;
    return out;
}

// Each test gets a fresh folder holding budget.doc, a copy of sample.doc with the properties below
// written into it.
class SearchMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc = copyFixture(dir, QStringLiteral("sample.doc"), QStringLiteral("budget.doc"));
        ASSERT_FALSE(doc.isEmpty());
        // The values are chosen to probe the rule: Author ends in a space, Subject starts with a
        // capital accented letter, the custom Title differs from the built-in one, and Owner
        // contains '='.
        setProperties(doc, {{QStringLiteral("Title"), QStringLiteral("Annual Budget 2001")},
                            {QStringLiteral("Author"), QStringLiteral("Smith ")},
                            {QStringLiteral("Subject"), QStringLiteral("Élan vital")},
                            {QStringLiteral("+Title"), QStringLiteral("custom title")},
                            {QStringLiteral("+PageCount"), QStringLiteral("12")},
                            {QStringLiteral("+Owner"), QStringLiteral("Dept = Finance")}});
    }

    QTemporaryDir dir;
    QString doc;
    RecordingProgress progress;
    RecordingMessages messages;
};

} // namespace

TEST_F(SearchMatch, MatchingRuleOnARealDocument)
{
    const struct {
        const char *name, *value;
        bool exact, holds;
    } cases[] = {
        {"Title", "budget", false, true},              // containment
        {"Title", "budget", true, false},              // exact needs the whole value
        {"Title", "ANNUAL BUDGET 2001", true, true},   // a to z compare without case
        {"Title", "annual budget 2001", true, true},
        {"Title", "custom title", false, false},       // the built-in wins over a custom "Title"
        {"Author", "Smith", true, false},              // the document's value is not trimmed
        {"Author", "Smith ", true, true},
        {"Author", "smith", false, true},
        {"Subject", "élan", false, false},             // accented letters must agree in case
        {"Subject", "Élan", false, true},
        {"Keywords", "alpha", true, true},             // untouched fixture value
        {"Category", "x", false, false},               // empty built-in fails
        {"PageCount", "12", true, true},               // not a built-in: a custom property
        {"LastEditedBy", "Ed", false, false},          // no custom of that name, the built-in is not read
        {"Copyright", "brct", false, true},            // custom, without regard to case
        {"copyright", "(C) brct", true, true},
        {"Owner", "Dept = Finance", true, true},       // "=" in a value survives
        {"Missing", "x", false, false},
    };
    // One reader opens the document once; criterionHolds is called directly, with no pass around
    // it.
    auto document = createPropertyReader()->getdocumentproperties(doc);
    for (const auto &c : cases) {
        const SearchCriterion criterion {QString::fromUtf8(c.name), QString::fromUtf8(c.value)};
        EXPECT_EQ(MatchPass::criterionHolds(*document, criterion, c.exact), c.holds)
            << c.name << " / " << c.value << (c.exact ? " exact" : "");
    }
}

TEST_F(SearchMatch, CriteriaWithABlankNameOrValueAreDroppedAndTheRestTrimmed)
{
    const QList<SearchCriterion> in {{QStringLiteral(" Title "), QStringLiteral(" a=b ")},
                                     {QStringLiteral("Author"), QStringLiteral("  ")},
                                     {QStringLiteral(" "), QStringLiteral("x")},
                                     {QStringLiteral("Subject"), QStringLiteral("s")}};
    const QList<SearchCriterion> expected {{QStringLiteral("Title"), QStringLiteral("a=b")},
                                           {QStringLiteral("Subject"), QStringLiteral("s")}};
    // Both parts are trimmed and a pair is dropped when either part ends up empty; an inner '='
    // survives, and the kept pairs stay in order.
    EXPECT_EQ(MatchPass::usableCriteria(in), expected);
}

TEST_F(SearchMatch, PassReadsKindByKindKeepsMatchesAndSkipsWhatCannotBeOpened)
{
    const QString xls = copyFixture(dir, QStringLiteral("sample.xls"), QStringLiteral("book.xls"));
    // The upper-case ".PPT" is still read as a presentation.
    const QString ppt = copyFixture(dir, QStringLiteral("sample.ppt"), QStringLiteral("slides.PPT"));
    const QString other = copyFixture(dir, QStringLiteral("nocustom.xls"));
    const QString fake = dir.filePath(QStringLiteral("fake.doc"));
    // A .doc file that is not a compound file cannot be opened and lands in unopened.
    ASSERT_TRUE(putBytes(fake, "plain text, no compound file"));
    // notes.txt is never created, and its extension is none of the three kinds, so no opening is
    // attempted for it.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));

    bool exact = false, running = true;
    MatchPass pass(progress, messages);
    // The input order is mixed on purpose; the statuses below show the pass reading kind by kind.
    const QStringList found {doc, fake, ppt, text, xls, other};
    const MatchReport r = pass.run(found, {{QStringLiteral("Author"), QStringLiteral("ann")}, {QStringLiteral("Copyright"), QStringLiteral("BRCT")}},
                                   exact, running);
    // .xls first, then .doc, then .ppt; every kept path once.
    EXPECT_EQ(r.matched, QStringList({xls, ppt}));
    EXPECT_EQ(r.unopened, QStringList {fake});
    // Four documents opened: book.xls, nocustom.xls, budget.doc and slides.PPT; fake.doc failed
    // and notes.txt was never tried.
    EXPECT_EQ(r.opened, 4);
    EXPECT_FALSE(r.stopped || r.readerFailed || r.matchAll || r.nothingOpened());
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_EQ(statusesStartingWith(progress.statuses, QStringLiteral("Opening Document: ")),
              QStringList({QStringLiteral("Opening Document: ") + xls, QStringLiteral("Opening Document: ") + other,
                           QStringLiteral("Opening Document: ") + doc, QStringLiteral("Opening Document: ") + fake,
                           QStringLiteral("Opening Document: ") + ppt}));
    EXPECT_EQ(progress.statuses.first(), QStringLiteral("Building Office Document List"));
    // "0 of 5" shows the count before the first completion, and the 5 leaves out the text file.
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Completed File: 0 of 5 ") + xls));
    EXPECT_EQ(progress.statuses.last(), QStringLiteral("Office Document List Build Complete"));
    EXPECT_EQ(progress.total, 5);
    EXPECT_EQ(progress.completed, 4); // the unopened document is not counted
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.caption, QStringLiteral("Reading Documents, Please Wait ...")); // its own, not the last pass's
    // Reading wrote nothing.
    EXPECT_EQ(createPropertyReader()->getdocumentproperties(xls)->builtIn(QStringLiteral("Title")), QStringLiteral("Sample workbook"));
}

TEST_F(SearchMatch, EveryDocumentUnopenedIsToldApartFromNoMatch)
{
    const QString a = dir.filePath(QStringLiteral("a.doc")), b = dir.filePath(QStringLiteral("b.xls"));
    // A one-byte .doc and an empty .xls, neither of which can be opened.
    ASSERT_TRUE(putBytes(a, "x"));
    ASSERT_TRUE(putBytes(b, ""));
    bool exact = true, running = true;
    MatchPass pass(progress, messages);
    const QList<SearchCriterion> criteria {{QStringLiteral("Title"), QStringLiteral("nothing like it")}};
    const MatchReport failed = pass.run({a, b}, criteria, exact, running);
    // nothingOpened holds only when no document opened; the second run opens budget.doc, so "no
    // match" stays distinct from "nothing readable".
    EXPECT_TRUE(failed.nothingOpened());
    const MatchReport none = pass.run({a, doc}, criteria, exact, running);
    EXPECT_TRUE(none.matched.isEmpty());
    EXPECT_FALSE(none.nothingOpened());
}

TEST_F(SearchMatch, WithoutCriteriaEveryDocumentIsKeptUnread)
{
    bool exact = false, running = true;
    MatchPass pass(progress, messages, &noReader); // a reader would fail: none is made
    const QStringList found {doc, dir.filePath(QStringLiteral("a.XLS")), dir.filePath(QStringLiteral("b.txt")),
                             dir.filePath(QStringLiteral("c.ppt"))};
    // After trimming, both criteria are blank and dropped, so the pass keeps every document
    // without making a reader.
    const MatchReport r = pass.run(found, {{QStringLiteral("Title"), QString()}, {QString(), QStringLiteral("v")}}, exact, running);
    EXPECT_TRUE(r.matchAll);
    // a.XLS and c.ppt are kept although they do not exist, because only the extension, compared
    // without case, is checked; b.txt is dropped.
    EXPECT_EQ(r.matched, QStringList({found[0], found[1], found[3]}));
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.total, 0);
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(SearchMatch, StopEndsThePassAfterTheCurrentDocument)
{
    QStringList found;
    for (int i = 0; i < 10; ++i)
        found << copyFixture(dir, QStringLiteral("sample.doc"), QStringLiteral("d%1.doc").arg(i));
    bool exact = false, running = true;
    StoppingProgress stopping(running, 3);
    MatchPass pass(stopping, messages);
    const MatchReport r = pass.run(found, {{QStringLiteral("Author"), QStringLiteral("Ann")}}, exact, running);
    EXPECT_TRUE(r.stopped);
    // The stop takes effect once the third document completes, so no fourth document is opened.
    EXPECT_EQ(r.matched, found.mid(0, 3));
    EXPECT_EQ(statusesStartingWith(stopping.statuses, QStringLiteral("Opening Document: ")).size(), 3);
    EXPECT_FALSE(stopping.visible);
}

TEST_F(SearchMatch, AReaderThatCannotBeMadeEndsThePassBeforeAnyDocument)
{
    const QString xls = copyFixture(dir, QStringLiteral("sample.xls"));
    bool exact = false, running = true;
    MatchPass pass(progress, messages, &noReader);
    const MatchReport r = pass.run({doc, xls}, {{QStringLiteral("Author"), QStringLiteral("a")}}, exact, running);
    EXPECT_TRUE(r.readerFailed);
    EXPECT_TRUE(r.matched.isEmpty());
    EXPECT_EQ(r.opened, 0);
    // The reader is made before any document; its failure shows one plain message and opens
    // nothing.
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Unable To Launch Microsoft Office Application")});
    EXPECT_EQ(messages.entries.first().kind, Messages::Kind::Plain);
    EXPECT_TRUE(statusesStartingWith(progress.statuses, QStringLiteral("Opening")).isEmpty());
    EXPECT_FALSE(progress.visible);
}

TEST(FoundFiles, KeepsEachPathOnceAndOnlyTheMasksExtensions)
{
    const struct {
        const char *masks, *folder, *name;
        bool kept;
    } cases[] = {
        {"*.doc", "/d", "a.doc", true},
        {"*.doc", "/d", "a.doc", false},   // delivered twice
        {"*.doc", "/d", "A.doc", true},    // another file on this file system
        {"*.doc", "/d/", "b.DOC", true},   // extension without regard to case; no doubled separator
        {"*.doc", "/d", "c.docx", false},  // only begins with the mask's extension
        {"*.doc", "/d", "doc", false},
        {"*.doc;*.xls;*.ppt", "/", "x.xls", true},
        {"*.doc;*.xls;*.ppt", "/e", "y.ppt", true},
        {"*.doc;*.xls;*.ppt", "/e", "y.pps", false},
    };
    FoundFileList list;
    QString masks;
    QStringList expected;
    // The cases run in order on one list; start() is called again only when the masks change,
    // which resets the list and the expected paths.
    for (const auto &c : cases) {
        if (masks != QLatin1String(c.masks)) {
            masks = QString::fromLatin1(c.masks);
            list.start(masks);
            expected.clear();
        }
        // Only the folder and name matter here; the other fields are zero or empty.
        const FoundFile hit {QString::fromLatin1(c.folder), QString::fromLatin1(c.name), 0, {}, {}};
        EXPECT_EQ(list.add(hit), c.kept) << c.masks << " " << c.folder << " " << c.name;
        if (c.kept)
            expected << FoundFileList::pathOf(hit);
    }
    EXPECT_EQ(list.paths(), expected);
    // After the last restart the first kept path is /x.xls, so start() dropped the earlier ones.
    EXPECT_EQ(expected.first(), QStringLiteral("/x.xls"));
}

TEST(FoundFiles, FileTypesAndTheirMasks)
{
    EXPECT_EQ(FoundFileList::fileTypeNames().size(), 4);
    EXPECT_EQ(FoundFileList::masksOf(0), QStringLiteral("*.doc"));
    EXPECT_EQ(FoundFileList::masksOf(1), QStringLiteral("*.xls"));
    EXPECT_EQ(FoundFileList::masksOf(2), QStringLiteral("*.ppt"));
    // The fourth type joins the three masks with ';', and indexes outside 0 to 3 give an empty
    // string.
    EXPECT_EQ(FoundFileList::masksOf(3), QStringLiteral("*.doc;*.xls;*.ppt"));
    EXPECT_EQ(FoundFileList::masksOf(-1), QString());
    EXPECT_EQ(FoundFileList::masksOf(4), QString());
}

TEST(ResultHandOver, PlaceholdersAreNeverHandedOn)
{
    // The second field marks an item as a placeholder.
    const ResultItem placeholder {QStringLiteral("No Files Found..."), true};
    const ResultItem a {QStringLiteral("/d/a.doc"), false}, b {QStringLiteral("/d/b.xls"), false};
    const struct {
        const char *what;
        QList<ResultItem> selected;
        ResultHandOver::Kind kind;
        QStringList files;
    } cases[] = {
        {"nothing selected", {}, ResultHandOver::Kind::Empty, {}},
        {"the placeholder alone", {placeholder}, ResultHandOver::Kind::Empty, {}},
        {"one document", {a}, ResultHandOver::Kind::ReadOne, {a.text}},
        {"several, in list order", {a, b}, ResultHandOver::Kind::Batch, {a.text, b.text}},
    };
    for (const auto &c : cases) {
        // forBuilder gives Empty when nothing real is selected, including the placeholder alone,
        // ReadOne for one document and Batch for more; documents lists the same files.
        const ResultHandOver h = ResultHandOver::forBuilder(c.selected);
        EXPECT_EQ(h.kind, c.kind) << c.what;
        EXPECT_EQ(h.files, c.files) << c.what;
        EXPECT_EQ(ResultHandOver::documents(c.selected), c.files) << c.what;
    }
}
