/*
 * Checks how DefaultsFiles turns summary defaults and memo text into file bytes and back.
 * encodeSummary writes nine Name=value lines in a fixed order with CRLF endings, trims each value
 * and folds the comment's line breaks into blanks. decodeSummary matches names without regard to
 * case and keeps the first line for each name. writeSummary, readSummary, writeMemo and readMemo
 * go through real files, so a ProgramFolderFixture is created before summaryPath or keywordsPath
 * is used.
 */
#include "explorer/builder/defaultsfiles.h"
#include "platform/textfile.h"
#include "vocabtestutil.h"

#include <gtest/gtest.h>

TEST(SummaryDef, WritesNineTrimmedLinesWithTheCommentOnOneLine)
{
    SummaryDefaults v;
    v.title = QStringLiteral("  Annual report ");
    v.category = QStringLiteral("Finance");
    // The CRLF, LF and lone CR each become one blank and the outer blanks are dropped, so the
    // comment encodes as "first line second third".
    v.comments = QStringLiteral(" first line\r\nsecond\nthird\r ");
    v.language = QStringLiteral("en-us");
    EXPECT_EQ(DefaultsFiles::encodeSummary(v),
              QByteArray("Title=Annual report\r\nCategory=Finance\r\nSubject=\r\nCompany=\r\nAuthor=\r\n"
                         "Comments=first line second third\r\nCopyright=\r\nLanguage=en-us\r\nDocument number=\r\n"));
}

TEST(SummaryDef, ReadsTheFirstLineOfEachNameWithoutRegardToCase)
{
    struct Case {
        const char *name;
        const char *text;
        // Index of the field in the order encodeSummary writes them: 0 Title, 1 Category, 2
        // Subject, 3 Company, 4 Author, 7 Language, 8 Document number.
        int field;
        const char *value;
    } cases[] = {
        {"lower-case name", "category=Legal\r\n", 1, "Legal"},
        {"value trimmed", "Title=  A title  \r\n", 0, "A title"},
        {"blank before = is another name", "Title =X\r\nTitle=Y\r\n", 0, "Y"},
        {"first duplicate wins", "Author=one\r\nAuthor=two\r\n", 4, "one"},
        {"value keeps later =", "Subject=a=b\r\n", 2, "a=b"},
        {"line without = ignored", "Company\r\nCompany=Acme\r\n", 3, "Acme"},
        {"two-word name", "DOCUMENT NUMBER=42\r\n", 8, "42"},
        {"missing name is empty", "Title=x\r\n", 7, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultsFiles::decodeSummary(QString::fromUtf8(c.text)).field(c.field), QString::fromUtf8(c.value));
    }
}

TEST(SummaryDef, RoundTripsThroughTheFileAndATwoLineCommentComesBackAsOne)
{
    ProgramFolderFixture pf;
    SummaryDefaults v;
    v.author = QStringLiteral("J. Doe");
    v.comments = QStringLiteral("line one\nline two");
    v.documentNumber = QStringLiteral("D-7");
    DefaultsFiles::writeSummary(DefaultsFiles::summaryPath(), v);
    const SummaryDefaults back = DefaultsFiles::readSummary(DefaultsFiles::summaryPath());
    // The file holds the comment on one line, so the expected value is joined with a blank before
    // comparing.
    v.comments = QStringLiteral("line one line two");
    EXPECT_EQ(back, v);
    EXPECT_THROW(DefaultsFiles::writeSummary(pf.path(QStringLiteral("no/such/summary.def")), v), FileError);
}

TEST(MemoDefaults, KeepLinesWithCrLfBetweenAndNoneAfterTheLast)
{
    EXPECT_EQ(DefaultsFiles::encodeMemo(QStringLiteral("a, b\nc")), QByteArray("a, b\r\nc"));
    EXPECT_EQ(DefaultsFiles::encodeMemo(QString()), QByteArray());
    EXPECT_EQ(DefaultsFiles::decodeMemo(QStringLiteral("a\rb\nc\r\nd")), QStringLiteral("a\nb\nc\nd"));

    ProgramFolderFixture pf;
    DefaultsFiles::writeMemo(DefaultsFiles::keywordsPath(), QStringLiteral("x\ny"));
    EXPECT_EQ(pf.read(QStringLiteral("kw.def")), QByteArray("x\r\ny"));
    EXPECT_EQ(DefaultsFiles::readMemo(DefaultsFiles::keywordsPath()), QStringLiteral("x\ny"));
}
