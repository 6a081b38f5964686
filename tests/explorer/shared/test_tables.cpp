/*
 * Checks the built-in property table of 39 names in a fixed order, CanonicalPropertyName, and
 * DocumentKind. CanonicalPropertyName gives the table's spelling to a name matching an entry in
 * any case and returns other text unchanged and untrimmed. DocumentKind chooses by the last four
 * characters of a path in any case.
 */
#include "explorer/shared/documentkind.h"
#include "explorer/shared/propertynames.h"

#include <gtest/gtest.h>

TEST(PropertyNames, TableHas39NamesInOrder)
{
    const QStringList &n = BuiltInPropertyNames();
    ASSERT_EQ(n.size(), 39);
    EXPECT_EQ(n.first(), "Author");
    EXPECT_EQ(n[23], "LastEditedBy");
    EXPECT_EQ(n.last(), "Thumbnail");
}

TEST(PropertyNames, CanonicalForm)
{
    const struct { const char *in, *out; } cases[] = {
        {"keywords", "Keywords"}, {"KEYWORDS", "Keywords"}, {"Keywords", "Keywords"},
        {"Key words", "Key words"}, {" title ", " title "}, {"lasteditedby", "LastEditedBy"},
        {"clsid", "CLSID"}, {"Project", "Project"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanonicalPropertyName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DocumentKind, ByLastFourCharacters)
{
    // ".doc" alone is Doc because its last four characters match, while "doc" is too short and
    // "x.docx" ends in "docx".
    const struct { const char *path; DocKind kind; } cases[] = {
        {"/a/b.doc", DocKind::Doc}, {"/a/B.DOC", DocKind::Doc}, {"x.Xls", DocKind::Xls},
        {"x.ppt", DocKind::Ppt}, {"x.mdb", DocKind::Mdb}, {"x.docx", DocKind::None},
        {"x.do", DocKind::None}, {".doc", DocKind::Doc}, {"doc", DocKind::None},
        {"", DocKind::None}, {"/a/folder/", DocKind::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentKind(QString::fromUtf8(c.path)), c.kind) << c.path;
}
