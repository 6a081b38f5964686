/*
 * Tests LookupLists, which fills bound combo boxes from text files under lists and grows a file
 * when the user types a new value. shouldAdd decides whether a value is added. loadAll reads every
 * bound list, reports each failure through the messages object and goes on to the next.
 * addTypedValue then adds the combo's edit text and rewrites the file sorted, but only for a list
 * that loaded. filePath picks the file name for each list.
 */
#include "explorer/shared/lookuplists.h"
#include "platform/messages.h"
#include "vocabtestutil.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Combo boxes need an application object; each test makes its own.
int argc = 1;
// QApplication keeps references to argc and argv, so they stay here for as long as each test's
// application object exists.
char appName[] = "test";
char *argv[] = {appName, nullptr};

QStringList entries(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

} // namespace

TEST(LookupLists, GrowthRule)
{
    const QStringList list{QStringLiteral("ACME Corp"), QStringLiteral("Beta")};
    // A value is added only when append is exactly "1" (not " 1" or empty), the text is not empty,
    // and no entry equals it ignoring case; "ACME" differs from "ACME Corp" and so is added.
    struct Case {
        const char *text, *append;
        bool added;
    } cases[] = {
        {"Gamma", "1", true},  {"acme corp", "1", false}, {"ACME", "1", true},
        {"", "1", false},      {"Gamma", "0", false},     {"Gamma", "", false},
        {"Gamma", " 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.append);
        EXPECT_EQ(LookupLists::shouldAdd(list, QString::fromUtf8(c.text), QString::fromUtf8(c.append)), c.added);
    }
}

TEST(LookupLists, LoadSortsAndATypedValueRewritesItsOwnFileSorted)
{
    QApplication app(argc, argv);
    ProgramFolderFixture pf;
    pf.write(QStringLiteral("lists/company.txt"), "Zeta Ltd\r\nacme corp\r\n");
    pf.write(QStringLiteral("lists/category.txt"), "Legal\r\n");
    QComboBox company, category;
    company.setEditable(true);
    category.setEditable(true);
    company.setEditText(QStringLiteral("typed before"));
    LookupListCombos lists;
    lists.bind(LookupLists::Company, &company);
    lists.bind(LookupLists::Category, &category);
    RecordingMessages rec;
    lists.loadAll(rec);
    EXPECT_TRUE(rec.entries.isEmpty());
    // Loading sorts without regard to case and leaves text typed before it in the edit field.
    EXPECT_EQ(entries(company), (QStringList{QStringLiteral("acme corp"), QStringLiteral("Zeta Ltd")}));
    EXPECT_EQ(company.currentText(), QStringLiteral("typed before"));

    // Same name in other letters: nothing changes.
    company.setEditText(QStringLiteral("ACME CORP"));
    EXPECT_FALSE(lists.addTypedValue(LookupLists::Company, QStringLiteral("1")));
    // The file keeps its unsorted order, so it is only rewritten when a value is really added.
    EXPECT_EQ(pf.read(QStringLiteral("lists/company.txt")), QByteArray("Zeta Ltd\r\nacme corp\r\n"));

    company.setEditText(QStringLiteral("Brindle & Co"));
    EXPECT_TRUE(lists.addTypedValue(LookupLists::Company, QStringLiteral("1")));
    // The rewrite sorts without regard to case and ends every line, the last one too, with CRLF.
    EXPECT_EQ(pf.read(QStringLiteral("lists/company.txt")), QByteArray("acme corp\r\nBrindle & Co\r\nZeta Ltd\r\n"));
    EXPECT_EQ(company.currentText(), QStringLiteral("Brindle & Co"));

    // Appending off: never added.
    category.setEditText(QStringLiteral("Medical"));
    EXPECT_FALSE(lists.addTypedValue(LookupLists::Category, QStringLiteral("0")));
    EXPECT_EQ(pf.read(QStringLiteral("lists/category.txt")), QByteArray("Legal\r\n"));
    EXPECT_TRUE(lists.addTypedValue(LookupLists::Category, QStringLiteral("1")));
    EXPECT_EQ(pf.read(QStringLiteral("lists/category.txt")), QByteArray("Legal\r\nMedical\r\n"));
}

TEST(LookupLists, AMissingFileKeepsTheEntriesAndAFailedLoadIsNeverWrittenBack)
{
    QApplication app(argc, argv);
    ProgramFolderFixture pf;
    // A folder at the list's path makes its load fail.
    QDir(pf.dir.path()).mkpath(QStringLiteral("lists/company.txt")); // cannot be read as a list
    pf.write(QStringLiteral("lists/author.txt"), "Ann\r\n");
    QComboBox language, company, author;
    language.addItems({QString(), QStringLiteral("de"), QStringLiteral("en-us")});
    LookupListCombos lists;
    lists.bind(LookupLists::Language, &language);
    lists.bind(LookupLists::Company, &company);
    lists.bind(LookupLists::Author, &author);
    RecordingMessages rec;
    lists.loadAll(rec);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Error loading company list")});
    // Language has no file, yet its three items stay.
    EXPECT_EQ(language.count(), 3);
    EXPECT_EQ(entries(author), QStringList{QStringLiteral("Ann")}); // later lists still load

    // The list becomes readable again (say, after a network drive came back): the
    // window's few entries must not replace it.
    QDir(pf.path(QStringLiteral("lists/company.txt"))).removeRecursively();
    pf.write(QStringLiteral("lists/company.txt"), "Acme\r\nBeta\r\nGamma\r\n");
    company.setEditable(true);
    company.setEditText(QStringLiteral("Delta"));
    EXPECT_TRUE(lists.addTypedValue(LookupLists::Company, QStringLiteral("1")));
    // The value joins the combo, but the file is left as it is because this list failed to load.
    EXPECT_EQ(entries(company), QStringList{QStringLiteral("Delta")});
    EXPECT_EQ(pf.read(QStringLiteral("lists/company.txt")), QByteArray("Acme\r\nBeta\r\nGamma\r\n"));
}

TEST(LookupLists, FindsAListWrittenWithACapitalLetter)
{
    ProgramFolderFixture pf;
    pf.write(QStringLiteral("lists/Category.txt"), "x\r\n");
    // An existing file whose name has a capital letter is used; when there is none, the lower-case
    // name is returned.
    EXPECT_EQ(LookupLists::filePath(LookupLists::Category), pf.path(QStringLiteral("lists/Category.txt")));
    EXPECT_EQ(LookupLists::filePath(LookupLists::Author), pf.path(QStringLiteral("lists/author.txt")));
}
