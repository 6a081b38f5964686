// The verify pass on copies of real documents, without a window: the panes' lines whole,
// the order of kinds, the progress texts, and the ways a run ends early.
#include "tests/explorer/builder/builderfixture.h"

#include "explorer/shared/progresssink.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/panesink.h"
#include "explorer/verify/verifypass.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <gtest/gtest.h>

namespace {

using Rules = QList<QPair<QString, QString>>;

// Runs the verify pass headlessly on copies of fixture documents and checks everything it writes.
// ruleGrid turns name/value pairs into a rule grid, and copyWith makes a fixture copy altered
// through the property store. run builds a VerifyPass over the fixture's recording progress,
// recording messages and two LinePanes, then runs it with the fixture's reader slot. The tests
// compare whole pane lines, progress statuses and counters, and VerifyReport fields.
// OneRuleOnTheSampleDocument calls checkDocument and rulesOf directly, one rule at a time, on a
// single opened document.
GridModel ruleGrid(const Rules &rules)
{
    // Starts from the rule base's own empty grid, so any heading row it carries stays; rules go
    // into rows from 1 on.
    GridModel grid = RuleBase::emptyGrid();
    // One row per rule plus row 0: three rules give four rows, and rows 1 to 3 hold them.
    grid.setRowCount(int(rules.size()) + 1);
    for (int i = 0; i < rules.size(); ++i) {
        // Column 0 takes the name and column 1 the required value, both untrimmed, so the tests
        // see how the pass itself treats spaces.
        grid.setCell(0, i + 1, rules.at(i).first);
        grid.setCell(1, i + 1, rules.at(i).second);
    }
    return grid;
}

// Separator that each pane is expected to show just before its count line.
const QString Summary = QStringLiteral("------------ SUMMARY ------------");

// The heading ends with the schema name that run hands to VerifyPass, here "Office rules".
QString passedHeading()
{
    return QStringLiteral("Listing of files that passed the checks - based on schema: Office rules");
}

QString failedHeading()
{
    return QStringLiteral("Listing of files that failed the checks - based on schema: Office rules");
}

// A factory that throws PropertyError instead of returning a reader, used to make the pass fail at
// start-up.
std::unique_ptr<PropertyReader> noReader()
{
    throw PropertyError(QStringLiteral("no reader here"));
}

// Each TEST_F gets a fresh fixture, so each test has its own temporary folder, recorders and
// panes; several runs within one test share them.
class VerifyPassTest : public ::testing::Test {
protected:
    // Every copy goes into dir, so the test stops at once if the folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A copy of a fixture changed through the property store.
    QString copyWith(const QString &fixture, const QString &as, const std::function<void(PropertyDocument &)> &change)
    {
        // An empty path means the copy failed; EXPECT_FALSE records that but lets the test go on.
        const QString path = copyFixture(dir, fixture, as);
        EXPECT_FALSE(path.isEmpty());
        auto doc = createPropertyReader()->getdocumentproperties(path);
        change(*doc);
        // commit writes the change into the copy; without it the pass would read the unchanged
        // fixture.
        doc->commit();
        return path;
    }

    // A new VerifyPass on each call; factory defaults to the real reader, and tests pass one that
    // throws or counts. The fixture's reader slot goes to run, and tests expect it to be empty
    // afterwards.
    VerifyReport run(const Rules &rules, const QStringList &files, PropertyReaderFactory factory = &createPropertyReader)
    {
        VerifyPass pass(ruleGrid(rules), QStringLiteral("Office rules"), progress, messages, passed, failed, factory);
        return pass.run(files, reader);
    }

    QTemporaryDir dir;
    RecordingProgress progress;
    RecordingMessages messages;
    LinePane passed, failed;
    // Handed to every run; the tests check that it is empty once a run has ended, normally or
    // early.
    std::unique_ptr<PropertyReader> reader;
};

TEST_F(VerifyPassTest, MixedRunListsKindsInOrderWithWholeReportLines)
{
    // Lowercase on purpose: the rule says "Client" and the good files pass it, so custom names
    // match regardless of case.
    const auto addClient = [](PropertyDocument &d) { d.addCustom(QStringLiteral("client"), QStringLiteral("BRCT")); };
    // The odd extension cases show that the kind is chosen regardless of case.
    const QString goodXls = copyWith(QStringLiteral("sample.xls"), QStringLiteral("good.Xls"), addClient);
    const QString goodDoc = copyWith(QStringLiteral("sample.doc"), QStringLiteral("good.DOC"), addClient);
    // The ppt copy gets an empty Title and no client, so it fails two rules.
    const QString badPpt = copyWith(QStringLiteral("sample.ppt"), QStringLiteral("bad.ppt"),
                                    [](PropertyDocument &d) { d.setBuiltIn(QStringLiteral("Title"), QString()); });
    const QString broken = dir.filePath(QStringLiteral("broken.doc"));
    // Not a compound file, so the pass cannot open it: it gets a "Failed to open" line, counts as
    // failed, and shows only an Opening status.
    ASSERT_TRUE(putBytes(broken, "not a compound file"));
    // The .mdb and .docx paths are never created; neither is opened, yet both count toward total
    // and passed.
    const QString mdb = dir.filePath(QStringLiteral("data.mdb"));
    const QString docx = dir.filePath(QStringLiteral("notes.docx"));

    // " Title " with no value means the field must be present. Author passes with its spaced
    // value, so names and values are trimmed. Ratio "3.5" must match the stored text.
    const Rules rules {{QStringLiteral(" Title "), QString()},
                       {QStringLiteral("Author"), QStringLiteral("  Ann Author ")},
                       {QString(), QString()},                 // blank row: no rule
                       {QStringLiteral("  "), QStringLiteral("value without a name")},
                       {QStringLiteral("Client"), QStringLiteral("BRCT")}, // stored as "client"
                       {QStringLiteral("Ratio"), QStringLiteral("3.5")}};
    // Given in mixed order; the panes and statuses show .xls first, then .doc in input order (good
    // before broken), then .ppt.
    const QStringList input {badPpt, goodDoc, broken, goodXls, mdb, QString(), docx};
    const QByteArray before = fileBytes(goodDoc);
    const VerifyReport report = run(rules, input);

    EXPECT_EQ(report.stop, VerifyReport::Stop::None);
    EXPECT_EQ(report.total, 7);
    // 7 paths, 2 failed (broken and bad.ppt); the empty path, the .mdb and the .docx fall into the
    // 5 passed.
    EXPECT_EQ(report.failed, 2);
    // Each passed document is followed by a blank line, and a further blank precedes the summary;
    // paths that were never opened are not listed.
    EXPECT_EQ(passed.lines, (QStringList {passedHeading(), QString(), goodXls, QString(), goodDoc, QString(), QString(),
                                          Summary, QStringLiteral("5 of 7 passed verification.")}));
    // The unopened file gets one line and no blank after it. The missing client is reported as a
    // wrong value with an empty current value, because a required value was given.
    EXPECT_EQ(failed.lines,
              (QStringList {failedHeading(), QString(), QStringLiteral("Failed to open: ") + broken, badPpt,
                            QStringLiteral(" Title is not present, this is a required field"),
                            QStringLiteral(" Client is not the required value, current value is:  and the required value is: BRCT"),
                            QString(), QString(), Summary, QStringLiteral("2 of 7 failed verification.")}));

    // Completed File counts from 0 and runs only over documents that were read; its "of 5" is the
    // progress total.
    EXPECT_EQ(progress.statuses,
              (QStringList {QStringLiteral("Building Office Verfication List"),
                            QStringLiteral("Opening Document: ") + goodXls, QStringLiteral("Reading Document: ") + goodXls,
                            QStringLiteral("Completed File: 0 of 5 ") + goodXls,
                            QStringLiteral("Opening Document: ") + goodDoc, QStringLiteral("Reading Document: ") + goodDoc,
                            QStringLiteral("Completed File: 1 of 5 ") + goodDoc,
                            QStringLiteral("Opening Document: ") + broken,
                            QStringLiteral("Opening Document: ") + badPpt, QStringLiteral("Reading Document: ") + badPpt,
                            QStringLiteral("Completed File: 2 of 5 ") + badPpt,
                            QStringLiteral("Verification Complete")}));
    EXPECT_EQ(progress.caption, QStringLiteral("Verification Complete"));
    EXPECT_EQ(progress.total, 5); // the .mdb path counts, the others do not
    // Three documents were read; broken.doc is not among them.
    EXPECT_EQ(progress.completed, 3);
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(progress.barVisible);
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_FALSE(reader);
    // The report keeps the last document's lines: bad.ppt's path and its two failure lines,
    // without the trailing blank.
    EXPECT_EQ(report.lastBuffer, failed.lines.mid(3, 3));

    // Verifying writes nothing to the documents.
    EXPECT_EQ(fileBytes(goodDoc), before);
}

// One rule and the failure line it should add after the path.
struct RuleCase {
    const char *name;
    const char *required;
    const char *line; // nullptr: the rule passes
};

// Trimming covers tabs too ("  Sample title\t" passes), but the comparison keeps case ("sample
// title" fails). Built-in names keep case ("title" is not present), custom ones do not
// (DESCRIPTION passes). A missing field with a required value is reported as a wrong value with an
// empty current value. Values are compared as text, so 3.5 against 3.50 fails. A rule with no name
// is skipped.
TEST_F(VerifyPassTest, OneRuleOnTheSampleDocument)
{
    // sample.doc: Title "Sample title", Keywords "alpha", no Category or Manager; custom
    // Description (text), Approved (boolean), Reviewed (date), Ratio (real).
    const RuleCase cases[] = {
        {"Title", "", nullptr},
        {"Title", "Sample title", nullptr},
        {"Title", "  Sample title\t", nullptr},
        {"Title", "sample title", " Title is not the required value, current value is: Sample title and the required value is: sample title"},
        {"title", "", " title is not present, this is a required field"},
        {"Category", "", " Category is not present, this is a required field"},
        {"Manager", "", " Manager is not present, this is a required field"},
        {"Keywords", "alpha", nullptr},
        {"Subject", "Sample subject", nullptr},
        {"Author", "Ann Author", nullptr},
        {"Comments", "", nullptr},
        {"Company", "BRCT", " Company is not the required value, current value is:  and the required value is: BRCT"},
        {"LastEditedBy", "", " LastEditedBy is not present, this is a required field"}, // not a rule built-in
        {"Description", "A sample document for the property store", nullptr},
        {"DESCRIPTION", "", nullptr},
        {"Approved", "True", nullptr},
        {"Reviewed", "2024-05-31T14:03:00Z", nullptr},
        {"Ratio", "3.50", " Ratio is not the required value, current value is: 3.5 and the required value is: 3.50"},
        {"Nothing", "", " Nothing is not present, this is a required field"},
        {"", "anything", nullptr},
    };
    const QString doc = copyFixture(dir, QStringLiteral("sample.doc"));
    // Opened once and reused for every case, since checkDocument takes an already open document.
    auto opened = createPropertyReader()->getdocumentproperties(doc);
    for (const RuleCase &c : cases) {
        const GridModel grid = ruleGrid({{QString::fromUtf8(c.name), QString::fromUtf8(c.required)}});
        // checkDocument returns the path first, then one line per failed rule.
        const QStringList lines = VerifyPass::checkDocument(*opened, doc, VerifyPass::rulesOf(grid));
        QStringList expected {doc};
        if (c.line)
            expected << QString::fromUtf8(c.line);
        EXPECT_EQ(lines, expected) << c.name << " / " << c.required;
    }
}

// Subject fails, Title passes, and Ratio is missing in nocustom.xls; the lines follow the rule
// order, not name order.
TEST_F(VerifyPassTest, FailedRulesAreListedInRuleOrder)
{
    const QString doc = copyFixture(dir, QStringLiteral("nocustom.xls"));
    run({{QStringLiteral("Subject"), QStringLiteral("Other")}, {QStringLiteral("Ratio"), QString()},
         {QStringLiteral("Title"), QStringLiteral("No custom properties")}},
        {doc});
    // Index 2 is the document path, after the heading and its blank line.
    EXPECT_EQ(failed.lines.mid(2, 4),
              (QStringList {doc, QStringLiteral(" Subject is not the required value, current value is: Plain and the required value is: Other"),
                            QStringLiteral(" Ratio is not present, this is a required field"), QString()}));
    EXPECT_EQ(failed.lines.last(), QStringLiteral("1 of 1 failed verification."));
    EXPECT_EQ(passed.lines.last(), QStringLiteral("0 of 1 passed verification."));
}

TEST_F(VerifyPassTest, EmptyRuleGridAndBlankRowsPassEveryOpenedDocument)
{
    // A document with no rules to break lands in the passed pane.
    const QString doc = copyFixture(dir, QStringLiteral("sample.doc"));
    run({}, {doc});
    EXPECT_EQ(passed.lines.mid(2, 2), (QStringList {doc, QString()}));
    // Empty rows and a name of only spaces add no rules.
    run({{QString(), QString()}, {QStringLiteral(" "), QString()}, {QString(), QString()}, {QString(), QString()}}, {doc});
    EXPECT_EQ(passed.lines.mid(2, 2), (QStringList {doc, QString()}));
    EXPECT_EQ(failed.lines.last(), QStringLiteral("0 of 1 failed verification."));
}

// An empty file list stops the run before any status is shown and leaves only the headings.
TEST_F(VerifyPassTest, EmptyListOnlyHeadings)
{
    const VerifyReport report = run({{QStringLiteral("Title"), QString()}}, {});
    EXPECT_EQ(report.stop, VerifyReport::Stop::NoFiles);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("There are no files selected for verification!")});
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Information);
    EXPECT_EQ(passed.lines, (QStringList {passedHeading(), QString()}));
    EXPECT_EQ(failed.lines, (QStringList {failedHeading(), QString()}));
    EXPECT_FALSE(progress.visible);
    EXPECT_TRUE(progress.statuses.isEmpty());
}

TEST_F(VerifyPassTest, PathsOfNoOpenedKindCountAsPassed)
{
    int opened = 0;
    // A local class cannot use the test's automatic variables, so the count reaches CountingReader
    // through this static pointer.
    static int *counter = nullptr;
    counter = &opened;
    struct CountingReader : PropertyReader {
        std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &) override
        {
            ++*counter;
            throw PropertyError(QStringLiteral("not expected"));
        }
    };
    // Any open would count and then throw, so opened staying 0 proves that none of these paths is
    // opened.
    const PropertyReaderFactory counting = [] { return std::unique_ptr<PropertyReader>(new CountingReader); };
    const VerifyReport report = run({{QStringLiteral("Title"), QString()}},
                                    {QStringLiteral("/a/one.mdb"), QStringLiteral("/a/two.MDB"), QStringLiteral("/a/x.txt"),
                                     QStringLiteral("/a/noext")},
                                    counting);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(report.failed, 0);
    // Both .mdb paths, whatever their case, make up the progress total; .txt and the path without
    // an extension do not.
    EXPECT_EQ(progress.total, 2);
    EXPECT_EQ(failed.lines.last(), QStringLiteral("0 of 4 failed verification."));
    // All four count as passed but none is listed, so after the heading come only the blank lines
    // and the summary.
    EXPECT_EQ(passed.lines, (QStringList {passedHeading(), QString(), QString(), Summary,
                                          QStringLiteral("4 of 4 passed verification.")}));
}

TEST_F(VerifyPassTest, ReaderThatCannotStartEndsTheRunWithoutSummary)
{
    const QString xls = copyFixture(dir, QStringLiteral("sample.xls"));
    // noReader throws on the first request, so no file is opened; the run stops with only the
    // headings and no summary.
    const VerifyReport report = run({{QStringLiteral("Title"), QString()}}, {xls}, &noReader);
    EXPECT_EQ(report.stop, VerifyReport::Stop::ReaderFailed);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("Unable To Launch Microsoft Office Application")});
    EXPECT_EQ(messages.entries.at(0).kind, Messages::Kind::Plain);
    EXPECT_EQ(passed.lines, (QStringList {passedHeading(), QString()}));
    EXPECT_EQ(failed.lines, (QStringList {failedHeading(), QString()}));
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(reader);
}

} // namespace
