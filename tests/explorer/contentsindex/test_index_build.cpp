// The reading pass and the HTML pages of the contents index, on a folder of real documents.
#include "indexfixture.h"

#include "explorer/contentsindex/indexhtmlbuilder.h"
#include "explorer/contentsindex/indexreadpass.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/textfile.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Short form of QString::fromUtf8, so literals holding non-ASCII text such as ü convert correctly.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Properties read from every document for the index entries.
const QStringList DisplayTags {s("Author"), s("Category"), s("Keywords"), s("Language"), s("Subject")};

// Collects .doc, .xls and .ppt files at any depth, sorted by path so every build sees the same
// order. misc/broken.doc matches by name and is included.
QStringList documentsUnder(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, {s("*.doc"), s("*.xls"), s("*.ppt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

// Description comes from Subject and classification from Category. The root, drive-path flag, page
// mode and sub folder go into the link settings, which buildPages also hands to the page builder
// as readLinks.
IndexEntrySettings entrySettings(const QString &root, bool useDrivePath, const IndexOutputSettings &output)
{
    IndexEntrySettings settings;
    settings.descriptionTag = s("Subject");
    settings.classificationTag = s("Category");
    settings.hideUnknown = output.hideUnknown;
    settings.link = {root, useDrivePath, output.multiPage, output.subFolder};
    return settings;
}

// Stops the pass once `after` documents are completed.
class StoppingProgress : public RecordingProgress {
public:
    // -1 never equals a completed count, so by default nothing is stopped.
    int after = -1;
    bool *running = nullptr;
    // Clears the shared running flag when the completed count reaches after; the pass sees it
    // through the callback that returns running.
    void step() override
    {
        RecordingProgress::step();
        if (completed == after)
            *running = false;
    }
};

class IndexBuild : public ::testing::Test {
protected:
    // The tree gives six paths: annual.doc, budget.xls, slides.ppt, plain.xls and the
    // hostile-named document, with broken.doc last. root ends with a slash.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        paths = makeIndexFixtureTree(dir);
        ASSERT_EQ(paths.size(), 6);
        root = dir.path() + QLatin1Char('/');
    }

    // Reads the tree and builds the pages; returns the index page's path.
    IndexHtmlReport buildPages(const IndexOutputSettings &output, bool useDrivePath,
                               const std::function<void(QList<IndexTreeNode> &)> &uncheck = {},
                               const IndexHtmlBuilder::PageWriter &writer = {})
    {
        // Emptied first, so a second build in one test does not add to the first.
        index.clear();
        const IndexEntrySettings settings = entrySettings(root, useDrivePath, output);
        IndexReadPass pass(progress, messages);
        readReport = pass.ReadIndexDocuments(documentsUnder(dir.path()), DisplayTags, IndexEntryWriter(settings), index,
                                             [] { return true; });
        // Unknown-category entries are moved to the end before the tree nodes are taken from the
        // index.
        index.moveUnknownLast();
        IndexHtmlInput input;
        input.startFolder = root;
        input.output = output;
        input.classificationTag = s("Category");
        input.nodes = index.treeNodes();
        // Optional hook that may change check states before the pages are built.
        if (uncheck)
            uncheck(input.nodes);
        input.index = &index;
        // The link settings used while reading; ChangedStartFolderAndNoFilesAreRefused shows that
        // a start folder differing from them is refused.
        input.readLinks = settings.link;
        return IndexHtmlBuilder(messages, writer).build(input);
    }

    QTemporaryDir dir;
    QString root;
    QStringList paths;
    CategoryIndex index;
    IndexReadReport readReport;
    RecordingProgress progress;
    RecordingMessages messages;
};

TEST_F(IndexBuild, PassReadsKindsInOrderFilesCategoriesAndListsUnopened)
{
    IndexOutputSettings output;
    output.multiPage = false;
    // In order: annual.doc, broken.doc, budget.xls, an .mdb path that does not exist, and
    // slides.ppt.
    const QStringList found {paths.at(0), paths.at(5), paths.at(1), s("/x/data.mdb"), paths.at(2)};
    IndexReadPass pass(progress, messages);
    const IndexReadReport report = pass.ReadIndexDocuments(found, DisplayTags, IndexEntryWriter(entrySettings(root, true, output)),
                                                           index, [] { return true; });
    // The total counts all five entries, the .mdb included. Only three documents complete:
    // broken.doc is opened but lands in unopened, and the .mdb is never opened.
    EXPECT_EQ(progress.total, 5);
    EXPECT_EQ(progress.completed, 3);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(report.read, 3);
    EXPECT_EQ(report.unopened, QStringList {paths.at(5)});
    const QStringList opening = progress.statuses.filter(s("Opening Document: "));
    // The opening order groups files by kind. The .xls comes first, then both .doc files in their
    // given order, then the .ppt.
    EXPECT_EQ(opening, (QStringList {s("Opening Document: ") + paths.at(1), s("Opening Document: ") + paths.at(0),
                                     s("Opening Document: ") + paths.at(5), s("Opening Document: ") + paths.at(2)}));
    // The first file completed is reported as 0 of 5.
    EXPECT_TRUE(progress.statuses.contains(s("Completed File: 0 of 5 ") + paths.at(1)));
    EXPECT_EQ(progress.statuses.last(), s("Office Document Index Build Complete"));

    // budget.xls (REPORTS) was met first, annual.doc joins it.
    ASSERT_EQ(index.categories().size(), 2);
    // The category keeps the spelling first met, REPORTS from budget.xls, and annual.doc's Reports
    // joins it. annual.doc is at 0 although it was read second, so the order within a category is
    // not reading order.
    EXPECT_EQ(index.categories().at(0).name, s("REPORTS"));
    EXPECT_EQ(index.categories().at(0).documents.size(), 2);
    EXPECT_EQ(index.categories().at(0).documents.at(0).linkText, s("Annual report"));
    // Only slides.ppt adds a second category; plain.xls is not in the list and broken.doc is not
    // read.
    EXPECT_EQ(index.categories().at(1).name, s("Alpha"));
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(IndexBuild, TagsLowerCaseRetryAndBuiltInsNeverFromCustom)
{
    const QString path = paths.at(1); // budget.xls
    {
        auto doc = createPropertyReader()->getdocumentproperties(path);
        doc->addCustom(s("project"), s("Apollo"));
        doc->addCustom(s("Title"), s("custom title"));
        doc->addCustom(s("Company"), s("custom company"));
        doc->commit();
    }
    auto doc = createPropertyReader()->getdocumentproperties(path);
    // Project finds the custom property project only through a lower-case retry. Title and Company
    // are built-ins, so their custom values are ignored: Title gives the built-in budget, and
    // Company, like Nothing, becomes {Unknown}. Language gives the fixture's en-us.
    const IndexValueList values = IndexReadPass::readTags(*doc, {s("Project"), s("Title"), s("Company"), s("Nothing"), s("Language")});
    EXPECT_EQ(values, (IndexValueList {{s("Project"), s("Apollo")}, {s("Title"), s("budget")}, {s("Company"), s("{Unknown}")},
                                       {s("Nothing"), s("{Unknown}")}, {s("Language"), s("en-us")}}));
}

TEST_F(IndexBuild, StopEndsAfterTheCurrentDocumentAndReaderFailureIsSaid)
{
    bool running = true;
    StoppingProgress stopping;
    // Stop after two completed documents. Only two are opened and read out of five, so the stop
    // takes effect between documents.
    stopping.after = 2;
    stopping.running = &running;
    IndexReadPass pass(stopping, messages);
    const QStringList five {paths.at(1), paths.at(3), paths.at(0), paths.at(4), paths.at(2)};
    const IndexReadReport report = pass.ReadIndexDocuments(five, DisplayTags, IndexEntryWriter(entrySettings(root, true, {})),
                                                           index, [&] { return running; });
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.read, 2);
    EXPECT_EQ(stopping.statuses.filter(s("Opening Document: ")).size(), 2);
    EXPECT_FALSE(stopping.visible);

    // Every reader creation now throws. The factory is reset straight after the pass, so later
    // code gets the normal reader again.
    setPropertyReaderFactory([]() -> std::unique_ptr<PropertyReader> { throw PropertyError(s("no reader")); });
    CategoryIndex other;
    const IndexReadReport failed = pass.ReadIndexDocuments(five, DisplayTags, IndexEntryWriter(entrySettings(root, true, {})),
                                                           other, [] { return true; });
    setPropertyReaderFactory(nullptr);
    EXPECT_TRUE(failed.readerFailed);
    EXPECT_TRUE(other.isEmpty());
    // messages spans both passes, so the stopped pass raised no box and the failed pass raised
    // exactly this one.
    EXPECT_EQ(messages.texts(), QStringList {s("Unable To Launch Microsoft Office Application")});
}

// Pages compared with the expected files beside this test. BRCT_UPDATE_EXPECTED=1 rewrites them.
TEST_F(IndexBuild, PagesMatchExpectedFiles)
{
    struct Case {
        const char *name;
        IndexOutputSettings output;
        const char *uncheck; // a document node to uncheck (its file name), or ""
        QStringList pages;   // relative to the start folder
    };
    IndexOutputSettings single;
    single.multiPage = false;
    IndexOutputSettings multi;
    // One column, unknown category hidden, pages under out/pages, index page named contents.
    // multiPage keeps its default, which the multi case's five pages show is on.
    multi.columns = 1;
    multi.hideUnknown = true;
    multi.subFolder = s("out/pages");
    multi.indexFile = s("contents");
    // Single page like single, but laid out in three columns.
    IndexOutputSettings three = single;
    three.columns = 3;
    const QList<Case> cases {
        {"single", single, "", {s("metaindex.html")}},
        {"single-three-columns-partly-checked", three, "budget.xls", {s("metaindex.html")}},
        {"multi", multi, "", {s("contents.html"), s("out/pages/tfb_idxp_1.html"), s("out/pages/tfb_idxp_2.html"),
                              s("out/pages/tfb_idxp_3.html"), s("out/pages/tfb_idxp_4.html")}},
    };
    // Expected pages are kept in the source tree, one folder per case name.
    const QString expectedDir = qEnvironmentVariable("BRCT_SOURCE_DIR") + s("/tests/explorer/contentsindex/expected/");
    // Only whether the variable is set matters. The built pages are then copied over the expected
    // files before the comparison, so it passes by construction.
    const bool update = qEnvironmentVariableIsSet("BRCT_UPDATE_EXPECTED");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.entries.clear();
        const IndexHtmlReport report = buildPages(c.output, false, [&](QList<IndexTreeNode> &nodes) {
            // Unchecks the document nodes whose text ends with the case's file name; an empty name
            // unchecks none.
            for (IndexTreeNode &node : nodes)
                if (!node.category && *c.uncheck && node.text.endsWith(s(c.uncheck)))
                    node.state = Qt::Unchecked;
            // The category of an unchecked document shows partly checked.
            for (int i = 0; i < nodes.size(); ++i) {
                if (!nodes.at(i).category)
                    continue;
                bool any = false, all = true;
                // A category's documents are the nodes after it up to the next category node. With
                // budget.xls unchecked, REPORTS still has annual.doc checked, so any is true and
                // all is false: PartiallyChecked.
                for (int d = i + 1; d < nodes.size() && !nodes.at(d).category; ++d) {
                    any = any || nodes.at(d).state == Qt::Checked;
                    all = all && nodes.at(d).state == Qt::Checked;
                }
                nodes[i].state = all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
            }
        });
        ASSERT_TRUE(report.complete());
        EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(s("\n")).toStdString();
        EXPECT_EQ(report.pages.size(), c.pages.size());
        for (const QString &page : c.pages) {
            const QString expected = expectedDir + s(c.name) + QLatin1Char('/') + page;
            if (update) {
                QDir().mkpath(QFileInfo(expected).path());
                // The page just built becomes the expected file.
                putBytes(expected, fileBytes(root + page));
            }
            // Compared byte for byte.
            EXPECT_EQ(fileBytes(root + page), fileBytes(expected)) << page.toStdString();
        }
    }
}

TEST_F(IndexBuild, TemplatesMarkersAndEncoding)
{
    // Template files are kept in the source tree beside the expected pages.
    const QString templates = qEnvironmentVariable("BRCT_SOURCE_DIR") + s("/tests/explorer/contentsindex/templates/");
    IndexOutputSettings output;
    output.multiPage = false;
    output.useTemplates = true;

    struct Case {
        const char *what;
        const char *spt;
        QList<int> answers;
        bool written;
        QStringList boxes;
    };
    // %1 is filled with the templates folder, so the refusal names each template's full path.
    const QList<Case> cases {
        {"lower-case markers and another encoding", "single-latin1.html", {}, true, {}},
        {"no markers: refused", "nomarkers.html", {}, false,
         {s("Template file problems encountered.\r\nFile: %1nomarkers.html does not have the required category template "
            "comment.\r\nFile: %1nomarkers.html does not have the required index template comment.\r\nCannot continue with "
            "HTML Index Build process.").arg(templates)}},
        {"missing, defaults taken", "", {Messages::Ok}, true,
         {s("Template file problems encountered.\r\nThe template file for the HTML index has not been specified.\r\nUsing "
            "default settings for the HTML index.")}},
        {"missing, cancelled", "", {Messages::Cancel}, false,
         {s("Template file problems encountered.\r\nThe template file for the HTML index has not been specified.\r\nUsing "
            "default settings for the HTML index.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The old index page is removed, so the exists check reflects this case alone.
        QFile::remove(root + s("metaindex.html"));
        messages.entries.clear();
        // The recorded message boxes return these answers in turn. Ok accepts the defaults and the
        // page is written; Cancel writes nothing.
        messages.answers = c.answers;
        // An empty spt name means no template is given.
        output.spt = *c.spt ? templates + s(c.spt) : QString();
        const IndexHtmlReport report = buildPages(output, false);
        EXPECT_EQ(report.complete(), c.written);
        EXPECT_EQ(QFileInfo::exists(root + s("metaindex.html")), c.written);
        EXPECT_EQ(messages.texts(), c.boxes);
    }

    // The lower-case markers were replaced, and the page declares UTF-8 and is UTF-8.
    output.spt = templates + s("single-latin1.html");
    ASSERT_TRUE(buildPages(output, false).complete());
    const QByteArray page = fileBytes(root + s("metaindex.html"));
    // No marker text is left once the lower-case markers are replaced.
    EXPECT_FALSE(page.contains("tfbt"));
    EXPECT_TRUE(page.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    EXPECT_FALSE(page.contains("iso-8859-1"));
    // The Latin-1 template text comes out re-encoded as UTF-8.
    EXPECT_TRUE(page.contains(QString::fromUtf8("Caf\u00e9 index").toUtf8())); // the template's own Latin-1 text
    EXPECT_TRUE(page.contains("Category List <I>( Based on the Category tag )</I>"));
    // The category name with &, < and > escaped and ü as its two UTF-8 bytes.
    EXPECT_TRUE(page.contains("R&amp;D &lt;Lab&gt; \xc3\xbc"));
}

TEST_F(IndexBuild, MultiPageTemplateProblemsAndFailures)
{
    const QString templates = qEnvironmentVariable("BRCT_SOURCE_DIR") + s("/tests/explorer/contentsindex/templates/");
    IndexOutputSettings output;
    output.useTemplates = true;
    // The detail template is named but does not exist.
    output.mptd = dir.filePath(s("gone.html"));
    // One Ok for each of the two boxes that follow: missing or unspecified templates, then the
    // load failure.
    messages.answers = {Messages::Ok, Messages::Ok};
    ASSERT_TRUE(buildPages(output, false).complete());
    EXPECT_EQ(messages.texts(),
              (QStringList {s("Template file problems encountered.\r\nThe template file for the category list has not been "
                              "specified.\r\nThe template file for the index detail, %1, does not exist.\r\nUsing default "
                              "settings for missing or unspecified template files.").arg(output.mptd),
                            s("Template file problems encountered.\r\nFile: %1 could not be loaded.\r\nUsing default settings "
                              "for problem templates.").arg(output.mptd)}));
    // The default detail template named each page after its category.
    EXPECT_TRUE(fileBytes(root + s("meta_ndx/tfb_idxp_1.html")).contains("Results - REPORTS</TITLE>"));

    // The detail template's own title marker, in any case, takes the category's name.
    messages.entries.clear();
    output.mptc = templates + s("category.html");
    output.mptd = templates + s("detail.html");
    ASSERT_TRUE(buildPages(output, false).complete());
    EXPECT_TRUE(messages.entries.isEmpty());
    // Page 2 is the category with hostile text; its escaped name fills both the h1 and the title.
    const QByteArray detail = fileBytes(root + s("meta_ndx/tfb_idxp_2.html"));
    EXPECT_TRUE(detail.contains("<h1>R&amp;D &lt;Lab&gt; \xc3\xbc</h1>")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("<title>R&amp;D &lt;Lab&gt; \xc3\xbc</title>"));
    // From the sub folder, the back link reaches the index page one level up.
    EXPECT_TRUE(detail.contains("<A href=\"../metaindex.html\">Back to Tally Fold Index</A>"));

    // A sub folder that cannot be made, an index page that cannot be written: said, nothing shown as complete.
    output.useTemplates = false;
    // A plain file named blocked makes blocked/pages impossible to create.
    putBytes(root + s("blocked"), "a file where the folder should go");
    output.subFolder = s("blocked/pages");
    messages.entries.clear();
    // Failed, with the directory error first and then the general one.
    EXPECT_EQ(buildPages(output, false).result, IndexHtmlReport::Result::Failed);
    ASSERT_EQ(messages.entries.size(), 2);
    EXPECT_TRUE(messages.texts().at(0).startsWith(s("Could Not Create Directory: \r\n")));
    EXPECT_TRUE(messages.texts().at(1).startsWith(s("HTML Index cannot be generated.\r\nAn Error occurred while generating HTML.")));

    // A sub folder that climbs out of the start folder is refused before anything is written:
    // Stopped, with one message.
    output.subFolder = s("../outside");
    messages.entries.clear();
    EXPECT_EQ(buildPages(output, false).result, IndexHtmlReport::Result::Stopped);
    EXPECT_EQ(messages.texts(), QStringList {s("HTML Index cannot be generated.\r\nThe sub directory name \"../outside\" is "
                                               "not a folder below the starting folder.")});

    output.subFolder = s("meta_ndx");
    QFile::remove(root + s("metaindex.html"));
    // A folder named metaindex.html stands where the index page would be written.
    ASSERT_TRUE(QDir(root).mkpath(s("metaindex.html"))); // a folder where the index page goes
    messages.entries.clear();
    EXPECT_EQ(buildPages(output, false).result, IndexHtmlReport::Result::Failed);
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith(s("HTML Index cannot be generated.\r\nAn Error occurred while generating HTML.")));
}

TEST_F(IndexBuild, LinksPlantedInTheOutputFolderAreReplacedNeverFollowed)
{
    // Another of the user's files and folders, outside the documents folder.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(s("notes.txt"));
    const QString victimFolder = elsewhere.filePath(s("folder"));
    // Makes the parent folder, then puts a link at `at` pointing to `to`; returns whether the link
    // was made.
    const auto plant = [&](const QString &at, const QString &to) {
        QDir().mkpath(QFileInfo(at).path());
        return QFile::link(to, at);
    };
    const QString index = root + s("metaindex.html");
    const QString page1 = root + s("meta_ndx/tfb_idxp_1.html");
    const QString sub = root + s("meta_ndx");

    // Page builds end in one of three ways. Written and complete when only links replaced pages;
    // Written but incomplete when a folder blocks a category page; Failed when the sub folder
    // itself is a link, whether or not its target exists.
    const struct {
        const char *what;
        bool multiPage;
        std::function<bool()> setUp;
        IndexHtmlReport::Result result;
        bool complete;
        QStringList messagePrefixes;
        QStringList pagesWritten; // regular files, not links
    } cases[] = {
        {"index page links to a file", false, [&] { return plant(index, victim); },
         IndexHtmlReport::Result::Written, true, {}, {index}},
        {"index page and a category page link to a file", true,
         [&] { return plant(index, victim) && plant(page1, victim); },
         IndexHtmlReport::Result::Written, true, {}, {index, page1}},
        {"a folder stands for a category page", true, [&] { return QDir().mkpath(page1); },
         IndexHtmlReport::Result::Written, false,
         {s("Could Not Create File: \r\n") + page1, s("The HTML index is not complete")}, {index}},
        {"the sub folder links to a folder", true, [&] { return plant(sub, victimFolder); },
         IndexHtmlReport::Result::Failed, false,
         {s("Could Not Create Directory: \r\n") + sub + s("/\r\n") + sub + s(" is a link, not a folder."),
          s("HTML Index cannot be generated.\r\nAn Error occurred while generating HTML.")},
         {}},
        {"the sub folder links to nothing", true, [&] { return plant(sub, victimFolder + s("/new")); },
         IndexHtmlReport::Result::Failed, false,
         {s("Could Not Create Directory: \r\n") + sub + s("/\r\n") + sub + s(" is a link, not a folder."),
          s("HTML Index cannot be generated.")},
         {}},
    };
    // Each case starts clean: no index page, no sub folder, an empty victim folder and a victim
    // file with known text.
    for (const auto &c : cases) {
        QFile::remove(index);
        QDir(sub).removeRecursively();
        // A link left at sub by an earlier case is removed as a file.
        QFile::remove(sub);
        QDir(victimFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(victimFolder));
        ASSERT_TRUE(putBytes(victim, "the user's own notes"));
        ASSERT_TRUE(c.setUp()) << c.what;
        messages.entries.clear();

        IndexOutputSettings output;
        output.multiPage = c.multiPage;
        const IndexHtmlReport report = buildPages(output, false);
        EXPECT_EQ(report.result, c.result) << c.what;
        EXPECT_EQ(report.complete(), c.complete) << c.what;
        const QStringList texts = messages.texts();
        ASSERT_EQ(texts.size(), c.messagePrefixes.size()) << c.what << " " << texts.join(s(" | ")).toStdString();
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts.at(i).startsWith(c.messagePrefixes.at(i))) << c.what << ": " << texts.at(i).toStdString();

        // The victim file keeps its text and the victim folder stays empty, so nothing was written
        // through any link.
        EXPECT_EQ(fileBytes(victim).toStdString(), "the user's own notes") << c.what;
        EXPECT_EQ(QDir(victimFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << c.what;
        // Each page listed must now be a regular file holding page content.
        for (const QString &page : c.pagesWritten) {
            EXPECT_FALSE(QFileInfo(page).isSymLink()) << c.what << " " << page.toStdString();
            EXPECT_TRUE(fileBytes(page).contains("Tallyfold")) << c.what << " " << page.toStdString();
        }
        // A failed build leaves no index page behind.
        if (c.result == IndexHtmlReport::Result::Failed) {
            EXPECT_FALSE(QFileInfo(index).isFile()) << c.what;
        }
    }
}

TEST_F(IndexBuild, SubFolderSwappedForALinkAfterItsCheckLeadsNowhere)
{
    QTemporaryDir elsewhere;
    const QString sub = root + s("meta_ndx");
    bool swapped = false;
    QString firstPage;
    // Another process swaps the checked sub folder for a link just before the first category page is written.
    const auto swapThenWrite = [&](const QString &path, const QByteArray &bytes) {
        // Only the first category-page write triggers the swap. The sub folder is renamed to
        // .moved and a link to elsewhere takes its name, after which the page is written as usual.
        if (!swapped && QFileInfo(path).fileName().startsWith(s("tfb_idxp_"))) {
            firstPage = QFileInfo(path).fileName();
            swapped = QDir().rename(sub, sub + s(".moved")) && QFile::link(elsewhere.path(), sub);
        }
        replaceFileAtomic(path, bytes);
    };
    IndexOutputSettings output;
    output.multiPage = true;
    buildPages(output, false, {}, swapThenWrite);
    ASSERT_TRUE(swapped);
    // Nothing reached the link's target.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // That page went into the folder that was checked, wherever it is now.
    EXPECT_TRUE(fileBytes(sub + s(".moved/") + firstPage).contains("Tallyfold"));
}

TEST_F(IndexBuild, ChangedStartFolderAndNoFilesAreRefused)
{
    IndexOutputSettings output;
    const IndexEntrySettings settings = entrySettings(root, false, output);
    IndexReadPass(progress, messages)
        .ReadIndexDocuments(documentsUnder(dir.path()), DisplayTags, IndexEntryWriter(settings), index, [] { return true; });
    IndexHtmlInput input;
    // The start folder differs from the root used for the read links, so the build stops and
    // writes nothing there.
    input.startFolder = root + s("reports/");
    input.output = output;
    input.nodes = index.treeNodes();
    input.index = &index;
    input.readLinks = settings.link;
    EXPECT_EQ(IndexHtmlBuilder(messages).build(input).result, IndexHtmlReport::Result::Stopped);
    EXPECT_FALSE(QFileInfo::exists(root + s("reports/metaindex.html")));

    // A node list holding only the no-files node.
    input.nodes = {{true, IndexHtmlBuilder::NoFilesNode, Qt::Checked, 0}};
    input.startFolder = root;
    IndexHtmlBuilder(messages).build(input);
    // messages holds both refusals, in order.
    EXPECT_EQ(messages.texts(),
              (QStringList {s("HTML Index cannot be generated.\r\nThe starting folder or the page settings have changed since "
                              "the list was built.\r\nBuild the list again before building the HTML index."),
                            s("HTML Index cannot be generated.\r\nThere are no files to index.")}));
}

// ---- a real browser reads the pages ----

QString chromium()
{
    // Tries both names in turn; empty when neither is found.
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(s(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString dumpDom(const QString &browser, const QString &page)
{
    // A fresh profile for each run, removed on return.
    QTemporaryDir profile;
    QProcess p;
    p.start(browser, {s("--headless"), s("--no-sandbox"), s("--disable-gpu"), s("--disable-dev-shm-usage"),
                      s("--user-data-dir=") + profile.path(),
                      s("--dump-dom"), QUrl::fromLocalFile(page).toString()});
    // Waits up to 120 seconds; a timeout gives an empty string.
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unescapeAttribute(QString text)
{
    // &amp; is replaced last, so &amp;lt; becomes &lt; and is not turned further into <.
    text.replace(s("&quot;"), s("\"")).replace(s("&lt;"), s("<")).replace(s("&gt;"), s(">")).replace(s("&amp;"), s("&"));
    return text;
}

// Every document link of the page, resolved against the page's own address.
QStringList linkedFiles(const QString &dom, const QString &page)
{
    // Only anchors written in exactly this target-and-href form are counted.
    static const QRegularExpression link(s("<a target=\"_blank\" href=\"([^\"]*)\">"));
    QStringList files;
    for (auto it = link.globalMatch(dom); it.hasNext();)
        files << QUrl::fromLocalFile(page).resolved(QUrl(unescapeAttribute(it.next().captured(1)))).toLocalFile();
    files.sort();
    return files;
}

TEST_F(IndexBuild, BrowserFindsEveryDocumentAndShowsHostileTextAsText)
{
    const QString browser = chromium();
    if (browser.isEmpty())
        GTEST_SKIP() << "chromium is not installed";

    // The first five paths are the documents; broken.doc is left out.
    QStringList documents = paths.mid(0, 5);
    documents.sort();

    IndexOutputSettings single;
    single.multiPage = false;
    // Single page with drive-path links; the multi-page build below uses relative links.
    ASSERT_TRUE(buildPages(single, true).complete());
    const QString dom = dumpDom(browser, root + s("metaindex.html"));
    ASSERT_FALSE(dom.isEmpty());
    EXPECT_EQ(linkedFiles(dom, root + s("metaindex.html")), documents);
    // No live script element: the hostile title shows as escaped text.
    EXPECT_FALSE(dom.contains(s("<script>")));
    EXPECT_TRUE(dom.contains(s("&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"q\" #1 50%"))) << dom.toStdString();
    EXPECT_TRUE(dom.contains(s("R&amp;D &lt;Lab&gt; ü")));

    // Multi-page, relative links: the category pages link the documents from one level below.
    IndexOutputSettings multi;
    ASSERT_TRUE(buildPages(multi, false).complete());
    // The second category holds just the hostile-named document.
    ASSERT_EQ(index.categories().at(1).documents.size(), 1);
    const QString page = root + s("meta_ndx/tfb_idxp_2.html");
    EXPECT_EQ(linkedFiles(dumpDom(browser, page), page), QStringList {index.categories().at(1).documents.at(0).path});
    EXPECT_EQ(index.categories().at(1).documents.at(0).path, paths.at(4));
}

} // namespace
