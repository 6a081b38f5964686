// The settings dialog's registry sweep: what it shows for stored and absent values, and
// what "&Update" writes, without the dialog.
#include "explorer/settings/settingsvalues.h"
#include "explorer/shared/rulebase.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>; // "key|name" (lower case) -> text

// Flattens every value under the explorer, index and rule-base keys into a map of
// "lastKeySegment|name" to text, so a whole store is compared in one step; only the key segment is
// lowered, names keep their stored spelling, and integer values show as "<int>".
Values stored(SettingsStore &store)
{
    Values out;
    for (const QString &key : {SettingsValues::explorerKey, SettingsValues::indexKey, RuleBase::keyPath})
        for (const QString &name : store.valueNames(key))
            out.insert(key.section(QLatin1Char('\\'), -1).toLower() + QLatin1Char('|') + name,
                       store.valueType(key, name) == SettingsStore::Type::String ? *store.readString(key, name)
                                                                                   : QStringLiteral("<int>"));
    return out;
}

// Each test gets its own program folder and registry file; the program-folder variable is set
// before any SettingsValues or RuleBase call and removed again in TearDown.
class SettingsValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("BRCT_PROGRAM_FOLDER", dir.path().toUtf8());
        QDir(dir.path()).mkpath(QStringLiteral("Required"));
        setAppMessages(&messages);
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        setAppMessages(nullptr);
        qunsetenv("BRCT_PROGRAM_FOLDER");
    }
    void put(const QString &key, const QString &name, const QString &value) { store->writeString(key, name, value); }

    QTemporaryDir dir;
    RecordingMessages messages;
    std::unique_ptr<SettingsStore> store;
};

// With nothing stored, load gives the defaults without read errors, and save writes the fifteen
// values listed; "schema" is left out because no rule-base file exists.
TEST_F(SettingsValuesTest, NothingStoredShowsDefaultsAndUpdateWritesThemAll)
{
    SettingsValues v;
    v.load(*store);
    EXPECT_EQ(v.bPath, QStringLiteral("/"));
    EXPECT_TRUE(v.showLocation);
    EXPECT_TRUE(v.textBottom);
    EXPECT_EQ(v.viewStyle, 1);
    EXPECT_FALSE(v.multipage);
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.subDirectory, QStringLiteral("meta_ndx"));
    EXPECT_EQ(v.indexFile, QStringLiteral("metaindex"));
    EXPECT_FALSE(v.useTemplates);
    EXPECT_TRUE(v.singlePageTemplate.isEmpty() && v.categoryTemplate.isEmpty() && v.detailTemplate.isEmpty());
    EXPECT_FALSE(v.autoSize || v.multiLine || v.protectName);
    EXPECT_TRUE(v.schema.isEmpty());
    EXPECT_TRUE(v.readErrors.isEmpty());
    // The dialog opens the search and builder keys too.
    EXPECT_TRUE(store->keyExists(SettingsValues::searchKey));
    EXPECT_TRUE(store->keyExists(SettingsValues::builderKey));

    v.save(*store);
    // Names keep the spelling save uses, such as bPath, Subd and iFile, since stored() does not
    // lower them.
    const Values expected {{"tessaly|bPath", "/"},         {"tessaly|loc", "1"},     {"tessaly|ltext", "1"},
                           {"tessaly|vs", "1"},            {"metaindex|Subd", "meta_ndx"},
                           {"metaindex|iFile", "metaindex"}, {"metaindex|nc", "2"},  {"metaindex|multipage", "0"},
                           {"metaindex|usetemplates", "0"}, {"metaindex|spt", ""},    {"metaindex|mptc", ""},
                           {"metaindex|mptd", ""},         {"vettmark|autosize", "0"}, {"vettmark|multiline", "0"},
                           {"vettmark|pname", "0"}};
    EXPECT_EQ(stored(*store), expected); // no "schema": no rule base is on disk
}

// Stored values in lower or mixed case load into the fields, and save writes each one back under
// the spelling already stored instead of adding a second value.
TEST_F(SettingsValuesTest, StoredValuesReadAndWriteBack)
{
    QFile(RuleBase::filePath(QStringLiteral("Office"))).open(QIODevice::WriteOnly);
    const Values input {{"bpath", "/data/docs"}, {"loc", "0"}, {"ltext", "0"}, {"vs", "3"}};
    for (auto it = input.begin(); it != input.end(); ++it)
        put(SettingsValues::explorerKey, it.key(), it.value());
    put(SettingsValues::indexKey, QStringLiteral("Subd"), QStringLiteral("out"));
    put(SettingsValues::indexKey, QStringLiteral("ifile"), QStringLiteral("contents"));
    // Spaces around the number are accepted on load, and save writes back the trimmed "4".
    put(SettingsValues::indexKey, QStringLiteral("nc"), QStringLiteral(" 4 "));
    put(SettingsValues::indexKey, QStringLiteral("multipage"), QStringLiteral("1"));
    put(SettingsValues::indexKey, QStringLiteral("usetemplates"), QStringLiteral("1"));
    put(SettingsValues::indexKey, QStringLiteral("spt"), QStringLiteral("/t/single.htm"));
    put(RuleBase::keyPath, QStringLiteral("autosize"), QStringLiteral("1"));
    // Only "1" counts as true, so "yes" loads as false and is saved as "0".
    put(RuleBase::keyPath, QStringLiteral("multiline"), QStringLiteral("yes"));
    put(RuleBase::keyPath, QStringLiteral("pname"), QStringLiteral("1"));
    put(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Office"));

    SettingsValues v;
    v.load(*store);
    EXPECT_EQ(v.bPath, QStringLiteral("/data/docs/")); // shown with its final separator
    EXPECT_FALSE(v.showLocation);
    EXPECT_FALSE(v.textBottom);
    EXPECT_EQ(v.viewStyle, 3);
    EXPECT_EQ(v.subDirectory, QStringLiteral("out"));
    EXPECT_EQ(v.indexFile, QStringLiteral("contents"));
    EXPECT_EQ(v.columns, 4);
    EXPECT_TRUE(v.multipage);
    EXPECT_TRUE(v.useTemplates);
    EXPECT_EQ(v.singlePageTemplate, QStringLiteral("/t/single.htm"));
    EXPECT_TRUE(v.autoSize);
    EXPECT_FALSE(v.multiLine);
    EXPECT_TRUE(v.protectName);
    EXPECT_EQ(v.schema, QStringLiteral("Office"));
    // ruleBases lists the rule-base files on disk, here only Office.
    EXPECT_EQ(v.ruleBases, QStringList {QStringLiteral("Office")});

    v.save(*store);
    const Values after = stored(*store);
    EXPECT_EQ(after.value("tessaly|bpath"), QStringLiteral("/data/docs/"));
    EXPECT_EQ(after.value("metaindex|ifile"), QStringLiteral("contents")); // one value, first spelling kept
    EXPECT_FALSE(after.contains("metaindex|iFile"));
    EXPECT_EQ(after.value("metaindex|nc"), QStringLiteral("4"));
    EXPECT_EQ(after.value("vettmark|multiline"), QStringLiteral("0"));
    EXPECT_EQ(after.value("vettmark|schema"), QStringLiteral("Office"));
}

// "vs" is clamped into 0..4 on load and written back clamped, and text that is no number gives the
// default 1; for example "9" shows and saves as 4, "-2" as 0.
TEST_F(SettingsValuesTest, ViewStyleAndFolderEdgeCases)
{
    const struct {
        const char *vs;
        int shown;
        const char *written;
    } cases[] = {{"9", 4, "4"}, {"abc", 1, "1"}, {"0", 0, "0"}, {"-2", 0, "0"}, {"2", 2, "2"}};
    for (const auto &c : cases) {
        // The same store serves all cases; each put overwrites "vs" before a fresh load.
        put(SettingsValues::explorerKey, QStringLiteral("vs"), QString::fromUtf8(c.vs));
        SettingsValues v;
        v.load(*store);
        EXPECT_EQ(v.viewStyle, c.shown) << c.vs;
        v.save(*store);
        EXPECT_EQ(*store->readString(SettingsValues::explorerKey, QStringLiteral("vs")), QString::fromUtf8(c.written)) << c.vs;
    }

    put(SettingsValues::explorerKey, QStringLiteral("bPath"), QStringLiteral("/kept/"));
    SettingsValues v;
    v.load(*store);
    // A folder of only spaces counts as none, so save leaves the stored "/kept/" in place.
    v.bPath = QStringLiteral("  ");
    v.save(*store);
    EXPECT_EQ(*store->readString(SettingsValues::explorerKey, QStringLiteral("bpath")), QStringLiteral("/kept/"));
}

// A non-numeric "nc" becomes one readErrors entry and shows the default 2, loading goes on with
// the other values, and save writes the original text back rather than 2.
TEST_F(SettingsValuesTest, ColumnsThatAreNoNumberKeepTheirValueAndTheRestIsRead)
{
    put(SettingsValues::indexKey, QStringLiteral("nc"), QStringLiteral("three"));
    put(SettingsValues::indexKey, QStringLiteral("multipage"), QStringLiteral("1"));
    put(SettingsValues::indexKey, QStringLiteral("mptd"), QStringLiteral("/t/detail.htm"));
    store->writeInteger(SettingsValues::indexKey, QStringLiteral("Subd"), 7); // an integer reads as its text
    put(RuleBase::keyPath, QStringLiteral("pname"), QStringLiteral("1"));

    SettingsValues v;
    v.load(*store);
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.readErrors, QStringList {QStringLiteral("'three' is not a valid integer value")});
    EXPECT_TRUE(v.multipage);
    EXPECT_EQ(v.detailTemplate, QStringLiteral("/t/detail.htm"));
    EXPECT_EQ(v.subDirectory, QStringLiteral("7"));
    EXPECT_TRUE(v.protectName);

    v.save(*store);
    // columns was left unchanged, so save keeps "three" instead of writing the shown 2.
    EXPECT_EQ(*store->readString(SettingsValues::indexKey, QStringLiteral("nc")), QStringLiteral("three"));
    EXPECT_EQ(*store->readString(SettingsValues::indexKey, QStringLiteral("multipage")), QStringLiteral("1"));
}

// Only a path segment that is exactly ".." is refused; dots inside a name, as in page..htm, and an
// empty path pass.
TEST(SettingsValuesPaths, TemplatePathsWithAParentStepAreRefused)
{
    const struct {
        const char *path;
        bool usable;
    } cases[] = {{"", true}, {"/srv/templates/page.htm", true}, {"page..htm", true}, {"/srv/../etc/page.htm", false},
                 {"../page.htm", false}, {"templates/..", false}};
    for (const auto &c : cases)
        EXPECT_EQ(SettingsValues::isUsableTemplatePath(QString::fromUtf8(c.path)), c.usable) << c.path;
}

} // namespace
