// The search window over a temporary program folder, registry and tree of real documents.
#include "tests/explorer/builder/builderfixture.h"

#include "explorer/builder/tkbform.h"
#include "explorer/search/criteriagrid.h"
#include "explorer/search/searchsettings.h"
#include "explorer/search/tmetasrchform.h"
#include "explorer/verify/tkvform1.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"
#include "platform/settingsstore.h"
#include "profilebuilder/profilefile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray BudgetProfile = "2,4\r\ncw 0,150\r\ncw 1,443\r\n0,0,Meta Property \r\n1,0,Search Value\r\n"
                                 "0,1,author\r\n1,1,ann\r\n0,2,Copyright\r\n1,2,brct\r\n0,3,Notes\r\n";

// Writes a built-in Title into the document on disk through whatever reader createPropertyReader
// returns, then commits it, so one copy of a shared fixture can differ from the others.
void setTitle(const QString &path, const QString &title)
{
    auto doc = createPropertyReader()->getdocumentproperties(path);
    doc->setBuiltIn(QStringLiteral("Title"), title);
    doc->commit();
}

// Returns the column 0 text of each top-level item in list order; for results that is either a
// full path or a placeholder text.
QStringList texts(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// Runs `g_inside` from a hand-over's reading pass, as queued clicks would, once a call.
std::function<void()> g_inside;

// This property reader is installed only while a hand-over command runs. Its first read runs
// g_inside, and every read then delegates to the ordinary reader.
class HandOverReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        // std::exchange clears g_inside before it runs, so a nested read cannot run it twice, and
        // a test can check it is null afterwards to know a read happened.
        if (g_inside)
            std::exchange(g_inside, nullptr)();
        // Clearing the factory for the inner call makes createPropertyReader give the ordinary
        // reader instead of another HandOverReader, which would call itself again. The factory is
        // put back for the next document.
        setPropertyReaderFactory(nullptr);
        auto doc = createPropertyReader()->getdocumentproperties(path);
        setPropertyReaderFactory(&factory);
        return doc;
    }
    static std::unique_ptr<PropertyReader> factory() { return std::make_unique<HandOverReader>(); }
};

} // namespace

// A Qt Test object in which each private slot is one test; init and cleanup run around every one
// of them.
class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunOpensWithDefaultsAndTheDefaultProfile();
    void settingsAndProfileComeBackAfterClose();
    void searchesATreeOfRealDocuments();
    void searchThatCannotStartSaysWhy_data();
    void searchThatCannotStartSaysWhy();
    void stopDuringTheFileSearchShowsNothing();
    void stopDuringTheReadingPassSaysSoAndKeepsThePage();
    void closeDuringTheReadingPassWaitsForItsEnd();
    void everyDocumentUnopenedIsSaid();
    void resultCommandsNeverHandOnThePlaceholder();
    void propertiesAndVerifyHandTheSelectionOn();
    void nothingStartsDuringAHandOver();
    void saveStaysOffOnTheResultsPageThroughASecondSearch();
    void aProfileThatFailsToLoadIsNotMadeCurrent();
    void newSearchClearsValuesAndType();
    void valueCellsEditAtOnceAndFindTakesTheTypedText();
    void namesThatAreNotUtf8AreNamedAsLeftOut();

private:
    // Builds a profile path inside this test's program folder, which init points
    // BRCT_PROGRAM_FOLDER at.
    QString profileFile(const QString &name) const { return m_program->filePath(QStringLiteral("searchprofiles/") + name); }
    // Chooses type and folder and runs a search to its end.
    void runSearch(TmetaSrchForm &form, int fileType, const QString &folder);

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_tree;
    QString m_registry;
    RecordingMessages m_messages;
    // The second string is SelFile's name, a |, then Edit2's text, so a lone | means neither was
    // set.
    QList<std::pair<QStringList, QString>> m_builders; // BatchFiles and SelFile of each builder shown
    QList<QStringList> m_verified;                     // the files of each verify window shown
};

void TestSearchWindow::initTestCase()
{
    // Static so the folder outlives this function. BRCT_REGISTRY is set only once, so init deletes
    // the file instead of making a new folder.
    static QTemporaryDir registryDir;
    m_registry = registryDir.filePath(QStringLiteral("registry.ini"));
    qputenv("BRCT_REGISTRY", m_registry.toUtf8());
    setAppMessages(&m_messages);
    // Dialogs the window would run modally are only recorded: a builder's batch, selected file and
    // Edit2 text, or a verify window's files. None is executed, so no test blocks on a dialog.
    TmetaSrchForm::runModal = [this](QDialog &dialog) {
        if (auto *kb = qobject_cast<TkbForm *>(&dialog))
            m_builders.append({kb->BatchFiles, kb->SelFile.FileName + QLatin1Char('|') + kb->Edit2->text()});
        if (auto *kv = qobject_cast<TKVForm1 *>(&dialog))
            m_verified.append(kv->flsopen.Files);
    };
    // The verify window's end pause is replaced with one that does nothing.
    TKVForm1::setDefaultEndPause([] {});
}

// Each test gets a new program folder and document tree, the two tip texts the pages show,
// default.mdpf and no registry file, so every window opens as on a first run.
void TestSearchWindow::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<QTemporaryDir>();
    // The program folder is given with a trailing separator, as profileDir expects its input to
    // end in one.
    qputenv("BRCT_PROGRAM_FOLDER", (m_program->path() + QLatin1Char('/')).toUtf8());
    QDir(m_program->path()).mkpath(QStringLiteral("searchprofiles"));
    QDir(m_program->path()).mkpath(QStringLiteral("tips"));
    putBytes(m_program->filePath(QStringLiteral("tips/qhone.txt")), "Search tips");
    putBytes(m_program->filePath(QStringLiteral("tips/qhtwo.txt")), "Result tips");
    putBytes(profileFile(QStringLiteral("default.mdpf")), BudgetProfile);
    QFile::remove(m_registry);
    // Recorded messages, queued answers and recorded dialogs are cleared so that counts from one
    // test do not carry into the next.
    m_messages.entries.clear();
    m_messages.answers.clear();
    m_builders.clear();
    m_verified.clear();
}

void TestSearchWindow::cleanup()
{
    // Resetting the reader factory after every test keeps a failure inside
    // nothingStartsDuringAHandOver from leaving HandOverReader installed for the next test.
    setPropertyReaderFactory(nullptr);
}

// Find must be enabled before the click and disabled right after it, which shows the search
// started. QTRY_VERIFY then processes events until Find is enabled again, and at that point
// nothing may still be running. A failed check returns from this helper only, and the calling test
// goes on.
void TestSearchWindow::runSearch(TmetaSrchForm &form, int fileType, const QString &folder)
{
    form.FileTypeComboBox->setCurrentIndex(fileType);
    form.StartingLocBrowseEdit->setText(folder);
    QVERIFY(form.FindButton->isEnabled());
    form.FindButton->click();
    QVERIFY(!form.FindButton->isEnabled());
    QTRY_VERIFY(form.FindButton->isEnabled());
    QVERIFY(!form.SearchRunning && !form.busy());
}

// With no registry the window takes its defaults: both save options on, no type, folder /,
// subfolders on and exact match off. Profiles are listed sorted and default is made current, the
// grid header keeps the trailing space from the file, and only the search page is visible.
void TestSearchWindow::firstRunOpensWithDefaultsAndTheDefaultProfile()
{
    putBytes(profileFile(QStringLiteral("a.b.mdpf")), "2,2\r\n0,1,Title\r\n1,1,x\r\n");
    TmetaSrchForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("KOVA Builder Office - Siftmere"));
    QVERIFY(form.SaveProfile1->isChecked() && form.SaveSettings1->isChecked());
    QCOMPARE(form.FileTypeComboBox->currentIndex(), -1);
    QCOMPARE(form.StartingLocBrowseEdit->text(), QStringLiteral("/"));
    QVERIFY(form.cbIncSubDirs->isChecked() && !form.cbExactMatch->isChecked() && !form.ExactMatchOnly);
    QCOMPARE(form.ProfilesComboBox->count(), 2);
    QCOMPARE(form.ProfilesComboBox->itemText(0), QStringLiteral("a.b"));
    QCOMPARE(form.ProfilesComboBox->currentText(), QStringLiteral("default"));
    QCOMPARE(form.CurrentProfileName, QStringLiteral("default"));
    QCOMPARE(form.SrchProfGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Meta Property "));
    QCOMPARE(form.SrchProfGrid->rowCount(), 3);
    QCOMPARE(form.SrchProfGrid->cellText(0, 0), QStringLiteral("Author")); // canonical on load
    QCOMPARE(form.SrchProfGrid->cellText(1, 0), QStringLiteral("ann"));
    QCOMPARE(form.p1Memo->toPlainText(), QStringLiteral("Search tips"));
    QCOMPARE(form.p2Memo->toPlainText(), QStringLiteral("Result tips"));
    QVERIFY(!form.SearchPageControl->isTabVisible(1) && !form.SearchPageControl->isTabVisible(2));
    // Save stays disabled for the profile loaded at opening; a user's choice of profile enables
    // it.
    QVERIFY(!form.DefProfButton->isEnabled() && !form.StopButton->isEnabled() && form.FindButton->isEnabled());
    QVERIFY(m_messages.entries.isEmpty());

    // The folder dialog opens at the typed folder; the text always ends in a separator.
    QStringList asked;
    // The folder dialog is replaced so that answer comes back as the chosen folder. An empty
    // answer acts as a cancel, which keeps the typed text.
    QString answer = QStringLiteral("/srv/docs");
    const auto oldChooser = TmetaSrchForm::chooseFolder;
    TmetaSrchForm::chooseFolder = [&](QWidget *, const QString &title, const QString &start) {
        asked << title + QLatin1Char('|') + start;
        return answer;
    };
    form.StartingLocBrowseEdit->setText(QStringLiteral("/home"));
    form.getdir->click();
    QCOMPARE(form.StartingLocBrowseEdit->text(), QStringLiteral("/srv/docs/"));
    answer.clear(); // cancelled
    form.StartingLocBrowseEdit->setText(QStringLiteral("/typed"));
    form.getdir->click();
    QCOMPARE(form.StartingLocBrowseEdit->text(), QStringLiteral("/typed/"));
    // The real dialog is restored here so later tests use it.
    TmetaSrchForm::chooseFolder = oldChooser;
    QCOMPARE(asked, QStringList({QStringLiteral("Select Starting Location Folder|/home"),
                                 QStringLiteral("Select Starting Location Folder|/typed")}));

    // Choosing a.b loads a.b.mdpf and enables Save.
    form.ProfilesComboBox->setCurrentIndex(0);
    emit form.ProfilesComboBox->activated(0);
    QCOMPARE(form.CurrentProfileName, QStringLiteral("a.b"));
    QCOMPARE(form.SrchProfGrid->cellText(1, 0), QStringLiteral("x"));
    QVERIFY(form.DefProfButton->isEnabled());
}

// Settings written straight into the registry must show up in a new window, and closing that
// window must write both the profile and the settings back.
void TestSearchWindow::settingsAndProfileComeBackAfterClose()
{
    putBytes(profileFile(QStringLiteral("Budget.mdpf")), BudgetProfile);
    {
        SettingsStore store(m_registry);
        SearchSettings s;
        s.defaultProfile = QStringLiteral("budget"); // letter case differs from the file's
        s.fileType = 1;
        s.startDir = QStringLiteral("/srv/docs");
        s.recurseDirs = false;
        s.exactMatch = true;
        s.write(store, true);
    }
    const QByteArray before = fileBytes(profileFile(QStringLiteral("Budget.mdpf")));
    {
        TmetaSrchForm form;
        // The stored budget matches Budget.mdpf regardless of letter case, and the file's own
        // spelling becomes current. The start folder gains its separator.
        QCOMPARE(form.ProfilesComboBox->currentText(), QStringLiteral("Budget"));
        QCOMPARE(form.CurrentProfileName, QStringLiteral("Budget"));
        QCOMPARE(form.FileTypeComboBox->currentIndex(), 1);
        QCOMPARE(form.StartingLocBrowseEdit->text(), QStringLiteral("/srv/docs/"));
        QVERIFY(!form.cbIncSubDirs->isChecked());
        QVERIFY(form.cbExactMatch->isChecked() && form.ExactMatchOnly);
        // Grid row 2 is file row 3, because file row 0 holds the header, so ' keywords ' is saved
        // as Keywords in cell (0,3).
        form.SrchProfGrid->setCellText(0, 2, QStringLiteral(" keywords "));
        form.SrchProfGrid->setCellText(1, 2, QStringLiteral("a=b"));
        form.FileTypeComboBox->setCurrentIndex(-1);
        // Closing with both save options on writes the edited profile over Budget.mdpf and stores
        // every setting, including the type that was reset to -1.
        form.close();
    }
    GridModel saved;
    QVERIFY(ProfileFile::load(saved, profileFile(QStringLiteral("Budget.mdpf")), m_messages));
    QCOMPARE(saved.cell(0, 3), QStringLiteral("Keywords"));
    QCOMPARE(saved.cell(1, 3), QStringLiteral("a=b"));
    QVERIFY(fileBytes(profileFile(QStringLiteral("Budget.mdpf"))) != before);
    SettingsStore store(m_registry);
    SearchSettings back;
    back.read(store);
    QCOMPARE(back.defaultProfile, QStringLiteral("Budget"));
    QCOMPARE(back.fileType, -1);
    QCOMPARE(back.startDir, QStringLiteral("/srv/docs/"));

    // With "Save Settings on close" off only that value is written.
    {
        TmetaSrchForm form;
        // Both actions start checked, so triggering them turns them off. filetype keeps the -1
        // written above, since only savesettings is stored.
        form.SaveSettings1->trigger();
        form.SaveProfile1->trigger();
        form.FileTypeComboBox->setCurrentIndex(2);
        form.close();
    }
    QCOMPARE(SettingsStore(m_registry).readInteger(SearchSettings::keyPath, QStringLiteral("savesettings")), 0);
    QCOMPARE(SettingsStore(m_registry).readInteger(SearchSettings::keyPath, QStringLiteral("filetype")), -1);
    QVERIFY(m_messages.entries.isEmpty());
}

void TestSearchWindow::searchesATreeOfRealDocuments()
{
    const QDir root(m_tree->path());
    root.mkpath(QStringLiteral("sub/deeper"));
    // The tree holds two copies of sample.doc whose names differ in letter case and order, one of
    // them retitled. It also holds an xls and a ppt in subfolders, an xls without the custom
    // property, a .docx, a text file named .doc and a link back to the root.
    const QString a = copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("b report.doc"));
    const QString upper = copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("A REPORT.DOC"));
    const QString xls = copyFixture(*m_tree, QStringLiteral("sample.xls"), QStringLiteral("sub/book.xls"));
    const QString ppt = copyFixture(*m_tree, QStringLiteral("sample.ppt"), QStringLiteral("sub/deeper/slides.ppt"));
    const QString plain = copyFixture(*m_tree, QStringLiteral("nocustom.xls"), QStringLiteral("sub/plain.xls"));
    const QString docx = copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("modern.docx"));
    QVERIFY(!a.isEmpty() && !upper.isEmpty() && !xls.isEmpty() && !ppt.isEmpty() && !plain.isEmpty() && !docx.isEmpty());
    setTitle(upper, QStringLiteral("Annual Budget 2001"));
    QVERIFY(putBytes(root.filePath(QStringLiteral("sub/fake.doc")), "a text file, not a document"));
    // The link makes sub/loop a way back into the root, so a walk that followed links would list
    // documents again.
    QVERIFY(QFile::link(m_tree->path(), root.filePath(QStringLiteral("sub/loop"))));

    TmetaSrchForm form;
    // Containment: Author "ann" and custom Copyright "brct"; nocustom.xls lacks the custom property.
    runSearch(form, 3, m_tree->path());
    QVERIFY(form.SearchPageControl->isTabVisible(2));
    QCOMPARE(form.SearchPageControl->currentWidget(), form.FoundTabSheet);
    QCOMPARE(texts(form.FoundFileListView), QStringList({upper, a, xls, ppt}));
    for (int i = 0; i < form.FoundFileListView->topLevelItemCount(); ++i)
        QVERIFY(!form.FoundFileListView->topLevelItem(i)->icon(0).isNull());
    // The six found files are both .doc copies, book.xls, slides.ppt, plain.xls and fake.doc.
    QCOMPARE(form.FoundFiles().size(), 6); // each document once, the loop not followed, .docx left out
    QVERIFY(m_messages.entries.isEmpty());

    // Exact: only the renamed document's whole title; the name is canonicalised in the grid.
    form.SrchProfGrid->setModel([] {
        GridModel g(2, 2);
        g.setCell(0, 0, QStringLiteral("Meta Property "));
        g.setCell(1, 0, QStringLiteral("Search Value"));
        g.setCell(0, 1, QStringLiteral(" TITLE "));
        g.setCell(1, 1, QStringLiteral("annual budget 2001"));
        return g;
    }());
    form.cbExactMatch->setChecked(true);
    // Exact match compares the whole value regardless of letter case: annual budget 2001 finds the
    // title Annual Budget 2001.
    runSearch(form, 0, m_tree->path());
    QCOMPARE(form.SrchProfGrid->cellText(0, 0), QStringLiteral("Title"));
    QCOMPARE(texts(form.FoundFileListView), QStringList {upper});

    // Without subfolders and with no usable criterion: the top folder's documents, unread.
    form.SrchProfGrid->setCellText(1, 0, QString());
    form.cbIncSubDirs->setChecked(false);
    runSearch(form, 3, m_tree->path());
    QCOMPARE(texts(form.FoundFileListView), QStringList({upper, a}));
}

void TestSearchWindow::searchThatCannotStartSaysWhy_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("profiles");
    QTest::addColumn<QString>("message");
    // Four ways a search cannot start, each with the single message expected. The missing-folder
    // message has no request prefix, and the no-profiles row holds a placeholder because that text
    // is checked with contains.
    const QString ask = QStringLiteral("Please Select a Package Type, Location to Start, and a profile.\r\n\r\n");
    QTest::newRow("no type") << -1 << "/" << true << ask + "No file type is chosen.";
    QTest::newRow("no folder") << 0 << "" << true << ask + "No folder to start in is given.";
    QTest::newRow("missing folder") << 0 << "/no/such/folder/" << true
                                    << "The folder to start in, /no/such/folder/, does not exist.";
    QTest::newRow("no profiles") << 0 << "/" << false << "<profiles>";
}

void TestSearchWindow::searchThatCannotStartSaysWhy()
{
    QFETCH(int, fileType);
    QFETCH(QString, folder);
    QFETCH(bool, profiles);
    QFETCH(QString, message);
    // Removing default.mdpf leaves the profile folder empty, so the window opens with no profile.
    if (!profiles)
        QFile::remove(profileFile(QStringLiteral("default.mdpf")));
    TmetaSrchForm form;
    form.FileTypeComboBox->setCurrentIndex(fileType);
    form.StartingLocBrowseEdit->setText(folder);
    form.FindButton->click();
    QCOMPARE(m_messages.entries.size(), 1);
    if (profiles)
        QCOMPARE(m_messages.entries.first().text, message);
    else
        QVERIFY(m_messages.entries.first().text.contains(QStringLiteral("No search profile is chosen")));
    QCOMPARE(m_messages.entries.first().kind, Messages::Kind::Information);
    // The only message is the reason the search cannot start, never a profile load error.
    QVERIFY(!m_messages.entries.first().text.contains(QStringLiteral("Error Loading Search Profile")));
    QVERIFY(form.FindButton->isEnabled() && !form.SearchRunning);
}

// Fifty folders, each with a subfolder, make the walk long enough for a Stop pressed right after
// Find to land during it.
void TestSearchWindow::stopDuringTheFileSearchShowsNothing()
{
    for (int i = 0; i < 50; ++i)
        QDir(m_tree->path()).mkpath(QStringLiteral("d%1/e").arg(i));
    TmetaSrchForm form;
    form.FileTypeComboBox->setCurrentIndex(3);
    form.StartingLocBrowseEdit->setText(m_tree->path());
    form.FindButton->click();
    form.StopButton->click();
    // Find Now waits for the walk to hand back its end.
    QVERIFY(!form.FindButton->isEnabled() && !form.StopButton->isEnabled());
    QTRY_VERIFY(form.FindButton->isEnabled());
    // Extra events after Find is enabled again give any late result a chance to show before the
    // checks.
    QCoreApplication::processEvents();
    QVERIFY(!form.SearchPageControl->isTabVisible(2));
    QVERIFY(form.MatchedFiles.isEmpty() && !form.SearchRunning);
    QVERIFY(m_messages.entries.isEmpty());
}

void TestSearchWindow::stopDuringTheReadingPassSaysSoAndKeepsThePage()
{
    // Ten copies of sample.doc give the reading pass several documents, with events processed
    // between them.
    for (int i = 0; i < 10; ++i)
        QVERIFY(!copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("d%1.doc").arg(i)).isEmpty());
    TmetaSrchForm form;
    // Press Stop from inside the pass, while it lets events run between documents.
    QTimer stopper;
    // A zero-interval timer fires whenever events are processed, including inside the pass. It
    // presses Stop the first time the pass is running and Stop is enabled.
    stopper.setInterval(0);
    connect(&stopper, &QTimer::timeout, &form, [&] {
        if (form.reading() && form.StopButton->isEnabled()) {
            form.StopButton->click();
            stopper.stop();
            // Find Now waits for the pass to return: no second search inside the first.
            QVERIFY(!form.FindButton->isEnabled() && form.reading());
        }
    });
    stopper.start();
    runSearch(form, 0, m_tree->path());
    QVERIFY(!form.SearchPageControl->isTabVisible(2));
    QVERIFY(form.MatchedFiles.isEmpty());
    // Unlike a stop during the walk, a stop during reading is reported, and no partial results are
    // shown.
    QCOMPARE(m_messages.texts(),
             QStringList {QStringLiteral("The search was stopped before all documents were read, so no results are shown.")});
}

void TestSearchWindow::closeDuringTheReadingPassWaitsForItsEnd()
{
    for (int i = 0; i < 10; ++i)
        QVERIFY(!copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("d%1.doc").arg(i)).isEmpty());
    TmetaSrchForm form;
    form.show();
    // Both flags are captured inside the timer and checked after runSearch, because the window's
    // later state cannot show what it was mid-pass.
    bool closedInside = true, pagesEnabledInside = true;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, &form, [&] {
        if (form.reading()) {
            closer.stop();
            pagesEnabledInside = form.SearchPageControl->isEnabled();
            form.close();
            closedInside = !form.isVisible();
        }
    });
    closer.start();
    runSearch(form, 0, m_tree->path());
    QVERIFY(!pagesEnabledInside); // no profile or page command inside the pass
    QVERIFY(!closedInside);       // the window stayed while the pass ran
    QVERIFY(!form.isVisible());   // and closed once it returned
    QVERIFY(m_messages.entries.isEmpty());
}

void TestSearchWindow::everyDocumentUnopenedIsSaid()
{
    // A non-document and an empty file both fail to open, so the list holds only the NothingOpened
    // placeholder.
    putBytes(m_tree->filePath(QStringLiteral("one.doc")), "not a document");
    putBytes(m_tree->filePath(QStringLiteral("two.doc")), "");
    TmetaSrchForm form;
    runSearch(form, 0, m_tree->path());
    QCOMPARE(texts(form.FoundFileListView), QStringList {TmetaSrchForm::NothingOpened});

    QDir(m_tree->path()).removeRecursively();
    QDir().mkpath(m_tree->path());
    QVERIFY(!copyFixture(*m_tree, QStringLiteral("nocustom.xls")).isEmpty());
    runSearch(form, 1, m_tree->path());
    QCOMPARE(texts(form.FoundFileListView), QStringList {TmetaSrchForm::NoFilesFound});
}

void TestSearchWindow::resultCommandsNeverHandOnThePlaceholder()
{
    TmetaSrchForm form;
    // With only a placeholder in the list, each result command must act as if no file were
    // selected.
    runSearch(form, 2, m_tree->path()); // an empty folder
    QCOMPARE(texts(form.FoundFileListView), QStringList {TmetaSrchForm::NoFilesFound});
    form.FoundFileListView->topLevelItem(0)->setSelected(true);
    // Open refuses with a message. Properties opens the builder with no batch and the bare | of an
    // empty SelFile and Edit2, and verify opens with no files.
    form.openButton->click();
    QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("You must select a file to use this function.")});
    form.metadataButton->click();
    QCOMPARE(m_builders.size(), 1);
    QCOMPARE(m_builders.first().first, QStringList());
    QCOMPARE(m_builders.first().second, QStringLiteral("|"));
    form.extractButton->click();
    QCOMPARE(m_verified, QList<QStringList> {QStringList()});
}

void TestSearchWindow::propertiesAndVerifyHandTheSelectionOn()
{
    const QString doc = copyFixture(*m_tree, QStringLiteral("sample.doc"));
    const QString xls = copyFixture(*m_tree, QStringLiteral("sample.xls"));
    TmetaSrchForm form;
    runSearch(form, 3, m_tree->path());
    QCOMPARE(texts(form.FoundFileListView), QStringList({doc, xls}));
    // Selecting sample.xls alone hands it to the builder as the selected file, whose Edit2 then
    // shows Sample workbook.
    form.FoundFileListView->topLevelItem(1)->setSelected(true);
    form.metadataButton->click();
    // setSelected does not clear row 1, so both rows are now selected. That gives two files in
    // list order and no single selected file.
    form.FoundFileListView->topLevelItem(0)->setSelected(true);
    form.metadataButton->click();
    QCOMPARE(m_builders.size(), 2);
    QCOMPARE(m_builders[0].first, QStringList {xls}); // the builder's read makes it the batch
    QCOMPARE(m_builders[0].second, xls + QStringLiteral("|Sample workbook"));
    QCOMPARE(m_builders[1].first, QStringList({doc, xls}));
    QCOMPARE(m_builders[1].second, QStringLiteral("|"));
    // The verify window gets the same documents, in list order.
    form.extractButton->click();
    QCOMPARE(m_verified, QList<QStringList> {QStringList({doc, xls})});
}

void TestSearchWindow::nothingStartsDuringAHandOver()
{
    // Each case runs a search, selects its one result and clicks properties or verify with
    // HandOverReader installed, so g_inside runs during the hand-over's first read.
    copyFixture(*m_tree, QStringLiteral("sample.doc"));
    const struct {
        const char *name;
        // A pointer to the button member, so one loop clicks either command on each new form.
        QToolButton *TmetaSrchForm::*button;
        bool closeInside;
    } cases[] = {
        {"properties", &TmetaSrchForm::metadataButton, false},
        {"verify", &TmetaSrchForm::extractButton, false},
        {"properties, closed inside", &TmetaSrchForm::metadataButton, true},
        {"verify, closed inside", &TmetaSrchForm::extractButton, true},
    };
    for (const auto &c : cases) {
        m_builders.clear();
        m_verified.clear();
        m_messages.entries.clear();
        TmetaSrchForm form;
        form.show();
        runSearch(form, 0, m_tree->path());
        QCOMPARE(form.FoundFileListView->topLevelItemCount(), 1);
        form.FoundFileListView->topLevelItem(0)->setSelected(true);

        QStringList enabledInside;
        bool visibleInside = false;
        // g_inside records every command button still enabled, then calls each click handler
        // directly, which bypasses the enabled state, and in two cases closes the window.
        g_inside = [&] {
            for (QToolButton *b : {form.metadataButton, form.extractButton, form.FindButton, form.newSrchButton, form.DefProfButton})
                if (b->isEnabled())
                    enabledInside << b->text();
            // Every command tried from inside: none may start.
            form.metadataButtonClick();
            form.extractButtonClick();
            form.FindButtonClick();
            form.newSrchButtonClick();
            if (c.closeInside)
                form.close();
            visibleInside = form.isVisible();
        };
        // The reader is installed only around the click, so runSearch above read documents with
        // the ordinary reader.
        setPropertyReaderFactory(&HandOverReader::factory);
        (form.*c.button)->click();
        setPropertyReaderFactory(nullptr);
        // g_inside is null only if the hand-over read a document and so ran it.
        QVERIFY2(!g_inside, c.name);
        QVERIFY2(enabledInside.isEmpty(), qPrintable(enabledInside.join(QLatin1Char(','))));
        // None of the direct calls may start a search or raise the new-search prompt.
        QVERIFY2(!form.SearchRunning && !m_messages.texts().contains(QStringLiteral("This will clear your current search.")), c.name);
        QVERIFY2(visibleInside, c.name); // the window waits for the hand-over
        const int shown = int(m_builders.size() + m_verified.size());
        // A close made inside takes effect once the hand-over returns, and then no dialog is
        // shown. Otherwise exactly one dialog is shown and the commands are enabled again.
        if (c.closeInside) {
            QVERIFY2(shown == 0 && !form.isVisible(), c.name); // closed once it returned
        } else {
            QVERIFY2(shown == 1 && form.isVisible(), c.name);
            QVERIFY2(form.FindButton->isEnabled() && form.metadataButton->isEnabled(), c.name);
        }
    }
}

void TestSearchWindow::saveStaysOffOnTheResultsPageThroughASecondSearch()
{
    copyFixture(*m_tree, QStringLiteral("sample.doc"));
    TmetaSrchForm form;
    // Only default.mdpf exists, so index 0 is default. Activating it still enables Save, which
    // must stay off on the results page.
    form.ProfilesComboBox->setCurrentIndex(0);
    emit form.ProfilesComboBox->activated(0);
    QVERIFY(form.DefProfButton->isEnabled());
    runSearch(form, 0, m_tree->path());
    QCOMPARE(form.SearchPageControl->currentWidget(), form.FoundTabSheet);
    QVERIFY(!form.DefProfButton->isEnabled());

    // A second search from the results page, stopped.
    form.FindButton->click();
    QVERIFY(!form.DefProfButton->isEnabled());
    form.StopButton->click();
    QVERIFY(!form.DefProfButton->isEnabled());
    QTRY_VERIFY(form.FindButton->isEnabled());
    QVERIFY(!form.DefProfButton->isEnabled());

    // Back on the search page it is enabled again.
    form.SearchPageControl->setCurrentWidget(form.SimpleTabSheet);
    QVERIFY(form.DefProfButton->isEnabled());
}

void TestSearchWindow::aProfileThatFailsToLoadIsNotMadeCurrent()
{
    // broken.mdpf has a size line that the load refuses, followed by one cell.
    putBytes(profileFile(QStringLiteral("broken.mdpf")), "100000,100000\r\n0,1,Title\r\n");
    const QByteArray defaultBytes = fileBytes(profileFile(QStringLiteral("default.mdpf")));
    const QByteArray brokenBytes = fileBytes(profileFile(QStringLiteral("broken.mdpf")));
    {
        TmetaSrchForm form;
        const int broken = form.ProfilesComboBox->findText(QStringLiteral("broken"));
        form.ProfilesComboBox->setCurrentIndex(broken);
        emit form.ProfilesComboBox->activated(broken);
        // Choosing it shows one Yes/No error and leaves default current in both the name and the
        // combo, with its grid untouched.
        QCOMPARE(m_messages.entries.size(), 1);
        QVERIFY(m_messages.entries.first().text.startsWith(QStringLiteral("Error Loading Search Profile.\r\n")));
        QCOMPARE(m_messages.entries.first().buttons, int(Messages::Yes | Messages::No));
        QCOMPARE(form.CurrentProfileName, QStringLiteral("default"));
        QCOMPARE(form.ProfilesComboBox->currentText(), QStringLiteral("default"));
        QCOMPARE(form.SrchProfGrid->cellText(1, 0), QStringLiteral("ann"));
        form.close();
    }
    // Closing then saves default, not the broken profile, which stays exactly as written.
    QCOMPARE(fileBytes(profileFile(QStringLiteral("broken.mdpf"))), brokenBytes);
    QCOMPARE(fileBytes(profileFile(QStringLiteral("default.mdpf"))).size() > 0, true);
    GridModel saved;
    QVERIFY(ProfileFile::load(saved, profileFile(QStringLiteral("default.mdpf")), m_messages));
    QCOMPARE(saved.cell(0, 1), QStringLiteral("Author"));
    QCOMPARE(saved.cell(1, 2), QStringLiteral("brct"));
    Q_UNUSED(defaultBytes);

    // Failing at opening: the error box, the grid as designed, and closing writes no profile.
    QFile::remove(profileFile(QStringLiteral("default.mdpf")));
    // The broken file now sits at default.mdpf, so the load fails while the window opens.
    QFile::rename(profileFile(QStringLiteral("broken.mdpf")), profileFile(QStringLiteral("default.mdpf")));
    m_messages.entries.clear();
    {
        TmetaSrchForm form;
        QCOMPARE(m_messages.entries.size(), 1);
        QVERIFY(form.CurrentProfileName.isEmpty());
        // With no profile loaded, the grid keeps its designed header, Meta Name, instead of the
        // profile's.
        QCOMPARE(form.SrchProfGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Meta Name"));
        form.close();
    }
    // With no current profile, closing leaves default.mdpf as it was.
    QCOMPARE(fileBytes(profileFile(QStringLiteral("default.mdpf"))), brokenBytes);
}

void TestSearchWindow::newSearchClearsValuesAndType()
{
    const QString doc = copyFixture(*m_tree, QStringLiteral("sample.doc"));
    TmetaSrchForm form;
    runSearch(form, 0, m_tree->path());
    QVERIFY(form.SearchPageControl->isTabVisible(2));
    // Answers are queued as Cancel for the first prompt and Ok for the second.
    m_messages.answers = {Messages::Cancel, Messages::Ok};
    form.newSrchButton->click();
    // Cancel keeps the results page, and Ok then clears it.
    QVERIFY(form.SearchPageControl->isTabVisible(2));
    form.newSrchButton->click();
    QCOMPARE(m_messages.entries.first().text, QStringLiteral("This will clear your current search."));
    QVERIFY(!form.SearchPageControl->isTabVisible(2));
    QCOMPARE(form.SearchPageControl->currentWidget(), form.SimpleTabSheet);
    // A new search resets type and folder, empties the values while keeping the property names and
    // the current profile, and clears the list.
    QCOMPARE(form.FileTypeComboBox->currentIndex(), -1);
    QCOMPARE(form.StartingLocBrowseEdit->text(), QStringLiteral("/"));
    QCOMPARE(form.SrchProfGrid->cellText(0, 0), QStringLiteral("Author"));
    QCOMPARE(form.SrchProfGrid->cellText(1, 0), QString());
    QCOMPARE(form.FoundFileListView->topLevelItemCount(), 0);
    QCOMPARE(form.CurrentProfileName, QStringLiteral("default"));
}

void TestSearchWindow::valueCellsEditAtOnceAndFindTakesTheTypedText()
{
    const QString doc = copyFixture(*m_tree, QStringLiteral("sample.doc"));
    TmetaSrchForm form;
    // The window is shown and exposed so that the grid's editor can open.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    CriteriaGrid *grid = form.SrchProfGrid;
    grid->setCurrentCell(0, 0);
    QCoreApplication::processEvents();
    // Making a name-column cell current opens no editor.
    QVERIFY(!grid->editing());
    grid->setCurrentCell(1, 1);
    // A value cell opens its editor as soon as it becomes current, possibly through a queued
    // event, so the test polls.
    QTRY_VERIFY(grid->editing());
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The text is typed without committing it. Find must close the editor and take the text into
    // the cell before it builds the criteria.
    editor->setText(QStringLiteral("nobody matches this"));
    runSearch(form, 0, m_tree->path());
    QVERIFY(!grid->editing());
    QCOMPARE(grid->cellText(1, 1), QStringLiteral("nobody matches this"));
    QCOMPARE(form.SearchCriteria.size(), 2);
    QCOMPARE(texts(form.FoundFileListView), QStringList {TmetaSrchForm::NoFilesFound});
    form.close();
}

void TestSearchWindow::namesThatAreNotUtf8AreNamedAsLeftOut()
{
    const QString ok = copyFixture(*m_tree, QStringLiteral("sample.doc"), QStringLiteral("ok.doc"));
    // Two empty files whose names hold a byte that is not valid UTF-8 are made with open, since a
    // QString path cannot carry that byte.
    for (const char *name : {"/caf\xe9.doc", "/caf\xe9.txt"}) {
        const int fd = ::open((m_tree->path().toUtf8() + name).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    TmetaSrchForm form;
    runSearch(form, 0, m_tree->path());
    // Only ok.doc is listed. The single warning names just the .doc, with its byte written as
    // \xE9, and not the .txt.
    QCOMPARE(texts(form.FoundFileListView), QStringList {ok});
    QCOMPARE(m_messages.entries.size(), 1);
    QCOMPARE(m_messages.entries.first().kind, Messages::Kind::Warning);
    QCOMPARE(m_messages.entries.first().text,
             QStringLiteral("These 1 file or folder name(s) are not valid UTF-8 and could not be searched "
                            "(the bytes that are not are shown as \\xNN):\r\n")
                 + m_tree->path() + QStringLiteral("/caf\\xE9.doc"));
}

QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
