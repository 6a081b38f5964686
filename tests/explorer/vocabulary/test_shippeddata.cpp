#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/valuelist.h"
#include "explorer/vocabulary/subjecttreefile.h"

#include <gtest/gtest.h>

namespace {
QString source(const char *rel) { return QStringLiteral(BRCT_VOCAB_DATA_DIR) + QString::fromLatin1(rel); }
} // namespace

// A new user's lists must load: a broken shipped file would show an error on every builder start.
TEST(ShippedVocabulary, ListsTreeAndSchemaLoad)
{
    for (const char *list : {"lists/category.txt", "lists/company.txt", "lists/language.txt", "lists/author.txt",
                             "lists/copyright.txt", "data/Region.dat", "data/Status.dat"}) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(ValueList::read(source(list)).isEmpty());
    }
    const SubjectTree tree = SubjectTreeFile::load(source("lists/default.bstf"));
    EXPECT_TRUE(tree.ok()) << tree.error.toStdString();
    EXPECT_GE(tree.roots.size(), 2);

    GridModel g;
    GridTextFile::loadFromFile(g, source("schemas/Records.sbf"));
    EXPECT_EQ(g.colCount(), 3);
    EXPECT_EQ(g.cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(g.cell(0, 1), QStringLiteral("Region"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("DropDown"));

    // The rule base shipped in Required, so the verify tool and the settings dialog find
    // their folder and a rule base to start from.
    GridModel rules;
    GridTextFile::loadFromFile(rules, source("Required/Standard.pqs"));
    EXPECT_EQ(rules.colCount(), 2);
    EXPECT_EQ(rules.cell(0, 0), QStringLiteral("Required Properties"));
    EXPECT_EQ(rules.cell(1, 0), QStringLiteral("Required Value (Optional)"));
    EXPECT_EQ(rules.cell(0, 1), QStringLiteral("Title"));
}
