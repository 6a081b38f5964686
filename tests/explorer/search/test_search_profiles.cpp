// Search profiles on disk, shared with the profile builder, and the search window's settings sweep.
#include "tests/explorer/shared/profilerows.h"
#include "tests/testfiles.h"

#include "explorer/search/searchprofiles.h"
#include "explorer/search/searchsettings.h"
#include "explorer/shared/gridtextfile.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"
#include "profilebuilder/profilefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

// Listing keeps only top-level files whose extension is mdpf in any letter case and returns each
// stem without that extension. It drops a file whose stem would be empty, a bare mdpf with no dot,
// and the folder named sub.mdpf along with what it holds.
TEST(SearchProfiles, ListingNamesEveryProfileFileAndNothingElse)
{
    QTemporaryDir dir;
    // Listing goes by name alone, so every file, notes.txt included, gets the same minimal profile
    // bytes.
    for (const char *name : {"default.mdpf", "a.b.mdpf", "Zeta.MDPF", "beta.mdpf", ".mdpf", "notes.txt", "mdpf"})
        ASSERT_TRUE(putBytes(dir.filePath(QString::fromLatin1(name)), "2,1\r\n"));
    // A folder carrying the extension, with a real profile inside it, must not appear in the list,
    // and neither must its contents.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub.mdpf")));
    ASSERT_TRUE(putBytes(dir.filePath(QStringLiteral("sub.mdpf/inner.mdpf")), "2,1\r\n"));
    // The expected order ignores letter case: a.b, beta, default, Zeta. A plain code-point sort
    // would have put Zeta first.
    EXPECT_EQ(SearchProfiles::list(dir.path()),
              QStringList({QStringLiteral("a.b"), QStringLiteral("beta"), QStringLiteral("default"), QStringLiteral("Zeta")}));
    // A folder that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(SearchProfiles::list(dir.filePath(QStringLiteral("missing"))).isEmpty());
    // profileDir appends the folder name directly, so the program folder passed in must already
    // end in a separator.
    EXPECT_EQ(SearchProfiles::profileDir(QStringLiteral("/opt/t/")), QStringLiteral("/opt/t/searchprofiles"));
}

// Each refused name throws FileError: empty, blank, anything with a slash, and any '..' sequence,
// even inside a name such as a..b. A single dot stays legal.
TEST(SearchProfiles, NamesThatCouldLeaveTheFolderAreRefused)
{
    for (const char *name : {"", " ", "../x", "a/b", "..", "a..b"})
        EXPECT_THROW(SearchProfiles::profilePath(QStringLiteral("/p"), QString::fromLatin1(name)), FileError) << name;
    // A base without a trailing separator still gets one: /p plus a.b gives /p/a.b.mdpf.
    EXPECT_EQ(SearchProfiles::profilePath(QStringLiteral("/p"), QStringLiteral("a.b")), QStringLiteral("/p/a.b.mdpf"));
}

TEST(SearchProfiles, LoadDropsNamelessRowsAndCanonicalisesNames)
{
    QTemporaryDir dir;
    // After the size line and column widths, cells are stored as column, row, text. Row 1 has a
    // value but no name, row 2 is absent, row 3's name carries spaces and lower case, and row 4
    // has a name but no value.
    ASSERT_TRUE(putBytes(dir.filePath("p.mdpf"), "2,6\r\ncw 0,71\r\ncw 1,522\r\n0,0,Name\r\n1,0,Value\r\n"
                                                  "1,1,orphan\r\n0,3, title \r\n1,3,budget\r\n"
                                                  "0,4,PAGECOUNT\r\n0,5,Client\r\n1,5,a=b\r\n"));
    const GridModel g = SearchProfiles::load(dir.path(), QStringLiteral("p"));
    // Row 0 comes back with the search window's own header texts instead of Name and Value. The
    // nameless row 1 is gone, ' title ' is trimmed to Title, PAGECOUNT becomes PageCount and keeps
    // its empty value, and the = in a=b passes through.
    EXPECT_EQ(profileRows(g), QStringList({QStringLiteral("Meta Property |Search Value"), QStringLiteral("Title|budget"),
                                    QStringLiteral("PageCount|"), QStringLiteral("Client|a=b")}));
    // Column 0's stored width of 71 is not kept and reads as 150, while column 1's 522 is.
    EXPECT_EQ(g.colWidth(0), 150);
    EXPECT_EQ(g.colWidth(1), 522);
    // Unlike list, load throws FileError when the profile does not exist.
    EXPECT_THROW(SearchProfiles::load(dir.path(), QStringLiteral("missing")), FileError);
}

TEST(SearchProfiles, ProfilesPassBetweenSearchAndProfileBuilderByteForByte)
{
    QTemporaryDir dir;
    RecordingMessages messages;
    // Made in the profile builder from its shipped template, then loaded and saved by the search.
    GridModel built;
    // The template is found under the source tree named by BRCT_SOURCE_DIR. If that variable is
    // unset, the path becomes /data/ and the load assertion fails.
    const QString source = qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/data/");
    ASSERT_TRUE(ProfileFile::load(built, ProfileFile::templatePath(source), messages));
    built.setCell(0, 1, QStringLiteral("Author"));
    // This value holds a CR LF and a comma, and the Keywords value holds an = and a |, so line
    // breaks and separators inside cells must survive both writers.
    built.setCell(1, 1, QStringLiteral("Smith\r\nJones, A."));
    built.setCell(0, 2, QStringLiteral("Keywords"));
    built.setCell(1, 2, QStringLiteral("x=1|y"));
    const QString builderFile = dir.filePath(QStringLiteral("made.mdpf"));
    ASSERT_TRUE(ProfileFile::save(built, builderFile, messages));

    const GridModel searched = SearchProfiles::load(dir.path(), QStringLiteral("made"));
    EXPECT_EQ(searched.cell(1, 1), QStringLiteral("Smith\r\nJones, A."));
    // Saving what the search loaded must reproduce the builder's file exactly, so both sides agree
    // on header text, widths and quoting.
    SearchProfiles::save(searched, dir.path(), QStringLiteral("again"));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("again.mdpf"))), fileBytes(builderFile));

    // And the search's file opens in the profile builder and is written back unchanged.
    GridModel reopened;
    ASSERT_TRUE(ProfileFile::load(reopened, dir.filePath(QStringLiteral("again.mdpf")), messages));
    ASSERT_TRUE(ProfileFile::save(reopened, dir.filePath(QStringLiteral("third.mdpf")), messages));
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("third.mdpf"))), fileBytes(builderFile));
}

namespace {

// One registry value for readWith. The integer field chooses whether number is written as an
// integer or text as a string; the other field is ignored.
struct Stored {
    const char *name;
    bool integer;
    const char *text;
    int number;
};

// Each case starts from an empty store because the registry file is removed first. The values are
// written under SearchSettings::keyPath in list order, then a fresh SearchSettings reads them.
SearchSettings readWith(const QString &registry, const QList<Stored> &values)
{
    QFile::remove(registry);
    SettingsStore store(registry);
    for (const Stored &v : values) {
        if (v.integer)
            store.writeInteger(SearchSettings::keyPath, QString::fromLatin1(v.name), v.number);
        else
            store.writeString(SearchSettings::keyPath, QString::fromLatin1(v.name), QString::fromUtf8(v.text));
    }
    SearchSettings s;
    s.read(store);
    return s;
}

// Prints the seven settings in the order read sweeps them. The two texts sit in brackets so an
// empty value shows as [], and the flags come out as 1 or 0.
QString describe(const SearchSettings &s)
{
    return QStringLiteral("%1 %2 [%3] %4 [%5] %6 %7")
        .arg(s.saveSettings).arg(s.saveProfile).arg(s.defaultProfile).arg(s.fileType).arg(s.startDir)
        .arg(s.recurseDirs).arg(s.exactMatch);
}

} // namespace

// The sweep order is savesettings, saveprofile, defaultsearchprofile, filetype, startdir,
// recursedirs, exactmatch. A missing integer, or one stored as text, ends the sweep and leaves
// that field and every later one at the window's defaults. A missing text reads as empty and the
// sweep goes on, so a missing startdir stays empty rather than becoming / or gaining a separator.
TEST(SearchSettingsSweep, ReadsInOrderAndStopsAtTheFirstMissingOrMistypedInteger)
{
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("registry.ini"));
    const QList<Stored> full {{"SaveSettings", true, "", 1}, {"saveprofile", true, "", 0},
                              {"defaultsearchprofile", false, "Budget", 0}, {"filetype", true, "", 2},
                              {"startdir", false, "/data/docs", 0}, {"recursedirs", true, "", 0},
                              {"exactmatch", true, "", 1}};
    // In the mistyped case, saveprofile 0 is read before filetype, stored as the text 2, stops the
    // sweep: 1 0 [] -1 [/] 1 0.
    const struct {
        const char *what;
        QList<Stored> values;
        const char *expected;
    } cases[] = {
        {"first run: the window's values", {}, "1 1 [] -1 [/] 1 0"},
        {"every value, start folder gets its separator", full, "1 0 [Budget] 2 [/data/docs/] 0 1"},
        {"savesettings 0 reads nothing else", {{"savesettings", true, "", 0}, {"saveprofile", true, "", 0}, {"filetype", true, "", 1}},
         "0 1 [] -1 [/] 1 0"},
        {"missing saveprofile leaves the rest unread", {{"savesettings", true, "", 1}, {"filetype", true, "", 1}, {"exactmatch", true, "", 1}},
         "1 1 [] -1 [/] 1 0"},
        {"an integer stored as text stops the sweep", {{"savesettings", true, "", 1}, {"saveprofile", true, "", 0}, {"filetype", false, "2", 0}},
         "1 0 [] -1 [/] 1 0"},
        {"missing texts read as empty", {{"savesettings", true, "", 1}, {"saveprofile", true, "", 1}, {"filetype", true, "", 0},
                                         {"recursedirs", true, "", 1}, {"exactmatch", true, "", 0}},
         "1 1 [] 0 [] 1 0"},
        {"savesettings stored as text: nothing read", {{"savesettings", false, "1", 0}}, "1 1 [] -1 [/] 1 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(readWith(registry, c.values)), QString::fromLatin1(c.expected)) << c.what;
}

// write with false stores only savesettings; with true it stores every field, each with the type
// read expects.
TEST(SearchSettingsSweep, WritesOnlySaveSettingsUnlessAll)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("registry.ini")));
    SearchSettings s;
    s.saveSettings = false;
    // Even when saveSettings is false the value is written, as 0, so the next read stops straight
    // after it.
    s.write(store, false);
    EXPECT_EQ(store.valueNames(SearchSettings::keyPath), QStringList {QStringLiteral("savesettings")});
    EXPECT_EQ(store.readInteger(SearchSettings::keyPath, QStringLiteral("savesettings")), 0);

    s.saveSettings = true;
    s.defaultProfile = QStringLiteral("a.b");
    s.fileType = 3;
    s.startDir = QStringLiteral("/srv/");
    s.exactMatch = true;
    // saveProfile was never changed here, so it reads back as its default 1.
    s.write(store, true);
    SearchSettings back;
    back.read(store);
    EXPECT_EQ(describe(back), QStringLiteral("1 1 [a.b] 3 [/srv/] 1 1"));
    // filetype must be stored as an integer and startdir as a string, because read stops at an
    // integer stored as text.
    EXPECT_EQ(store.valueType(SearchSettings::keyPath, QStringLiteral("filetype")), SettingsStore::Type::Integer);
    EXPECT_EQ(store.valueType(SearchSettings::keyPath, QStringLiteral("startdir")), SettingsStore::Type::String);
}
