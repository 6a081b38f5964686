// The host procedures end to end on the package fixtures, with the dialogs answered
// from a script: batch extraction and opening of documents, their options and failures.
#include "packagetestfiles.h"

#include "explorer/packages/packagehost.h"
#include "explorer/packages/packagehostui.h"
#include "explorer/packages/packagelog.h"
#include "platform/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

using Request = PackageHostUi::Request;
using Selection = PackageHostUi::Selection;

// Implements the host's UI calls from fields that each test sets, and records what the host asked,
// so tests can check the requests, password asks, opened paths and log lines.
class ScriptedUi : public PackageHostUi {
public:
    // log() returns this, so every line the host writes is collected here.
    RecordingPackageLog recorded;
    QList<Request> requests;
    // Default answer: OK with every item ticked and the options as given.
    std::function<std::optional<Selection>(const Request &)> choose = [](const Request &r) {
        return std::optional<Selection>(Selection{r.entries, r.folder, false, true, r.folderNames});
    };
    // Answers are taken in order, one per ask. Once the list is empty, askPassword returns no
    // value, as if the prompt were cancelled.
    QList<std::optional<QString>> passwords;
    int passwordAsks = 0;
    QStringList opened;
    bool openWorks = true;
    int logShown = 0;
    // Goes up on setBusy(true) and down on setBusy(false). TearDown expects 0, so every busy-on
    // must be matched before the host returns.
    int busy = 0;

    std::optional<Selection> chooseEntries(const Request &request) override
    {
        requests << request;
        return choose(request);
    }
    std::optional<QString> askPassword() override
    {
        ++passwordAsks;
        return passwords.isEmpty() ? std::optional<QString>() : passwords.takeFirst();
    }
    PackageLog &log() override { return recorded; }
    void showLog() override { ++logShown; }
    void setBusy(bool on) override { busy += on ? 1 : -1; }
    // Records the path and names a viewer for the log. The returned openWorks decides whether the
    // host sees the open succeed.
    bool openDocument(const QString &path, QString &program) override
    {
        opened << path;
        program = "the test's viewer";
        return openWorks;
    }
    // The whole log as one string, for prefix, contains and regex checks.
    QString text() const { return recorded.lines.join('\n'); }
};

// Each test gets a fresh folder, settings, UI and message recorder. The host holds references to
// the members declared before it, so their order matters.
struct HostFixture : ::testing::Test {
    QTemporaryDir dir;
    PackageSettings settings;
    ScriptedUi ui;
    RecordingMessages messages;
    PackageHost host{settings, ui, messages};

    void SetUp() override
    {
        // Program folder and output folder are both inside the test's temporary folder. `out`
        // builds paths below the output folder.
        qputenv("BRCT_PROGRAM_FOLDER", dir.filePath("program/").toUtf8());
        QDir().mkpath(dir.filePath("program"));
        settings.epath = dir.filePath("out");
    }
    void TearDown() override { EXPECT_EQ(ui.busy, 0) << "the cursor is restored"; }
    QString out(const QString &name) const { return dir.filePath("out/" + name); }
};

} // namespace

// With the dialog off, no selection is requested. The three documents in own.xml and the two in
// protected.xml are extracted, which is 5 in all, while the missing package only adds a failure
// line.
TEST_F(HostFixture, BatchWithoutDialogExtractsEveryDocument)
{
    settings.showFileDialog = false;
    settings.keepFolderNames = true;
    // The one answer has spaces around the password, and the locked documents are still extracted
    // with it.
    ui.passwords = {QStringLiteral("  secret ")};
    host.getlistFinished({packageFixture("own.xml"), packageFixture("protected.xml"), dir.filePath("none.xml")});
    EXPECT_TRUE(ui.requests.isEmpty());
    EXPECT_EQ(ui.passwordAsks, 1);
    EXPECT_EQ(fileSha256(out("reports/sample.doc")), fileSha256(fixture("sample.doc")));
    EXPECT_EQ(fileSha256(out("reports/2024/sample.xls")), fileSha256(fixture("sample.xls")));
    EXPECT_EQ(fileSha256(out("unicode.doc")), fileSha256(fixture("unicode.doc")));
    EXPECT_EQ(fileSha256(out("locked/sample.xls")), fileSha256(fixture("sample.xls")));
    EXPECT_EQ(fileSha256(out("locked/unicode.doc")), fileSha256(fixture("unicode.doc")));
    const QString log = ui.text();
    EXPECT_TRUE(log.startsWith("Starting extract\nPackage: " + packageFixture("own.xml") + "\n3 Packaged files found.\n"
                               "Extracting 3of 3 file(s)\nDestination Directory: " + dir.filePath("out") + "/\n" +
                               QString(45, '-') + "\nValidating package.\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Could not extract file(s) from package: " + dir.filePath("none.xml")));
    EXPECT_TRUE(QRegularExpression("\n\nPackage extraction job complete 3: File\\(s\\) extracted in [0-9.]+ seconds$")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_EQ(ui.logShown, 1);
    EXPECT_EQ(host.counters().extracted, 5);
    // With folder names kept, only unicode.doc lands at the top of the output folder. The others
    // go into their folders.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"unicode.doc"});
}

// The dialog answers for the first package only. Its returned folder is not used, and its fourth
// field turns showFileDialog off, so vers.xml gets no dialog and both of its files are extracted.
TEST_F(HostFixture, BatchDialogChoosesDocumentsAndOptions)
{
    ui.choose = [](const Request &r) {
        return std::optional<Selection>(Selection{{r.entries[0], r.entries[2]}, "/ignored/", false, false, false});
    };
    host.getlistFinished({packageFixture("own.xml"), packageFixture("vers.xml")});
    ASSERT_EQ(ui.requests.size(), 1); // the dialog's own box turned it off for the next package
    EXPECT_FALSE(ui.requests[0].opening);
    EXPECT_EQ(ui.requests[0].folder, dir.filePath("out") + "/");
    EXPECT_EQ(settings.keeppath, "0");
    EXPECT_FALSE(settings.showFileDialog);
    EXPECT_TRUE(ui.text().contains("Extracting 2of 3 file(s)"));
    EXPECT_TRUE(ui.text().contains("Extracting 2of 2 file(s)"));
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files),
              QStringList({"embedded.doc", "nocustom.xls", "sample.doc", "unicode.doc"}));
}

// Each case runs protected.xml twice. The case decides whether the batch stops after the first
// package or goes on to the second, checked by counting the "Package:" lines.
TEST_F(HostFixture, BatchEndsOrGoesOn)
{
    const struct {
        QString name;
        bool dialog;
        std::optional<QString> password;
        QString folder; // "file": a folder below a file
        QStringList lines;    // in the log
        bool completeLine;
    } cases[] = {
        {"cancelled password", false, std::nullopt, {}, {"Operation Cancelled."}, false},
        {"empty password", false, QString("   "), {}, {"Cannot extract files.", "Required password not entered."}, false},
        {"folder, dialog on", true, QString("secret"), "file",
         {"***Extraction directory failure.", "Continuing with next package."}, true},
        {"folder, dialog off", false, QString("secret"), "file", {"Extract process halted."}, true},
    };
    for (const auto &c : cases) {
        ui.recorded.clear();
        settings.showFileDialog = c.dialog;
        // The same answer is queued twice, so a second package can ask again.
        ui.passwords = {c.password, c.password};
        // "plain" is a file, so the output folder "plain/sub" cannot be created.
        ASSERT_TRUE(putBytes(dir.filePath("plain"), "x"));
        settings.epath = c.folder == "file" ? dir.filePath("plain/sub") : dir.filePath("out");
        host.getlistFinished({packageFixture("protected.xml"), packageFixture("protected.xml")});
        for (const QString &line : c.lines)
            EXPECT_TRUE(ui.recorded.lines.contains(line)) << c.name.toStdString() << "\n" << ui.text().toStdString();
        EXPECT_EQ(ui.text().contains("Package extraction job complete 2"), c.completeLine) << c.name.toStdString();
        // Only a folder failure with the dialog on goes on with the next package.
        EXPECT_EQ(ui.recorded.lines.filter("Package: " + packageFixture("protected.xml")).size(),
                  c.name == "folder, dialog on" ? 2 : 1)
            << c.name.toStdString();
    }
    EXPECT_TRUE(messages.entries.isEmpty());
}

// A wrong password leaves both locked documents unextracted. The summary line is followed by one
// indented line per failure, and an empty package list shows a message instead.
TEST_F(HostFixture, BatchListsWhatFailedAtTheEnd)
{
    settings.showFileDialog = false;
    ui.passwords = {QStringLiteral("wrong")};
    host.getlistFinished({packageFixture("protected.xml")});
    const QStringList &lines = ui.recorded.lines;
    const int at = int(lines.indexOf("File(s) not extracted: 2"));
    ASSERT_GT(at, 0) << ui.text().toStdString();
    EXPECT_TRUE(lines[at + 1].startsWith("  " + packageFixture("protected.xml") + ": C:\\locked\\sample.xls: not decoded (Error Code: -1)"));
    EXPECT_FALSE(lines.contains("File extract successful."));
    host.getlistFinished({});
    EXPECT_EQ(messages.texts(), QStringList{"No Packages were found"});
}

// One package holds a .doc and a .sh entry. Both are extracted, but only the .doc is opened, and
// the script gets no execute bit.
TEST_F(HostFixture, OpenExtractsAndOpensOfficeDocumentsOnly)
{
    QTemporaryDir packages;
    const QString mixed = packages.filePath("mixed.xml");
    ASSERT_TRUE(putBytes(mixed, ownPackage({{"C:\\in\\a.doc", "QUJD"}, {"C:\\in\\run.sh", "ZWNobyBoaQ=="}})));
    settings.keepFolderNames = true;
    host.OpenPackageDocuments({mixed});
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_TRUE(ui.requests[0].opening);
    EXPECT_EQ(ui.opened, QStringList{out("in/a.doc")});
    EXPECT_TRUE(QFileInfo::exists(out("in/run.sh")));
    EXPECT_FALSE(QFileInfo(out("in/run.sh")).isExecutable());
    const QString log = ui.text();
    EXPECT_TRUE(log.startsWith("Starting Open.\nPackage: " + mixed));
    // The entry's name keeps its backslashes when it is added to the output folder in this log
    // line.
    EXPECT_TRUE(log.contains("Opening: in\\a.doc to " + dir.filePath("out") + "/in\\a.doc"));
    EXPECT_TRUE(log.contains("Opening " + out("in/a.doc") + " with the test's viewer.\nOpen Successful."));
    EXPECT_TRUE(log.contains("Not opened, only .doc, .xls and .ppt documents are opened: " + out("in/run.sh")));
    EXPECT_EQ(ui.logShown, 1);
    // The default choose hands back keepFolderNames as true, and the host saves that as keeppath
    // "1".
    EXPECT_EQ(settings.keeppath, "1");
}

// Each case must leave a log line explaining the outcome, and evil.doc must never appear in the
// temporary folder.
TEST_F(HostFixture, OpenStopsOrSaysWhy)
{
    QTemporaryDir packages;
    const QString hostile = packages.filePath("hostile.xml");
    ASSERT_TRUE(putBytes(hostile, ownPackage({{"C:\\..\\..\\evil.doc", "QUJD"}})));
    const struct {
        QString name;
        QString package;
        std::function<std::optional<Selection>(const Request &)> choose;
        bool openWorks;
        QStringList messages;
        QString logLine;
    } cases[] = {
        {"cancelled", packageFixture("own.xml"), [](const Request &) { return std::optional<Selection>(); }, true, {},
         "Open cancelled from package: " + packageFixture("own.xml")},
        {"nothing ticked", packageFixture("own.xml"),
         [](const Request &r) { return std::optional<Selection>(Selection{{}, r.folder, false, true, false}); }, true,
         {"There were no files selected for open."}, "3 Packaged files found."},
        {"no program", packageFixture("zipped.xml"), nullptr, false, {}, "Open of " + dir.filePath("out/") + "sample.doc failed."},
        {"no package", fixture("sample.doc"), nullptr, true, {}, "Source file is not a package: " + fixture("sample.doc")},
        {"hostile name", hostile, nullptr, true, {}, "Unsafe file name refused: C:\\..\\..\\evil.doc (a \"..\" folder in the name)"},
    };
    for (const auto &c : cases) {
        ui.recorded.clear();
        ui.opened.clear();
        messages.entries.clear();
        // Cases without their own choose tick every entry and keep the requested folder.
        ui.choose = c.choose ? c.choose : [](const Request &r) {
            return std::optional<Selection>(Selection{r.entries, r.folder, false, true, false});
        };
        ui.openWorks = c.openWorks;
        host.OpenPackageDocuments({c.package});
        EXPECT_EQ(messages.texts(), c.messages) << c.name.toStdString();
        EXPECT_TRUE(ui.recorded.lines.contains(c.logLine)) << c.name.toStdString() << "\n" << ui.text().toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList({"evil.doc"}, QDir::Files).isEmpty());
    }
    ui.choose = [](const Request &r) { return std::optional<Selection>(Selection{r.entries, r.folder, false, true, false}); };
    ui.openWorks = false;
    messages.entries.clear();
    // With the second argument true, the log starts with the extract heading. Each failed open of
    // own.xml's three documents shows one message, the first for sample.doc.
    host.OpenPackageDocuments({packageFixture("own.xml")}, true);
    EXPECT_TRUE(ui.text().startsWith("Starting extract process\n"));
    EXPECT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().value(0), dir.filePath("out/") + "sample.doc has no program associated with it.");
}

// An existing sample.doc is not overwritten. The packaged one is written as sample1.doc, which is
// also the path opened.
TEST_F(HostFixture, OpenTakesTheDocumentUnderTheNameItGot)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    ASSERT_TRUE(putBytes(out("sample.doc"), "the user's own"));
    settings.showFileDialog = false;
    host.OpenPackageDocuments({packageFixture("own.xml")});
    EXPECT_EQ(fileBytes(out("sample.doc")), "the user's own");
    EXPECT_EQ(fileSha256(out("sample1.doc")), fileSha256(fixture("sample.doc")));
    EXPECT_EQ(ui.opened, QStringList({out("sample1.doc"), out("sample.xls"), out("unicode.doc")}));
    EXPECT_TRUE(ui.recorded.lines.contains("A file named sample.doc exists already; written as sample1.doc instead."));
}

// One password answers for both locked documents. entryTag gives 2 for protected="Yes", 1 for
// protected="No" and 0 when the third field is empty.
TEST_F(HostFixture, ProtectedDocumentsShareOnePassword)
{
    ui.passwords = {QStringLiteral("secret")};
    host.OpenPackageDocuments({packageFixture("protected.xml")});
    EXPECT_EQ(ui.passwordAsks, 1);
    EXPECT_EQ(ui.opened, QStringList({out("sample.xls"), out("unicode.doc")}));
    EXPECT_EQ(fileSha256(out("unicode.doc")), fileSha256(fixture("unicode.doc")));
    EXPECT_EQ(PackageHost::entryTag("a|1|protected=\"Yes\"|"), 2);
    EXPECT_EQ(PackageHost::entryTag("a|1|protected=\"No\"|"), 1);
    EXPECT_EQ(PackageHost::entryTag("a|1||"), 0);
}
