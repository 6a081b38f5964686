// The contents index's profiles, tag selection, settings sweep, entries and category order.
#include "explorer/contentsindex/categoryindex.h"
#include "explorer/contentsindex/indexentrywriter.h"
#include "explorer/contentsindex/indexprofile.h"
#include "explorer/contentsindex/indexsettings.h"
#include "explorer/contentsindex/tagselection.h"
#include "platform/settingsstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using State = TagSelection::State;

// Converts a UTF-8 literal to QString, so non-ASCII test text such as "Ünï" and "ü" reaches the
// code under test intact.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// ---- profile files ----

TEST(IndexProfile, ParsesLinesInAnyOrderAndCase)
{
    // One parse case: the profile text, whether parse must return a value, and the expected #DT
    // value, #CT value and tag list in order.
    struct Case {
        const char *text;
        bool valid;
        const char *dt;
        const char *ct;
        QList<IndexProfileTag> tags;
    };
    // Keys and their line order are case-free, and LF endings work as well as CRLF. A repeated #DT
    // keeps the first value, so "Ignored" never wins. Values may be empty. "1", "yes", "Y", "t"
    // and "TRUE" read as checked, while "no", empty or no '=' read as unchecked. "#CT=y=z" splits
    // only at the first '='. Text without a #CT line, or empty text, is rejected.
    const QList<Case> cases {
        {"#DT=Subject\r\n#CT=Category\r\n#AT=Author=TRUE,Category=FALSE,Subject=FALSE,Title=TRUE\r\n", true, "Subject", "Category",
         {{s("Author"), true}, {s("Category"), false}, {s("Subject"), false}, {s("Title"), true}}},
        {"#at=author=1,Title\n#ct=Category\n#dt=Subject\n#DT=Ignored\n", true, "Subject", "Category",
         {{s("author"), true}, {s("Title"), false}}},
        {"#DT=\r\n#CT=\r\n#AT=\r\n", true, "", "", {}},
        {"#AT=a=yes,b=Y,c=t,d=no,e=\r\n#DT=x\r\n#CT=y=z\r\n", true, "x", "y=z",
         {{s("a"), true}, {s("b"), true}, {s("c"), true}, {s("d"), false}, {s("e"), false}}},
        {"#DT=Subject\r\n#AT=Title=TRUE\r\n", false, "", "", {}},
        {"", false, "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<IndexProfile> p = IndexProfile::parse(s(c.text));
        // ASSERT stops this case on a validity mismatch; the continue below skips the field checks
        // for text that was rightly rejected.
        ASSERT_EQ(p.has_value(), c.valid);
        if (!p)
            continue;
        EXPECT_EQ(p->descriptionTag, s(c.dt));
        EXPECT_EQ(p->classificationTag, s(c.ct));
        EXPECT_EQ(p->tags, c.tags);
    }
}

TEST(IndexProfile, WritesThreeLinesAndTagsWithSeparatorsRoundTrip)
{
    IndexProfile p;
    p.descriptionTag = s("Subject");
    p.classificationTag = s("Dept, Team");
    // The tag names hold a comma, '=', '%' and non-ASCII letters, so the writer has to escape the
    // characters that separate tags and values.
    p.tags = {{s("Author"), true}, {s("Dept, Team"), false}, {s("a=b"), true}, {s("100%"), true}, {s("Ünï"), false}};
    const QString text = p.toText();
    // Only the #AT list is escaped: ',' becomes %2C and '=' becomes %3D, while the #CT line keeps
    // "Dept, Team" literally. The prefix stops before "100%" and "Ünï", so their form is checked
    // only by the round trip below.
    EXPECT_TRUE(text.startsWith(s("#DT=Subject\r\n#CT=Dept, Team\r\n#AT=Author=TRUE,Dept%2C Team=FALSE,a%3Db=TRUE,")));
    EXPECT_TRUE(text.endsWith(s("\r\n")));
    // Exactly one CRLF ends each of the three lines, with no blank line after them.
    EXPECT_EQ(text.count(s("\r\n")), 3);
    const std::optional<IndexProfile> back = IndexProfile::parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tags, p.tags);
    EXPECT_EQ(back->classificationTag, p.classificationTag);

    // An empty profile still writes all three keys, which is the all-empty form parse accepts
    // above.
    EXPECT_EQ(IndexProfile{}.toText(), s("#DT=\r\n#CT=\r\n#AT=\r\n"));
}

TEST(IndexProfile, NamesAndListing)
{
    // Empty or blank names, names with either slash, and ".." are rejected, so a profile name
    // cannot climb out of the profile folder.
    for (const char *bad : {"", " ", "../x", "a/b", "a\\b", ".."})
        EXPECT_FALSE(IndexProfile::isValidName(s(bad))) << bad;
    for (const char *good : {"default", "a.b", "My profile"})
        EXPECT_TRUE(IndexProfile::isValidName(s(good))) << good;

    QTemporaryDir dir;
    // The files stay empty because only their names matter. "upper.DXPF" shows the extension match
    // is case-sensitive.
    for (const char *name : {"default.dxpf", "a.b.dxpf", "other.txt", "upper.DXPF"}) {
        QFile f(dir.filePath(s(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Listing drops the ".dxpf" extension and other files, and returns names sorted, so "a.b"
    // comes before "default".
    EXPECT_EQ(IndexProfile::listNames(dir.path()), (QStringList {s("a.b"), s("default")}));
    EXPECT_EQ(IndexProfile::fileName(dir.path(), s("a.b")), dir.path() + s("/a.b.dxpf"));
}

// ---- tag selection ----

QList<TagSelection::Entry> entries(std::initializer_list<std::pair<const char *, State>> list)
{
    // Builds the expected entry list from name and state pairs.
    QList<TagSelection::Entry> out;
    for (const auto &e : list)
        out.append({s(e.first), e.second});
    return out;
}

TagSelection loaded(const char *profile)
{
    TagSelection tags;
    // Dereferences the parse result without checking it, so every profile passed here must include
    // a #CT line.
    tags.load(*IndexProfile::parse(s(profile)));
    return tags;
}

TEST(TagSelection, LoadSortsCanonicalisesAndGraysTheTwoTags)
{
    // "title" and "author" come out capitalised while "dept" keeps its spelling. Two Title entries
    // stay separate with their own states. The #DT and #CT tags are grayed whatever their saved
    // value.
    const TagSelection tags = loaded("#DT=subject\r\n#CT=Dept\r\n#AT=title=TRUE,dept=FALSE,Subject=FALSE,author=1,Title=0\r\n");
    EXPECT_EQ(tags.entries(), entries({{"Author", State::Checked},
                                       {"dept", State::Grayed},
                                       {"Subject", State::Grayed},
                                       {"Title", State::Checked},
                                       {"Title", State::Unchecked}}));
    // The description tag takes the entry's spelling "Subject", and the classification tag takes
    // the entry's "dept" rather than the profile's "Dept".
    EXPECT_EQ(tags.DescriptionTag, s("Subject"));
    EXPECT_EQ(tags.ClassificationTag, s("dept"));
    // displayTags lists each name once, here dropping the second Title.
    EXPECT_EQ(tags.displayTags(), (QStringList {s("Author"), s("dept"), s("Subject"), s("Title")}));

    // A classification tag that is not in the list leaves none chosen.
    const TagSelection missing = loaded("#DT=Title\r\n#CT=Nowhere\r\n#AT=Title=TRUE\r\n");
    EXPECT_EQ(missing.ClassificationTag, QString());
    EXPECT_EQ(missing.classificationIndex(), -1);
}

TEST(TagSelection, ChoosingClickingAndSelecting)
{
    TagSelection tags = loaded("#DT=Title\r\n#CT=\r\n#AT=Author=TRUE,Subject=FALSE,Title=TRUE,Keywords=TRUE\r\n");
    // Author, Keywords, Subject, Title
    tags.chooseDescription(2); // Subject; Title's entry is unchecked although it was checked before
    EXPECT_EQ(tags.entries(), entries({{"Author", State::Checked}, {"Keywords", State::Checked},
                                       {"Subject", State::Grayed}, {"Title", State::Unchecked}}));
    tags.chooseClassification(1);
    EXPECT_EQ(tags.ClassificationTag, s("Keywords"));
    // Clicking a grayed entry does nothing, while clicking Author toggles it off.
    tags.clickCheck(1); // the classification tag stays grayed
    tags.clickCheck(0);
    EXPECT_EQ(tags.entries().at(1).state, State::Grayed);
    EXPECT_EQ(tags.entries().at(0).state, State::Unchecked);
    // selectAll checks every entry that is not grayed.
    tags.selectAll();
    EXPECT_EQ(tags.entries(), entries({{"Author", State::Checked}, {"Keywords", State::Grayed},
                                       {"Subject", State::Grayed}, {"Title", State::Checked}}));
    tags.clearAll();
    // After clearAll, only the grayed tags remain, so displayTags lists the checked and grayed
    // entries.
    EXPECT_EQ(tags.displayTags(), (QStringList {s("Keywords"), s("Subject")}));
}

TEST(TagSelection, SavedProfileWritesTheTwoTagsUnchecked)
{
    TagSelection tags = loaded("#DT=Subject\r\n#CT=Category\r\n#AT=Author=TRUE,Category=TRUE,Subject=TRUE,Title=TRUE\r\n");
    // Loaded as TRUE, the two chosen tags are still written as FALSE, while the other tags keep
    // their states.
    EXPECT_EQ(tags.toProfile().toText(),
              s("#DT=Subject\r\n#CT=Category\r\n#AT=Author=TRUE,Category=FALSE,Subject=FALSE,Title=TRUE\r\n"));
    // Loading it again grays them again.
    const TagSelection again = loaded(tags.toProfile().toText().toUtf8().constData());
    EXPECT_EQ(again.entries(), tags.entries());
}

TEST(TagSelection, EditedNames)
{
    TagSelection tags = loaded("#DT=Subject\r\n#CT=Dept\r\n#AT=Author=TRUE,Dept=FALSE,Subject=FALSE,Title=TRUE\r\n");
    // Title removed, Subject (the description tag) removed, " author " kept, title typed twice is one entry.
    tags.applyEditedNames({s(" author "), s("Dept"), s("keywords"), s("  "), s("keywords"), s("Project")});
    EXPECT_EQ(tags.entries(), entries({{"Author", State::Checked}, {"Dept", State::Grayed},
                                       {"Keywords", State::Unchecked}, {"Project", State::Unchecked}}));
    EXPECT_EQ(tags.DescriptionTag, QString());
    EXPECT_EQ(tags.ClassificationTag, s("Dept"));
    // Removing Dept's neighbours moves its index to 1. With Subject gone, the description tag is
    // cleared and its index is -1.
    EXPECT_EQ(tags.classificationIndex(), 1);
    EXPECT_EQ(tags.descriptionIndex(), -1);
}

// ---- settings ----

class IndexSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test gets a fresh temporary folder, so the ini-backed store starts empty.
    SettingsStore store {dir.filePath(s("registry.ini"))};
    RegistryKey key {store, s("\\Software\\BRCT\\Tessaly\\metaindex")};
};

TEST_F(IndexSettingsTest, FirstRunAndOnlyDialogValuesKeepDefaults)
{
    // Only these two values are written; GetIndexSettings then takes nothing from the key and
    // keeps every default.
    key.writeString(s("multipage"), s("0"));
    key.writeString(s("nc"), s("4"));
    IndexSettings settings;
    settings.GetIndexSettings(key);
    EXPECT_EQ(settings.output, IndexOutputSettings {});
    EXPECT_EQ(settings.startDir, s("/"));
    EXPECT_EQ(settings.fileType, -1);
}

TEST_F(IndexSettingsTest, SavedValuesReadBackUnderTheOtherKeySpelling)
{
    IndexSettings saved;
    saved.saveProfile = false;
    saved.fileType = 3;
    saved.startDir = s("/srv/docs/");
    saved.recurseDirs = false;
    saved.useAbsPath = false;
    saved.output = {4, false, s("pages"), s("contents"), true, s("/t/s.html"), s("/t/c.html"), s("/t/d.html"), true};
    // Saving goes through IndexSettings::KeyPath but reading uses the fixture's key, so the store
    // must resolve both paths to the same key.
    RegistryKey other(store, IndexSettings::KeyPath);
    saved.SaveIndexSettings(other, true, s("mine"));
    // nc is stored as text and filetype as an integer; the sweep cases below break exactly these
    // types.
    EXPECT_EQ(store.valueType(IndexSettings::KeyPath, s("nc")), SettingsStore::Type::String);
    EXPECT_EQ(store.valueType(IndexSettings::KeyPath, s("filetype")), SettingsStore::Type::Integer);

    IndexSettings read;
    read.GetIndexSettings(key);
    EXPECT_EQ(read.output, saved.output);
    EXPECT_EQ(read.defaultProfileName, s("mine"));
    EXPECT_EQ(read.fileType, 3);
    EXPECT_EQ(read.startDir, saved.startDir);
    EXPECT_FALSE(read.saveProfile);
    EXPECT_FALSE(read.recurseDirs);
    EXPECT_FALSE(read.useAbsPath);
}

TEST_F(IndexSettingsTest, SweepStopsAtTheFirstFailure)
{
    // Each case saves a full set of settings, damages one value, then reads back.
    struct Case {
        const char *what;
        std::function<void(RegistryKey &)> change;
        bool templatesRead;
        int fileType;
    };
    // A non-numeric nc keeps fileType 2 but loses the templates, so fileType is read before nc and
    // the template values after it. Filetype stored as text loses both. A missing multipage is not
    // a failure and reads as one page. Filetype 9 is rejected alone while the sweep goes on.
    const QList<Case> cases {
        {"nc not a number", [](RegistryKey &k) { k.writeString(s("nc"), s("two")); }, false, 2},
        {"filetype stored as text", [](RegistryKey &k) { k.writeString(s("filetype"), s("2")); }, false, -1},
        {"missing multipage means one page", [](RegistryKey &k) { k.deleteValue(s("multipage")); }, true, 2},
        {"filetype outside the list", [](RegistryKey &k) { k.writeInteger(s("filetype"), 9); }, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IndexSettings saved;
        saved.fileType = 2;
        saved.output.useTemplates = true;
        saved.output.spt = s("/t/s.html");
        saved.output.multiPage = true;
        saved.SaveIndexSettings(key, true, s("default"));
        c.change(key);
        IndexSettings read;
        read.GetIndexSettings(key);
        EXPECT_EQ(read.output.useTemplates, c.templatesRead);
        EXPECT_EQ(read.output.spt.isEmpty(), !c.templatesRead);
        EXPECT_EQ(read.fileType, c.fileType);
        // Only the missing-multipage case checks multiPage.
        if (QString::fromUtf8(c.what).startsWith(s("missing"))) {
            EXPECT_FALSE(read.output.multiPage);
        }
    }
}

// ---- entries ----

struct EntryCase {
    const char *what;
    bool useDrivePath;
    bool multiPage;
    const char *startFolder;
    const char *subFolder;
    const char *path;
    // The href value after URL encoding and HTML escaping.
    const char *link;   // the link line's address
    // The shown path, HTML-escaped but not URL-encoded.
    const char *shown;  // the URL line's path
};

TEST(IndexEntryWriter, LinkForms)
{
    const QList<EntryCase> cases {
        {"drive path", true, false, "/docs/", "meta_ndx", "/docs/a/x.doc", "file:///docs/a/x.doc", "/docs/a/x.doc"},
        {"drive path encoded", true, true, "/docs/", "meta_ndx", "/docs/a b/R&D #1 %.doc",
         "file:///docs/a%20b/R&amp;D%20%231%20%25.doc", "/docs/a b/R&amp;D #1 %.doc"},
        {"relative, one page", false, false, "/docs/", "meta_ndx", "/docs/a/x.doc", "a/x.doc", "a/x.doc"},
        {"relative, pages below", false, true, "/docs/", "meta_ndx", "/docs/a/x.doc", "../a/x.doc", "../a/x.doc"},
        {"relative, two levels below", false, true, "/docs", "out/pages", "/docs/a/x.doc", "../../a/x.doc", "../../a/x.doc"},
        {"relative, no sub folder", false, true, "/docs/", "", "/docs/x.doc", "x.doc", "x.doc"},
        {"start folder without separator", false, false, "/docs", "meta_ndx", "/docs/a/x.doc", "a/x.doc", "a/x.doc"},
        {"relative encoded", false, false, "/docs/", "", "/docs/<b>/'ü\".doc", "%3Cb%3E/%27%C3%BC%22.doc",
         "&lt;b&gt;/&#39;ü&quot;.doc"},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.what);
        IndexEntrySettings settings;
        settings.link = {s(c.startFolder), c.useDrivePath, c.multiPage, s(c.subFolder)};
        // With no values, the entry has exactly five lines.
        const IndexEntry entry = IndexEntryWriter(settings).WriteIndexEntry({}, s(c.path), s("T"));
        ASSERT_EQ(entry.lines.size(), 5);
        EXPECT_EQ(entry.lines.at(0), s("<A target=\"_blank\" href=\"%1\"><B>T</B></A>").arg(s(c.link)));
        EXPECT_EQ(entry.lines.at(2), s("<B>URL:</B> <FONT color=\"#808080\">%1</FONT><BR>").arg(s(c.shown)));
    }
}

TEST(IndexEntryWriter, EntryTextDescriptionRowsAndCategory)
{
    IndexEntrySettings settings;
    settings.descriptionTag = s("Subject");
    settings.classificationTag = s("Category");
    settings.link = {s("/docs/"), false, false, {}};
    // Subject is the description tag and Category the classification tag; the second Author value
    // comes last.
    const IndexValueList values {{s("Author"), s("Ann <a@b>")}, {s("Category"), s("R&D")}, {s("Subject"), s("{Unknown}")},
                                 {s("Keywords"), s("{Unknown}")}, {s("Author"), s("second")}};
    // A blank title falls back to the file name for both the link text and the anchor.
    const IndexEntry shown = IndexEntryWriter(settings).WriteIndexEntry(values, s("/docs/a.xls"), s("  "));
    // The category is stored raw, with "R&D" unescaped.
    EXPECT_EQ(shown.category, s("R&D"));
    EXPECT_EQ(shown.linkText, s("a.xls"));
    EXPECT_EQ(shown.lines, (QStringList {
        s("<A target=\"_blank\" href=\"a.xls\"><B>a.xls</B></A>"),
        s("<DD>Unknown<BR>"),
        s("<B>URL:</B> <FONT color=\"#808080\">a.xls</FONT><BR>"),
        s("<B>File Type:</B> <FONT color=\"#808080\">Excel Spreadsheet</FONT><BR>"),
        s("<TABLE border=1 cellspacing=1 >"),
        s("<TR><TD align=left width=170><B>Author</B></TD><TD align=left>Ann &lt;a@b&gt;</TD></TR>"),
        s("<TR><TD align=left width=170><B>Keywords</B></TD><TD align=left>{Unknown}</TD></TR>"),
        s("<TR><TD align=left width=170><B>Author</B></TD><TD align=left>Ann &lt;a@b&gt;</TD></TR>"),
        s("</TABLE>"),
        s("</DD></DL><BR>"),
    }));

    // With hideUnknown, "{Unknown}" rows are dropped. With no Subject value, the description line
    // is a bare "<DD>".
    settings.hideUnknown = true;
    const IndexValueList none {{s("Category"), s("{Unknown}")}, {s("Keywords"), s("{Unknown}")}};
    // The title is trimmed; it is HTML-escaped in the anchor but kept raw as linkText. The
    // category value "{Unknown}" yields the category "Unknown".
    const IndexEntry hidden = IndexEntryWriter(settings).WriteIndexEntry(none, s("/docs/b.ppt"), s(" R&D <plan> "));
    EXPECT_EQ(hidden.category, s("Unknown"));
    EXPECT_EQ(hidden.linkText, s("R&D <plan>"));
    EXPECT_EQ(hidden.lines, (QStringList {
        s("<A target=\"_blank\" href=\"b.ppt\"><B>R&amp;D &lt;plan&gt;</B></A>"),
        s("<DD>"),
        s("<B>URL:</B> <FONT color=\"#808080\">b.ppt</FONT><BR>"),
        s("<B>File Type:</B> <FONT color=\"#808080\">PowerPoint Presentation</FONT><BR>"),
        s("<TABLE border=1 cellspacing=1 >"),
        s("</TABLE>"),
        s("</DD></DL><BR>"),
    }));
}

TEST(IndexLinkSettings, SameLinksAndSubFolders)
{
    const IndexLinkSettings read {s("/docs"), false, true, s("meta_ndx")};
    // A trailing separator on the start folder or sub folder does not make two settings differ,
    // while another folder, page mode or sub folder does.
    EXPECT_TRUE(read.sameLinks({s("/docs/"), false, true, s("meta_ndx/")}));
    EXPECT_FALSE(read.sameLinks({s("/other/"), false, true, s("meta_ndx")}));
    EXPECT_FALSE(read.sameLinks({s("/docs/"), false, false, s("meta_ndx")}));
    EXPECT_FALSE(read.sameLinks({s("/docs/"), false, true, s("a/b")}));
    bool ok = true;
    // Either slash separates levels and a trailing one adds no empty level.
    EXPECT_EQ(IndexLinkSettings::subFolderLevels(s("a\\b/"), &ok), (QStringList {s("a"), s("b")}));
    EXPECT_TRUE(ok);
    // A parent step, a "." step or a leading '/' makes ok false.
    for (const char *bad : {"../up", "/abs", "a/../b", "a/./b"}) {
        IndexLinkSettings::subFolderLevels(s(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

// ---- category order ----

TEST(CategoryIndex, CategoriesInOrderMetDocumentsByTitleThenPath)
{
    CategoryIndex index;
    // Category names merge case-insensitively and keep the first spelling, so "REPORTS" and
    // "reports" join "Reports".
    index.add(s("Unknown"), {s("x"), s("/u.doc"), {}});
    index.add(s("Reports"), {s("Beta"), s("/b.doc"), {}});
    index.add(s("REPORTS"), {s("alpha"), s("/z.doc"), {}});
    index.add(s("reports"), {s("Alpha"), s("/a.doc"), {}});
    index.add(s("Alpha"), {s("t"), s("/t.doc"), {}});
    // Unknown moves to the end, leaving Reports, Alpha, Unknown.
    index.moveUnknownLast();
    ASSERT_EQ(index.categories().size(), 3);
    EXPECT_EQ(index.categories().at(0).name, s("Reports"));
    EXPECT_EQ(index.categories().at(2).name, s("Unknown"));
    QStringList paths;
    for (const IndexDocument &d : index.categories().at(0).documents)
        paths << d.path;
    // Titles compare case-insensitively, so "Alpha" and "alpha" tie and fall back to path order,
    // and "Beta" comes last.
    EXPECT_EQ(paths, (QStringList {s("/a.doc"), s("/z.doc"), s("/b.doc")}));
    // find is case-insensitive and returns the position after moveUnknownLast.
    EXPECT_EQ(index.find(s("ALPHA")), 1);

    QStringList names {s("beta"), s("unknown"), s("Alpha")};
    // nodeLess is used as a std::sort comparator, so it must be a strict weak ordering.
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return index.nodeLess(a, b); });
    EXPECT_EQ(names, (QStringList {s("Alpha"), s("beta"), s("unknown")}));
}

} // namespace
