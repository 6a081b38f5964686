/*
 * Tests how BuilderSettings reads the builder key of a SettingsStore into BuilderOptions and
 * writes a BuilderOptionsState back. Reading tells absent values from present ones, takes a flag
 * as true only for the exact text "1", and reads integers as their text. Writing to an empty key
 * creates only llist and pvocab, while over stored values it overwrites every flag and skips an
 * empty schema or vocabulary.
 */
#include "explorer/shared/buildersettings.h"
#include "platform/settingsstore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Every value these tests read or write lives under this one key.
const QString Key = QStringLiteral("\\Software\\BRCT\\KOVAMSO");
}

// On an empty key llist reads as "1", pvocab as "default", autoSize and schema as absent and the
// other flags as false; the write then adds only llist and pvocab, although every flag is true and
// a schema name is given.
TEST(BuilderSettings, AnEmptyKeyGivesTheDefaultsAndClosingCreatesOnlyLlistAndPvocab)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("registry.ini")));
    const BuilderOptions o = BuilderSettings::read(store);
    EXPECT_EQ(o.lookupListAppend, QStringLiteral("1"));
    EXPECT_FALSE(o.autoSize.has_value());
    EXPECT_FALSE(o.multiLine || o.removeBlank || o.protectName);
    EXPECT_FALSE(o.schema.has_value());
    EXPECT_EQ(o.currentVocabulary, QStringLiteral("default"));

    BuilderOptionsState s;
    s.autoSize = s.multiLine = s.removeBlank = s.protectName = true;
    s.schemaText = QStringLiteral("Records");
    s.currentVocabulary = o.currentVocabulary;
    s.lookupListAppend = o.lookupListAppend;
    BuilderSettings::write(store, s);
    QStringList names = store.valueNames(Key);
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("llist"), QStringLiteral("pvocab")}));
    EXPECT_EQ(store.readString(Key, QStringLiteral("llist")), QStringLiteral("1"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("pvocab")), QStringLiteral("default"));
}

// Stored values are read as they are, except that an empty llist counts as "1". The write then
// overwrites each stored flag from the state, so flags left false become "0", while the empty
// schema and vocabulary leave Records and geography in place.
TEST(BuilderSettings, PresentValuesAreReadExactlyAndWrittenBack)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("registry.ini")));
    const struct {
        const char *name, *value;
    } values[] = {{"llist", ""},       {"Autosize", "1"}, {"multiline", " 1"}, {"rblank", "1"},
                  {"pname", "1"},      {"schema", "Records"}, {"pvocab", "geography"}};
    for (const auto &v : values)
        store.writeString(Key, QString::fromLatin1(v.name), QString::fromLatin1(v.value));

    const BuilderOptions o = BuilderSettings::read(store);
    EXPECT_EQ(o.lookupListAppend, QStringLiteral("1")); // empty counts as "1"
    EXPECT_EQ(o.autoSize, std::optional<bool>(true));
    EXPECT_FALSE(o.multiLine); // " 1" is not "1"
    EXPECT_TRUE(o.removeBlank);
    EXPECT_TRUE(o.protectName);
    EXPECT_EQ(o.schema, std::optional<QString>(QStringLiteral("Records")));
    EXPECT_EQ(o.currentVocabulary, QStringLiteral("geography"));

    BuilderOptionsState s;
    s.multiLine = true;
    s.schemaText = QString(); // an empty schema name is not written
    s.currentVocabulary = QString(); // nor an empty vocabulary
    s.lookupListAppend = QStringLiteral("0");
    BuilderSettings::write(store, s);
    // autoSize was read as true, but the state leaves it false, so "0" is written over it.
    EXPECT_EQ(store.readString(Key, QStringLiteral("autosize")), QStringLiteral("0"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("multiline")), QStringLiteral("1"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("rblank")), QStringLiteral("0"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("pname")), QStringLiteral("0"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("schema")), QStringLiteral("Records"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("pvocab")), QStringLiteral("geography"));
    EXPECT_EQ(store.readString(Key, QStringLiteral("llist")), QStringLiteral("0"));
}

// An integer 1 is read as the text "1", so removeBlank is true.
TEST(BuilderSettings, AnIntegerValueIsReadAsItsText)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("registry.ini")));
    store.writeInteger(Key, QStringLiteral("rblank"), 1);
    EXPECT_TRUE(BuilderSettings::read(store).removeBlank);
}
