// The verify window over a temporary program folder and registry: runs handed over by the
// explorer, path lists, saving and opening results, the whole-pane commands, printing to
// PDF, mail, the rule-base editor round trip, and no second run or closing inside a run.
#include "tests/explorer/builder/builderfixture.h"

#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/verify/tkvprerepform.h"
#include "explorer/window/startup.h"
#include "explorer/window/shelllist.h"
#include "explorer/window/texpform.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileSystemModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

namespace {

// Drives the verify window TKVForm1 against a temporary program folder and a registry file, both
// named through environment variables, while app messages are recorded and mailto URLs are caught.
// initTestCase sets up the folders, the environment and the long-lived windows once. init rewrites
// the Office rule base and the schema setting and copies one passing and one failing document
// before every test. runForm runs a new window over given files the way a handed-over run does.
// Dialogs are replaced by the window's chooseFiles and choosePrinter hooks, or by whenModal when a
// real modal window opens.
const QString Summary = QStringLiteral("------------ SUMMARY ------------");

// Catches the mailto: URL the window hands to the desktop.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    // Every mailto URL handed over, in order.
    QList<QUrl> urls;
public Q_SLOTS:
    // setUrlHandler calls this by name, so it must stay a slot with this signature.
    void handle(const QUrl &url) { urls << url; }
};

// Tries a second run and closing from inside a run, as queued clicks would.
TKVForm1 *g_form = nullptr;
// Counts ReentrantReader opens; the test expects exactly 1, which shows that the nested
// VerifyDocuments opened nothing.
int g_opened = 0;
// Whether the window was still visible right after close() was called inside the run.
bool g_visibleInside = false;

// On each open it first tries, through g_form, a second run, a clear and a close, and then reads
// the document with the default reader.
class ReentrantReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        ++g_opened;
        if (g_form) {
            g_form->VerifyDocuments({path});
            g_form->RzMenuToolbarButton4Click(); // clear
            g_form->close();
            g_visibleInside = g_form->isVisible();
        }
        // With no factory set, createPropertyReader gives the default reader, not another
        // ReentrantReader that would recurse.
        setPropertyReaderFactory(nullptr);
        auto doc = createPropertyReader()->getdocumentproperties(path);
        // Restored so that any later open in the same run comes through here again.
        setPropertyReaderFactory(&factory);
        return doc;
    }
    static std::unique_ptr<PropertyReader> factory() { return std::make_unique<ReentrantReader>(); }
};

// Runs `handle` on the first modal window that `accept`s, once the window is shown.
void whenModal(QObject *context, const std::function<bool(QWidget *)> &accept, const std::function<void(QWidget *)> &handle)
{
    // Parented to context, so a timer whose modal never appears is deleted with the test object.
    auto *timer = new QTimer(context);
    // Polls, because the modal window is shown from inside a call that blocks until it closes.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, context, [timer, accept, handle] {
        QWidget *modal = QApplication::activeModalWidget();
        // Other modal windows are ignored and polling goes on.
        if (!modal || !accept(modal))
            return;
        // Stopped and scheduled for deletion before handle runs, so handle runs only once even if
        // it spins the event loop; deleteLater is used because this is the timer's own slot.
        timer->stop();
        timer->deleteLater();
        handle(modal);
    });
    timer->start();
}

} // namespace

// One test object for the whole run, so m_program, m_docs and the recorders persist across test
// functions; init resets what each test relies on.
class TestVerifyWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        // Folders the window uses: results are saved in "my results" and path lists are picked
        // from "List Temp".
        for (const char *folder : {"Required", "my results", "List Temp"})
            QDir(m_program.path()).mkpath(QString::fromLatin1(folder));
        // The trailing slash makes the expected folders come out as the program path plus "/my
        // results".
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + QStringLiteral("/")).toUtf8());
        m_registry = m_program.filePath(QStringLiteral("registry.ini"));
        qputenv("BRCT_REGISTRY", m_registry.toUtf8());
        setAppMessages(&m_messages);
        // Made before any form, since runs write into kvPreRepForm.
        createLongLivedWindows();
        // Runs end without waiting.
        TKVForm1::setDefaultEndPause([] {});
        // mailto URLs reach m_mail instead of a real mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_mail, "handle");
    }
    void cleanupTestCase()
    {
        // Undone in reverse order of initTestCase.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        destroyLongLivedWindows();
        setAppMessages(nullptr);
    }
    void init()
    {
        // answers are cleared too, so no queued reply carries over to the next test.
        m_messages.entries.clear();
        m_messages.answers.clear();
        m_mail.urls.clear();
        QVERIFY(m_docs.isValid());
        // Rule base "Office": a title, the fixtures' author, and a custom field.
        GridModel rules = RuleBase::emptyGrid();
        rules.setRowCount(4);
        rules.setCell(0, 1, QStringLiteral("Title"));
        rules.setCell(0, 2, QStringLiteral("Author"));
        rules.setCell(1, 2, QStringLiteral("Ann Author"));
        rules.setCell(0, 3, QStringLiteral("Language"));
        rules.setCell(1, 3, QStringLiteral("en-us"));
        GridTextFile::saveToFile(rules, RuleBase::filePath(QStringLiteral("Office")));
        // Makes Office the schema the window loads and names in its headings.
        SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Office"));
        m_good = copyFixture(m_docs, QStringLiteral("sample.doc"), QStringLiteral("good.doc"));
        m_bad = copyFixture(m_docs, QStringLiteral("nocustom.xls"), QStringLiteral("bad.xls"));
        // nocustom.xls has no Language, so bad.xls always fails one rule and good.doc passes.
        QVERIFY(!m_good.isEmpty() && !m_bad.isEmpty());
    }

    void handOverRunFillsPanesAndReportBuffer();
    void explorerVerifiesItsSelection();
    void saveThenOpenGivesTheSamePanesWithoutTheClipboard();
    void openKeepsEveryLineOfAResultsFile();
    void pathListsAddEveryLineAndCancelLeavesHeadings();
    void wholePaneCommandsRefuseEmptyPanes();
    void copyAllJoinsBothPanes();
    void printsAPaneToPdf();
    void printAllMakesOneDocumentOfBothReports();
    void printWithoutAPrinterAsksAndNeverLeavesItUnusable();
    void mailHandsTheLinesToTheMailProgram();
    void noSecondRunOrClosingInsideARun();
    void rulesReloadAfterTheEditorCloses();
    void splitterPercentIsKeptOnlyWhenStored();

private:
    QStringList lines(const QPlainTextEdit *pane) { return TKVForm1::paneLines(pane); }
    // Fills flsopen.Files as a hand-over would and runs without showing the window; endPause is
    // cleared so the run returns at once.
    std::unique_ptr<TKVForm1> runForm(const QStringList &files)
    {
        auto form = std::make_unique<TKVForm1>();
        form->endPause = nullptr;
        form->flsopen.Files = files;
        form->VerifyDocuments(form->flsopen.Files);
        return form;
    }
    // The passed pane of a run in which one document (m_bad) failed.
    QStringList expectedPassed(const QStringList &paths, int total)
    {
        QStringList out {QStringLiteral("Listing of files that passed the checks - based on schema: Office"), QString()};
        for (const QString &p : paths)
            out << p << QString();
        return out << QString() << Summary << QStringLiteral("%1 of %2 passed verification.").arg(total - 1).arg(total);
    }
    // The one failure in m_bad: Language missing while a value is required, so the current value
    // is empty.
    QStringList expectedFailedBad(int total)
    {
        return {QStringLiteral("Listing of files that failed the checks - based on schema: Office"), QString(), m_bad,
                QStringLiteral(" Language is not the required value, current value is:  and the required value is: en-us"),
                QString(), QString(), Summary, QStringLiteral("1 of %1 failed verification.").arg(total)};
    }

    QTemporaryDir m_program;
    QTemporaryDir m_docs;
    QString m_registry, m_good, m_bad;
    RecordingMessages m_messages;
    MailCatcher m_mail;
};

void TestVerifyWindow::handOverRunFillsPanesAndReportBuffer()
{
    auto form = runForm({m_good, m_bad});
    // SchemaName is static and reads the stored schema setting.
    QCOMPARE(TKVForm1::SchemaName(), QStringLiteral("Office"));
    QCOMPARE(lines(form->SubmitReady), expectedPassed({m_good}, 2));
    QCOMPARE(lines(form->failedurls), expectedFailedBad(2));
    // The buffer holds the last document processed: the .doc comes after the .xls.
    QCOMPARE(kvPreRepForm->Memo1->toPlainText(), m_good);
    QVERIFY(!kvPreRepForm->isVisible());
    QVERIFY(m_messages.entries.isEmpty());
}

void TestVerifyWindow::explorerVerifiesItsSelection()
{
    TexpForm explorer;
    QVERIFY(explorer.showFolder(m_docs.path()));
    // The file system model fills asynchronously, hence QTRY until both copies are listed.
    QTRY_COMPARE(explorer.list->model()->rowCount(explorer.list->iconView()->rootIndex()), 2);
    QVERIFY(explorer.list->selectPath(m_good));
    // The true flag adds m_bad to the selection instead of replacing it.
    QVERIFY(explorer.list->selectPath(m_bad, true));
    // Run before Verify1 is checked, so the menu state matches the selection.
    explorer.FIle1Click();
    QVERIFY(explorer.Verify1->isEnabled());

    QStringList passed, failed;
    // Installed before trigger, since trigger returns only once the modal verify window has been
    // closed.
    whenModal(this, [](QWidget *w) { return qobject_cast<TKVForm1 *>(w) != nullptr; }, [&](QWidget *w) {
        auto *form = qobject_cast<TKVForm1 *>(w);
        passed = lines(form->SubmitReady);
        failed = lines(form->failedurls);
        form->close();
    });
    explorer.Verify1->trigger();
    // The run is done before the window shows.
    QCOMPARE(passed, expectedPassed({m_good}, 2));
    QCOMPARE(failed, expectedFailedBad(2));
}

void TestVerifyWindow::saveThenOpenGivesTheSamePanesWithoutTheClipboard()
{
    auto form = runForm({m_good, m_bad});
    const QStringList passed = lines(form->SubmitReady);
    const QStringList failed = lines(form->failedurls);
    const QString file = m_program.filePath(QStringLiteral("my results/run.rls"));
    QList<FileChoice> asked;
    // Records every dialog request and always answers with file.
    form->chooseFiles = [&](QWidget *, const FileChoice &c) {
        asked << c;
        return QStringList {file};
    };
    form->RzToolbarButton2Click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).folder, m_program.path() + QStringLiteral("/my results"));
    QCOMPARE(asked.at(0).fileName, QStringLiteral("Results"));
    QVERIFY(asked.at(0).save);
    // The saved file is the passed lines followed by the failed lines, joined with CRLF.
    QCOMPARE(fileBytes(file), joinLinesCrLf(passed + failed));
    QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Results Saved to: ") + file});

    QApplication::clipboard()->setText(QStringLiteral("kept on the clipboard"));
    // Clearing first proves that open refills both panes from the file.
    form->RzMenuToolbarButton4Click();
    form->RzToolbarButton1Click();
    QCOMPARE(asked.at(1).title, QStringLiteral("Open Results List"));
    QCOMPARE(lines(form->SubmitReady), passed);
    QCOMPARE(lines(form->failedurls), failed);
    // Open fills the panes from the file and leaves the clipboard untouched.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept on the clipboard"));
}

void TestVerifyWindow::openKeepsEveryLineOfAResultsFile()
{
    const QString heading = QStringLiteral("Listing of files that failed the checks - based on schema: Office");
    // Each case gives the file's lines and the panes they are expected to fill.
    const struct {
        const char *what;
        QStringList file, passed, failed;
    } cases[] = {
        {"text after \"Keyword Check\" stays",
         {"Listing of files that passed the checks - based on schema: Office", "", "/a/Listing of files that failed.doc", "",
          heading, "", "/docs/Keyword Check.doc", " Title is not present, this is a required field", "", "/docs/after.doc"},
         {"Listing of files that passed the checks - based on schema: Office", "", "/a/Listing of files that failed.doc", ""},
         {heading, "", "/docs/Keyword Check.doc", " Title is not present, this is a required field", "", "/docs/after.doc"}},
        {"no failed heading: all in the passed pane, once", {"one", "", "two"}, {"one", "", "two"}, {}},
        {"trailing empty lines are kept", {"p", heading, "", ""}, {"p"}, {heading, "", ""}},
        {"no-break spaces are kept", {QStringLiteral("/a/b\u00A0c.doc"), heading}, {QStringLiteral("/a/b\u00A0c.doc")}, {heading}},
    };
    // Each case gets a new window, so its panes start out empty.
    for (const auto &c : cases) {
        const QString file = m_program.filePath(QStringLiteral("my results/case.rls"));
        // The failed pane starts at the first line that equals the failed heading exactly; a path
        // that only contains those words stays in the passed pane.
        QVERIFY(putBytes(file, joinLinesCrLf(c.file)));
        TKVForm1 form;
        form.chooseFiles = [&](QWidget *, const FileChoice &) { return QStringList {file}; };
        form.RzToolbarButton1Click();
        QVERIFY2(lines(form.SubmitReady) == c.passed, c.what);
        QVERIFY2(lines(form.failedurls) == c.failed, c.what);
        // Saved again, the file is what was opened.
        const QString again = m_program.filePath(QStringLiteral("my results/again.rls"));
        form.chooseFiles = [&](QWidget *, const FileChoice &) { return QStringList {again}; };
        // Saving the opened panes must reproduce the file byte for byte, blanks and no-break
        // spaces included.
        form.RzToolbarButton2Click();
        QVERIFY2(fileBytes(again) == joinLinesCrLf(c.file), c.what);
    }
}

void TestVerifyWindow::pathListsAddEveryLineAndCancelLeavesHeadings()
{
    const QString one = m_program.filePath(QStringLiteral("List Temp/one.bdq"));
    const QString two = m_program.filePath(QStringLiteral("List Temp/two.bdq"));
    // Lists are CRLF text: one.bdq holds m_bad followed by a blank line, two.bdq holds m_good.
    QVERIFY(putBytes(one, (m_bad + QStringLiteral("\r\n\r\n")).toUtf8()));
    QVERIFY(putBytes(two, (m_good + QStringLiteral("\r\n")).toUtf8()));

    TKVForm1 form;
    form.endPause = nullptr;
    QList<FileChoice> asked;
    QStringList answer {one, two};
    form.chooseFiles = [&](QWidget *, const FileChoice &c) {
        asked << c;
        return answer;
    };
    // Asks for several lists in "List Temp" and runs over every line of them, three entries in
    // all.
    form.RunBatchVerify1Click();
    QCOMPARE(asked.at(0).title, QStringLiteral("Select File List(s) to Verify"));
    QVERIFY(asked.at(0).multiple);
    QCOMPARE(asked.at(0).folder, m_program.path() + QStringLiteral("/List Temp"));
    // The blank line of the first list is an entry; the final line ends add none.
    QCOMPARE(form.flsopen.Files, (QStringList {m_bad, QString(), m_good}));
    // The empty entry counts as passed without a line, so the passed count reads "2 of 3".
    QCOMPARE(lines(form.SubmitReady), expectedPassed({m_good}, 3));
    QCOMPARE(lines(form.failedurls), expectedFailedBad(3));

    // An empty answer is how a cancelled dialog looks to the window.
    answer.clear();
    form.SelectList1Click();
    QCOMPARE(asked.at(1).title, QStringLiteral("Select File List to Verify"));
    QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("There are no files selected for Update!")});
    // A cancelled list choice leaves just the headings in both panes.
    QCOMPARE(lines(form.SubmitReady),
             (QStringList {QStringLiteral("Listing of files that passed the checks - based on schema: Office"), QString()}));
    QCOMPARE(lines(form.failedurls),
             (QStringList {QStringLiteral("Listing of files that failed the checks - based on schema: Office"), QString()}));

    m_messages.entries.clear();
    form.RzMenuToolbarButton1Click(); // Select Files, cancelled
    QCOMPARE(asked.at(2).title, QStringLiteral("Select Files to Verify"));
    QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("There are no files selected for Verification!")});
}

void TestVerifyWindow::wholePaneCommandsRefuseEmptyPanes()
{
    TKVForm1 form;
    // The clear command leaves both panes empty for every command below.
    form.RzMenuToolbarButton4Click();
    const struct {
        void (TKVForm1::*command)();
        QStringList messages;
    } cases[] = {
        {&TKVForm1::FilesthatPassed2Click, {"There is no Passed Files report to copy"}},
        {&TKVForm1::FilesthatFailed2Click, {"There is no Failed Files report to copy"}},
        {&TKVForm1::AllResults2Click, {"There is no current report to copy"}},
        {&TKVForm1::FilesThatPassed3Click, {"There is no Passed Files report to print"}},
        {&TKVForm1::FilesThatFailed3Click, {"There is no Failed Files report to print"}},
        {&TKVForm1::AllResults3Click, {"There is no Passed Files report to print", "There is no Failed Files report to print"}},
        {&TKVForm1::FilesThatpassed4Click, {"There is no Passed Files report to mail"}},
        {&TKVForm1::FilesThatFailed4Click, {"There is no Failed Files report to mail"}},
        {&TKVForm1::RzMenuToolbarButton5Click, {"There is no current report to mail"}},
    };
    // Each command must refuse with Information messages; print all refuses once for each pane.
    for (const auto &c : cases) {
        m_messages.entries.clear();
        (form.*c.command)();
        QCOMPARE(m_messages.texts(), c.messages);
        QCOMPARE(m_messages.entries.at(0).kind, Messages::Kind::Information);
    }
    // No refused mail command reached the desktop.
    QVERIFY(m_mail.urls.isEmpty());
}

void TestVerifyWindow::copyAllJoinsBothPanes()
{
    auto form = runForm({m_good});
    const QStringList passed = lines(form->SubmitReady);
    // Empties the failed pane.
    form->FilesthatFailed1Click();
    form->AllResults2Click();
    // With the failed pane empty, copying all still ends the passed text with three line feeds.
    QCOMPARE(QApplication::clipboard()->text(), passed.join(QLatin1Char('\n')) + QStringLiteral("\n\n\n"));
    form->FilesthatPassed2Click();
    QCOMPARE(QApplication::clipboard()->text(), passed.join(QLatin1Char('\n')));

    // Copy, cut and paste of a selection act on the pane with the focus only.
    form->show();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    form->failedurls->setFocus();
    QTRY_COMPARE(form->focusWidget(), form->failedurls);
    // Paste goes only into the focused failed pane; the passed pane keeps its lines.
    form->pastebClick();
    QCOMPARE(form->failedurls->toPlainText(), QStringLiteral("pasted"));
    QCOMPARE(lines(form->SubmitReady), passed);
}

void TestVerifyWindow::printsAPaneToPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // The PDF is checked through pdftotext and pdfinfo; without them there is nothing to compare
    // against.
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        QSKIP("poppler-utils is not installed (scripts/deps.sh installs it)");
    auto form = runForm({m_good, m_bad});
    const QString pdf = m_docs.filePath(QStringLiteral("failed.pdf"));
    // A PDF printer with a file name prints without asking.
    form->printer()->setOutputFormat(QPrinter::PdfFormat);
    form->printer()->setOutputFileName(pdf);
    form->FilesThatFailed3Click();

    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    // Long lines wrap on paper, the font's ligatures come back as single characters, and the
    // page carries its number: the words are compared in order.
    const QStringList printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList shown = form->failedurls->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The trailing "1" is the page number printed on the page.
    QCOMPARE(printed, shown + QStringList {QStringLiteral("1")});

    QProcess info;
    info.start(pdfinfo, {pdf});
    QVERIFY(info.waitForFinished(30000));
    // The document title names the failed report.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Verification Failed Report")));

    // Print all with the passed pane empty: its refusal, then the failed pane is printed.
    QFile::remove(pdf);
    form->FilesthatPassed1Click();
    // After the passed pane is emptied, print all refuses it once and still prints the failed
    // pane.
    form->AllResults3Click();
    QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("There is no Passed Files report to print")});
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestVerifyWindow::printAllMakesOneDocumentOfBothReports()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("poppler-utils is not installed (scripts/deps.sh installs it)");
    auto form = runForm({m_good, m_bad});
    QVERIFY(!lines(form->SubmitReady).isEmpty() && !lines(form->failedurls).isEmpty());
    const QString pdf = m_docs.filePath(QStringLiteral("all.pdf"));
    form->printer()->setOutputFormat(QPrinter::PdfFormat);
    form->printer()->setOutputFileName(pdf);
    form->AllResults3Click();
    // Both panes have text, so no refusal is expected.
    QVERIFY(m_messages.entries.isEmpty());

    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split(blanks, Qt::SkipEmptyParts);
    // The passed report under its title on page 1, then the failed one on page 2.
    const QStringList expected = QStringLiteral("Verification Passed Report").split(blanks)
        + form->SubmitReady->toPlainText().split(blanks, Qt::SkipEmptyParts) + QStringList {QStringLiteral("1")}
        + QStringLiteral("Verification Failed Report").split(blanks)
        + form->failedurls->toPlainText().split(blanks, Qt::SkipEmptyParts) + QStringList {QStringLiteral("2")};
    // One PDF: each report's title, its words and its page number, passed on page 1 and failed on
    // page 2.
    QCOMPARE(printed, expected);
}

void TestVerifyWindow::printWithoutAPrinterAsksAndNeverLeavesItUnusable()
{
    const QString good = m_docs.filePath(QStringLiteral("chosen.pdf"));
    const QString unwritable = m_docs.filePath(QStringLiteral("no such folder/chosen.pdf"));
    // What the user does in the print dialog, what the window says, and whether the file is printed.
    const struct {
        const char *name;
        bool accept;
        QString file;
        QString says;
        bool printed;
    } cases[] = {
        {"cancelled", false, QString(), QString(), false},
        {"nothing chosen", true, QString(), QStringLiteral("The report was not printed: no printer is installed"), false},
        {"a folder chosen", true, QDir::homePath() + QLatin1Char('/'), QStringLiteral("The report was not printed: no printer is installed"), false},
        {"a file chosen", true, good, QString(), true},
        {"a file that cannot be written", true, unwritable,
         QStringLiteral("The report could not be printed to ") + QDir::toNativeSeparators(unwritable), false},
    };
    for (const auto &c : cases) {
        QFile::remove(good);
        m_messages.entries.clear();
        auto form = runForm({m_good, m_bad});
        // No printer installed: a PDF printer with no file, as Qt gives then.
        form->printer()->setOutputFormat(QPrinter::PdfFormat);
        // No output file name makes the window ask through choosePrinter.
        form->printer()->setOutputFileName(QString());
        int asked = 0;
        // Stands in for the print dialog: it may set a file and returns whether the user accepted.
        form->choosePrinter = [&](QWidget *, QPrinter *printer) {
            ++asked;
            if (!c.file.isEmpty())
                printer->setOutputFileName(c.file);
            return c.accept;
        };
        form->FilesThatFailed3Click();
        // Every case asks exactly once, whatever the choice.
        QVERIFY2(asked == 1, c.name);
        if (c.says.isEmpty()) {
            QVERIFY2(m_messages.entries.isEmpty(), qPrintable(m_messages.texts().join(QLatin1Char('|'))));
        } else {
            QCOMPARE(m_messages.entries.size(), 1);
            // startsWith, because the message may go on after the fixed text, for example with the
            // reason a write failed.
            QVERIFY2(m_messages.entries.first().text.startsWith(c.says), qPrintable(m_messages.entries.first().text));
        }
        // Only an accepted, writable file is printed; a cancel, no file or a folder prints
        // nothing.
        QCOMPARE(QFileInfo(good).size() > 0, c.printed);

        // Whatever happened, Print to File works afterwards.
        QFile::remove(good);
        m_messages.entries.clear();
        form->printer()->setOutputFormat(QPrinter::PdfFormat);
        form->printer()->setOutputFileName(good);
        QCOMPARE(form->printer()->outputFileName(), good);
        // A preset file must print without asking, whatever the earlier case left on the printer.
        form->AllResults3Click();
        QVERIFY2(m_messages.entries.isEmpty(), qPrintable(m_messages.texts().join(QLatin1Char('|'))));
        QVERIFY2(QFileInfo(good).size() > 0, c.name);
    }
}

void TestVerifyWindow::mailHandsTheLinesToTheMailProgram()
{
    auto form = runForm({m_good, m_bad});
    const QStringList failed = lines(form->failedurls);
    form->FilesThatFailed4Click();
    form->RzMenuToolbarButton5Click();
    QCOMPARE(m_mail.urls.size(), 2);
    // Index 0 is the failed-pane mail, index 1 the mail of all results.
    const QUrlQuery failedMail(m_mail.urls.at(0));
    QCOMPARE(m_mail.urls.at(0).scheme(), QStringLiteral("mailto"));
    QVERIFY(m_mail.urls.at(0).path().isEmpty()); // no recipient: the user chooses
    QCOMPARE(failedMail.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("KOVA Verify Report"));
    QCOMPARE(failedMail.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), failed.join(QStringLiteral("\r\n")));
    const QUrlQuery allMail(m_mail.urls.at(1));
    // The mail of all results is the passed lines, a blank, the failed lines and a blank, joined
    // with CRLF.
    QCOMPARE(allMail.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             (lines(form->SubmitReady) + QStringList {QString()} + failed + QStringList {QString()}).join(QStringLiteral("\r\n")));

    // A desktop without a mail program: said once its opener has failed.
    QTemporaryDir tools;
    const QString opener = tools.filePath(QStringLiteral("opener"));
    // An opener that fails only after a short delay, so the message can arrive only
    // asynchronously.
    QVERIFY(putBytes(opener, "#!/bin/sh\nsleep 0.1\nexit 3\n"));
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
    // The window is expected to use this opener instead of the mailto handler above.
    qputenv("BRCT_DESKTOP_OPENER", QFile::encodeName(opener));
    form->RzMenuToolbarButton5Click();
    // Nothing is said at once; QTRY then waits for the failure message.
    QVERIFY(m_messages.entries.isEmpty());
    QTRY_COMPARE(m_messages.texts(), QStringList {QStringLiteral("The mail program could not be started.")});
    qunsetenv("BRCT_DESKTOP_OPENER");
}

void TestVerifyWindow::noSecondRunOrClosingInsideARun()
{
    TKVForm1 form;
    form.endPause = nullptr;
    // Shown so that an accepted close would really hide the window.
    form.show();
    g_form = &form;
    g_opened = 0;
    setPropertyReaderFactory(&ReentrantReader::factory);
    form.VerifyDocuments({m_good});
    // Restores the default reader, so later tests are not affected.
    setPropertyReaderFactory(nullptr);
    g_form = nullptr;
    QCOMPARE(g_opened, 1);
    // close() inside the run left the window visible.
    QVERIFY(g_visibleInside);
    QVERIFY(form.isVisible());
    // The clear inside the run did not empty the pane: the passed pane holds the full result.
    QCOMPARE(lines(form.SubmitReady).mid(0, 4),
             (QStringList {QStringLiteral("Listing of files that passed the checks - based on schema: Office"), QString(), m_good,
                           QString()}));
    QCOMPARE(lines(form.SubmitReady).last(), QStringLiteral("1 of 1 passed verification."));
    QVERIFY(!form.isRunning());
    // After the run every labelled action and toolbar button is enabled again.
    for (QAction *a : form.findChildren<QAction *>())
        QVERIFY2(a->text().isEmpty() || a->isEnabled(), qPrintable(a->text()));
    for (QToolButton *b : form.ToolBar1->findChildren<QToolButton *>())
        QVERIFY2(b->text().isEmpty() || b->isEnabled(), qPrintable(b->text()));
    // Outside a run, close takes effect.
    form.close();
    QVERIFY(!form.isVisible());
}

void TestVerifyWindow::rulesReloadAfterTheEditorCloses()
{
    TKVForm1 form;
    // The window loads the stored Office rule base on creation.
    QCOMPARE(form.Grid1.cell(0, 1), QStringLiteral("Title"));
    // While the editor is open its rule base is deleted; it records no name that is gone.
    whenModal(this, [](QWidget *w) { return w->objectName() == QStringLiteral("poledit"); }, [](QWidget *editor) {
        QFile::remove(RuleBase::filePath(QStringLiteral("Office")));
        editor->close();
    });
    form.SpeedButton2Click();
    // A schema whose rule base is gone is not stored as the selected one.
    QVERIFY(!SettingsStore(m_registry).valueExists(RuleBase::keyPath, QStringLiteral("schema")));
    // The grid is reloaded with four rows, all of them blank.
    QCOMPARE(form.Grid1.rowCount(), 4);
    for (int r = 0; r < form.Grid1.rowCount(); ++r)
        QVERIFY(form.Grid1.cell(0, r).isEmpty() && form.Grid1.cell(1, r).isEmpty());
    QCOMPARE(TKVForm1::SchemaName(), QStringLiteral("Office")); // headings keep the old name
    QVERIFY(m_messages.entries.isEmpty());
}

void TestVerifyWindow::splitterPercentIsKeptOnlyWhenStored()
{
    const QString winp = QStringLiteral("win-p");
    // Starts with no stored percent.
    SettingsStore(m_registry).deleteValue(RuleBase::keyPath, winp);
    {
        TKVForm1 form;
        form.show();
        form.SpeedButton11Click();
    }
    QVERIFY(!SettingsStore(m_registry).valueExists(RuleBase::keyPath, winp));

    // Any stored value turns on storing; it is replaced by the current split.
    SettingsStore(m_registry).writeString(RuleBase::keyPath, winp, QStringLiteral("10"));
    TKVForm1 form;
    form.show();
    // Exposed first, so the splitter has real sizes to share.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int total = form.sp1->sizes().value(0) + form.sp1->sizes().value(1);
    // A 60 / 40 split: with a total of 500, the panes get 300 and 200, and 300 of 500 is stored as
    // "60".
    form.sp1->setSizes({total * 60 / 100, total - total * 60 / 100});
    form.SpeedButton11Click();
    QCOMPARE(SettingsStore(m_registry).readString(RuleBase::keyPath, winp).value_or(QString()), QStringLiteral("60"));
}

QTEST_MAIN(TestVerifyWindow)
#include "test_verify_window.moc"
