// Every pass over documents shows the progress window under its own caption, whatever
// caption the pass before it left on the shared window.
#include "tests/explorer/builder/builderfixture.h"

#include "explorer/builder/batchupdate.h"
#include "explorer/builder/propertyremoval.h"
#include "explorer/contentsindex/categoryindex.h"
#include "explorer/contentsindex/indexentrywriter.h"
#include "explorer/contentsindex/indexreadpass.h"
#include "explorer/search/matchpass.h"
#include "explorer/shared/progresssink.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/panesink.h"
#include "explorer/verify/verifypass.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The caption on the window at each moment it is shown.
class CaptionProgress : public RecordingProgress {
public:
    // One entry per showWindow call, in call order.
    QStringList shownCaptions;
    void showWindow() override
    {
        RecordingProgress::showWindow();
        // Read after the base call, so it is the caption the window carries at the moment it is
        // shown.
        shownCaptions << caption;
    }
};

using PassRun = std::function<void(const QString &document, ProgressSink &, Messages &)>;

struct PassCase {
    const char *name;
    PassRun run;
    QString caption;
};

// Runs a batch update that sets the keyword caption on the one document, with an empty reader
// pointer passed by reference into run.
void runUpdate(const QString &document, ProgressSink &progress, Messages &messages)
{
    BuilderFields fields;
    fields.keywords = QStringLiteral("caption");
    std::unique_ptr<PropertyReader> reader;
    BatchUpdate(fields, {}, progress, messages).run({document}, reader);
}

// Removal pass asked to remove the property Ratio, given with the pattern string as it stands,
// from the one document.
void runRemoval(const QString &document, ProgressSink &progress, Messages &messages)
{
    std::unique_ptr<PropertyReader> reader;
    PropertyRemoval(BuilderFields(), {{QStringLiteral("Ratio"), QStringLiteral("*")}}, progress, messages)
        .run({document}, reader);
}

// A two-row rule grid with Title in row 0, column 1; passed and failed lines go to panes this test
// never inspects.
void runVerify(const QString &document, ProgressSink &progress, Messages &messages)
{
    GridModel rules = RuleBase::emptyGrid();
    rules.setRowCount(2);
    rules.setCell(0, 1, QStringLiteral("Title"));
    LinePane passed, failed;
    std::unique_ptr<PropertyReader> reader;
    VerifyPass(rules, QStringLiteral("rules"), progress, messages, passed, failed).run({document}, reader);
}

// Non-exact search of Title for Sample; running is a constant true, so nothing outside the pass
// stops it.
void runSearch(const QString &document, ProgressSink &progress, Messages &messages)
{
    const bool exact = false, running = true;
    MatchPass(progress, messages).run({document}, {{QStringLiteral("Title"), QStringLiteral("Sample")}}, exact, running);
}

// The stop callback always returns true, so the read pass runs through the document to the end.
void runIndex(const QString &document, ProgressSink &progress, Messages &messages)
{
    CategoryIndex index;
    IndexReadPass(progress, messages)
        .ReadIndexDocuments({document}, {QStringLiteral("Title")}, IndexEntryWriter(IndexEntrySettings()), index,
                            [] { return true; });
}

} // namespace

TEST(PassCaptions, EachPassShowsItsOwnCaptionNotTheLastPasss)
{
    // Search and index expect the same caption. Each pass is tried after every leftover caption,
    // so a pass that keeps whatever caption it finds fails every row.
    const PassCase cases[] = {
        {"update", &runUpdate, QStringLiteral("Updating Documents, Please Wait ...")},
        {"removal", &runRemoval, QStringLiteral("Removing Properties, Please Wait ...")},
        {"verify", &runVerify, QStringLiteral("Performing Verification of file(s), Please wait...")},
        {"search", &runSearch, QStringLiteral("Reading Documents, Please Wait ...")},
        {"index", &runIndex, QStringLiteral("Reading Documents, Please Wait ...")},
    };
    // Captions that earlier passes may leave on the shared window when they finish.
    const QString leftOver[] = {QStringLiteral("Verification Complete"), QStringLiteral("Update Complete"),
                                QStringLiteral("Property Removal Complete")};
    for (const PassCase &c : cases) {
        for (const QString &before : leftOver) {
            SCOPED_TRACE(std::string(c.name) + " after " + before.toStdString());
            // A fresh copy of the fixture on each run, so a pass that edits the document cannot
            // change what the next run reads.
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString document = copyFixture(dir, QStringLiteral("sample.doc"));
            ASSERT_FALSE(document.isEmpty());
            // A new progress object for each run, preset with the leftover caption to stand for
            // the shared window as the previous pass left it.
            CaptionProgress progress;
            progress.caption = before;
            RecordingMessages messages;
            c.run(document, progress, messages);
            // Joining with " | " means the check passes only if the window was shown exactly once.
            // A second show, even under the right caption, fails the check and is visible in the
            // failure text.
            EXPECT_EQ(progress.shownCaptions.join(QStringLiteral(" | ")).toStdString(), c.caption.toStdString());
        }
    }
}
