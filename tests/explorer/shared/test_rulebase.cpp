// Rule bases: the tidy-up before a save, Clear All, names, and which name is recorded
// as the current rule base.
#include "explorer/shared/gridmodel.h"
#include "explorer/shared/rulebase.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QPair<QString, QString>>;

// Row 0 of emptyGrid holds the captions; rule i goes into row i + 1, name in column 0 and value in
// column 1, and setRowCount leaves no extra rows.
GridModel grid(const Rows &rows)
{
    GridModel g = RuleBase::emptyGrid();
    g.setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        g.setCell(0, i + 1, rows.at(i).first);
        g.setCell(1, i + 1, rows.at(i).second);
    }
    return g;
}

// Starts at row 1, so the captions stay out of every comparison.
Rows rows(const GridModel &g)
{
    Rows out;
    for (int r = 1; r < g.rowCount(); ++r)
        out.append({g.cell(0, r), g.cell(1, r)});
    return out;
}

TEST(RuleBase, TidyForSave)
{
    // E is the empty string, to keep the tables short.
    const QString E;
    // tidyForSave drops rows whose name and value are both blank, keeps a row with only a value,
    // and keeps one row when all are blank, clearing its whitespace. Names are trimmed, and a name
    // matching a built-in property in any case takes the table's spelling, so " title " and
    // "TITLE" both become "Title". CanonicalPropertyName alone would leave " title " as it is.
    struct Case {
        const char *what;
        Rows before, after;
    } cases[] = {
        {"blank rows go wherever they are",
         {{" ", E}, {"Title", E}, {E, "\t"}, {"Author", "Ann"}, {E, E}},
         {{"Title", E}, {"Author", "Ann"}}},
        {"a row with only a value stays", {{E, "orphan"}, {E, E}}, {{E, "orphan"}}},
        {"the only rule row is kept, emptied", {{"  ", " "}}, {{E, E}}},
        {"all blank keeps one empty row", {{E, E}, {E, E}, {E, E}, {E, E}}, {{E, E}}},
        {"built-ins take the table's spelling, customs are trimmed",
         {{" title ", "v"}, {"TITLE", E}, {"  Department ", "x"}, {"lastEDITEDby", E}},
         {{"Title", "v"}, {"Title", E}, {"Department", "x"}, {"LastEditedBy", E}}},
    };
    for (const Case &c : cases) {
        GridModel g = grid(c.before);
        RuleBase::tidyForSave(g);
        EXPECT_EQ(rows(g), c.after) << c.what;
        EXPECT_EQ(g.cell(0, 0), QStringLiteral("Required Properties")) << c.what;
    }
}

TEST(RuleBase, ClearAllEmptiesNamedValuesOnly)
{
    // Clear All empties the value of each row with a non-blank name; the row named " " keeps its
    // value, and the captions stay.
    GridModel g = grid({{"Title", "x"}, {" ", "kept without a name"}, {"Client", "BRCT"}});
    RuleBase::clearValues(g);
    EXPECT_EQ(rows(g), (Rows {{"Title", ""}, {" ", "kept without a name"}, {"Client", ""}}));
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Required Value (Optional)"));
}

class RuleBaseFolder : public ::testing::Test {
protected:
    // Points the program-folder variable at the temporary folder, which the tests expect RuleBase
    // paths to follow, and records messages.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("BRCT_PROGRAM_FOLDER", dir.path().toUtf8());
        setAppMessages(&messages);
    }
    void TearDown() override
    {
        setAppMessages(nullptr);
        qunsetenv("BRCT_PROGRAM_FOLDER");
    }
    void makeRuleBase(const QString &name)
    {
        // The Required folder is made first so the open at RuleBase::filePath can succeed; the
        // file stays empty.
        QDir(dir.path()).mkpath(QStringLiteral("Required"));
        QFile f(RuleBase::filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    RecordingMessages messages;
};

TEST_F(RuleBaseFolder, NamesWithASeparatorOrDotsAreRefused)
{
    makeRuleBase(QStringLiteral("Office"));
    // "../Required/Office" would reach the existing file, yet like any name with a separator,
    // "..", or the empty name it is not usable and exists reports false.
    const struct {
        const char *name;
        bool usable, exists;
    } cases[] = {{"Office", true, true}, {"Other", true, false}, {"", false, false}, {"../Required/Office", false, false},
                 {"sub/Office", false, false}, {"..", false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(RuleBase::isUsableName(QString::fromUtf8(c.name)), c.usable) << c.name;
        EXPECT_EQ(RuleBase::exists(QString::fromUtf8(c.name)), c.exists) << c.name;
    }
    QStringList names;
    // Only the one rule base is listed, by its name without extension.
    RuleBase::listNames(names);
    EXPECT_EQ(names, QStringList {QStringLiteral("Office")});
}

TEST_F(RuleBaseFolder, OnlyARuleBaseOnDiskIsRecorded)
{
    makeRuleBase(QStringLiteral("Office"));
    makeRuleBase(QStringLiteral("Legal"));
    const QString schema = QStringLiteral("schema");
    // storeCurrent writes the name only when that rule base exists; otherwise it keeps a stored
    // name whose file is still there and deletes one whose file has gone. "Gone" and "Draft" have
    // no file.
    const struct {
        const char *what;
        const char *stored; // nullptr: absent
        const char *name;
        const char *after;  // nullptr: absent
    } cases[] = {
        {"an existing rule base is written", "Legal", "Office", "Office"},
        {"an empty name keeps a stored rule base", "Legal", "", "Legal"},
        {"an unsaved name keeps a stored rule base", "Legal", "Draft", "Legal"},
        {"a stored name whose file has gone is removed", "Gone", "", nullptr},
        {"a name leading out of the folder is not written", "Gone", "../Required/Office", nullptr},
        {"nothing stored, nothing written", nullptr, "Draft", nullptr},
    };
    for (const auto &c : cases) {
        // All cases share one registry.ini; deleting the value first makes each start from only
        // its own stored name.
        SettingsStore store(dir.filePath(QStringLiteral("registry.ini")));
        store.deleteValue(RuleBase::keyPath, schema);
        if (c.stored)
            store.writeString(RuleBase::keyPath, schema, QString::fromUtf8(c.stored));
        RuleBase::storeCurrent(store, QString::fromUtf8(c.name));
        const std::optional<QString> after = store.readString(RuleBase::keyPath, schema);
        EXPECT_EQ(after.has_value(), c.after != nullptr) << c.what;
        if (after && c.after) {
            EXPECT_EQ(*after, QString::fromUtf8(c.after)) << c.what;
        }
    }
}

} // namespace
