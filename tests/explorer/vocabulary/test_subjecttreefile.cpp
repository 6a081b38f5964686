/*
 * Tests SubjectTreeFile, which reads a tree from lines whose leading tabs or blanks give each
 * node's depth. It writes the tree back with one tab per level and CRLF after every node. decode
 * returns the roots together with an error text rather than throwing. load and save go through
 * files, and load throws FileError for a file it cannot open.
 */
#include "explorer/vocabulary/subjecttreefile.h"
#include "platform/textfile.h"
#include "vocabtestutil.h"

#include <gtest/gtest.h>

namespace {

// "A(B(C)),D": a compact picture of a tree to compare against.
QString outline(const QList<SubjectNode> &nodes)
{
    // Nodes are joined with commas and children are put in brackets after their parent, so the
    // cases compare whole trees as one string.
    QStringList parts;
    for (const SubjectNode &n : nodes)
        parts << (n.children.isEmpty() ? n.text : n.text + QLatin1Char('(') + outline(n.children) + QLatin1Char(')'));
    return parts.join(QLatin1Char(','));
}

struct ReadCase {
    const char *name;
    const char *text;
    const char *tree;
    const char *error;
};

// The first line is top level whatever its indent; a line may be at most one level deeper than the
// one before it, otherwise decoding stops with an error and keeps the nodes already read.
const ReadCase kReadCases[] = {
    {"levels", "A\r\n\tB\r\n\t\tC\r\nD\r\n", "A(B(C)),D", ""},
    {"back up two levels to a sibling", "A\r\n\tB\r\n\t\tC\r\n\tD\r\nE\r\n", "A(B(C),D),E", ""},
    {"indented first line is top level", "\tA\r\n\tB\r\n", "A(B)", ""},
    {"blanks count as levels", "A\r\n B\r\n \tC\r\n", "A(B(C))", ""},
    {"empty lines are nodes", "A\r\n\r\nB\r\n", "A,,B", ""},
    {"lone CR and LF end lines", "A\r\tB\nC", "A(B),C", ""},
    {"empty text", "", "", ""},
    {"two levels down stops", "A\r\n\t\tB\r\nC\r\n", "A", "Invalid level (2) for item \"B\""},
    {"stop keeps the nodes before", "A\r\n\tB\r\n\t\t\t\tX y\r\nC\r\n", "A(B)", "Invalid level (4) for item \"X y\""},
};

} // namespace

TEST(SubjectTreeFile, ReadsLevelsAndStopsAtAnInvalidLevel)
{
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.name);
        const SubjectTree t = SubjectTreeFile::decode(QString::fromUtf8(c.text));
        EXPECT_EQ(outline(t.roots), QString::fromUtf8(c.tree));
        EXPECT_EQ(t.error, QString::fromUtf8(c.error));
    }
}

TEST(SubjectTreeFile, WritesTheSameBytesItRead)
{
    const QByteArray bytes = "A\r\n\tB\r\n\t\tC\r\nD\r\n";
    EXPECT_EQ(SubjectTreeFile::encode(SubjectTreeFile::decode(QString::fromUtf8(bytes)).roots), bytes);
    EXPECT_EQ(SubjectTreeFile::encode({}), QByteArray());
}

TEST(SubjectTreeFile, LeadingBlanksOfATextComeBackAsDepth)
{
    // Encode does not mark a leading blank, so decoding counts it as a level and B comes back as
    // the child of A.
    const QList<SubjectNode> roots{{QStringLiteral("A"), {}}, {QStringLiteral(" B"), {}}};
    EXPECT_EQ(outline(SubjectTreeFile::decode(QString::fromUtf8(SubjectTreeFile::encode(roots))).roots),
              QStringLiteral("A(B)"));
}

TEST(SubjectTreeFile, SaveReplacesAndLoadReportsAMissingFile)
{
    ProgramFolderFixture pf;
    const QString path = pf.path(QStringLiteral("lists/geo.bstf"));
    pf.write(QStringLiteral("lists/geo.bstf"), "old\r\n");
    SubjectTreeFile::save({{QStringLiteral("Europe"), {{QStringLiteral("France"), {}}}}}, path);
    EXPECT_EQ(pf.read(QStringLiteral("lists/geo.bstf")), QByteArray("Europe\r\n\tFrance\r\n"));
    EXPECT_EQ(outline(SubjectTreeFile::load(path).roots), QStringLiteral("Europe(France)"));

    const QString missing = pf.path(QStringLiteral("lists/none.bstf"));
    try {
        SubjectTreeFile::load(missing);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Cannot open file ") + missing);
    }
}
