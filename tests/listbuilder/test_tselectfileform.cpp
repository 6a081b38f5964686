/*
 * Drives TSelectFileForm, the window that builds a list of file paths, through its handlers and
 * key presses using QtTest. Before each test, init creates fresh program and document folders.
 * BRCT_PROGRAM_FOLDER points the form at a List Temp folder holding ext.txt, and a
 * RecordingMessages object installed with setAppMessages captures every message so its text and
 * kind can be checked. makeForm replaces both file dialogs with callbacks; tests that load or save
 * put in their own. cleanup removes the recorder again.
 */
#include "listbuilder/collectedlist.h"
#include "tests/testfiles.h"
#include "listbuilder/tselectfileform.h"
#include "platform/helpwindow.h"
#include "platform/messages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>


class TestSelectFileForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program, docs;
    // Its address is handed to setAppMessages, so it must outlive every form a test creates.
    RecordingMessages messages;
    QString listTemp;

    // Both dialog callbacks return an empty path without showing a window, so no test waits on a
    // dialog.
    std::unique_ptr<TSelectFileForm> makeForm()
    {
        auto form = std::make_unique<TSelectFileForm>();
        form->chooseLoadFile = [] { return QString(); };
        form->chooseSaveFile = [] { return QString(); };
        return form;
    }

private slots:
    // QtTest runs this before every test function. ext.txt allows doc and xls. a.doc and c.XLS
    // pass, b.txt does not, and e.doc lies in a hidden folder.
    void init()
    {
        program = std::make_unique<QTemporaryDir>();
        docs = std::make_unique<QTemporaryDir>();
        qputenv("BRCT_PROGRAM_FOLDER", program->path().toUtf8());
        listTemp = program->path() + "/List Temp/";
        QVERIFY(QDir().mkpath(listTemp));
        QVERIFY(putBytes(listTemp + "ext.txt", "doc\r\nxls\r\n"));
        for (const char *d : {"A/S", "A/.hidden"})
            QVERIFY(QDir(docs->path()).mkpath(d));
        for (const char *f : {"A/a.doc", "A/b.txt", "A/c.XLS", "A/S/d.doc", "A/.hidden/e.doc"})
            QVERIFY(putBytes(docs->path() + "/" + f, "x"));
        // Reset before installing, so messages from an earlier test do not count here.
        messages = RecordingMessages();
        setAppMessages(&messages);
    }

    void cleanup()
    {
        setAppMessages(nullptr);
    }

    void startsWithStatusAndIncludeList()
    {
        auto form = makeForm();
        // With no files the status ends in two spaces; with a count it ends in one, as the later
        // tests show.
        QCOMPARE(form->statusText(), QString("Current Number of Files Selected = 0  "));
        // The file holds "doc" and "xls"; the list in use is upper-cased.
        QCOMPARE(form->includeList(), (QStringList{"DOC", "XLS"}));
        QVERIFY(messages.entries.isEmpty());
        QCOMPARE(form->windowTitle(), QString("Brindlecote File List Builder"));
    }

    void folderChangeShowsMatchingFiles()
    {
        auto form = makeForm();
        form->setCurrentFolder(docs->path() + "/A");
        // Only the folder's own files that pass the filter are shown: neither b.txt nor anything
        // in S.
        QCOMPARE(form->explorerFiles(), (QStringList{docs->path() + "/A/a.doc", docs->path() + "/A/c.XLS"}));
    }

    void addDirectoryCollectsOnceAndRefusesTheRoot()
    {
        auto form = makeForm();
        const QString a = docs->path() + "/A";
        form->setCurrentFolder(a);
        form->bbAddDirectoryClick();
        // The recursive add skips the hidden folder's e.doc. The second click adds nothing,
        // because paths already collected are not added again.
        QCOMPARE(form->collected()->paths(), (QStringList{a + "/a.doc", a + "/c.XLS", a + "/S/d.doc"}));
        QCOMPARE(form->statusText(), QString("Current Number of Files Selected = 3 "));
        form->bbAddDirectoryClick();
        QCOMPARE(form->collected()->count(), 3);

        form->setCurrentFolder("/");
        form->bbAddDirectoryClick();
        QCOMPARE(messages.texts(), QStringList{"Cannot Select the Root Directory of Drive for the Add Directory Function"});
        QCOMPARE(form->collected()->count(), 3);
    }

    // FileListBox shows a.doc then c.XLS, so item 1 is c.XLS. bbAddFilesClick then adds both shown
    // files, but the count becomes 2, not 3, because c.XLS is not added twice.
    void addSelectedAndRemove()
    {
        auto form = makeForm();
        const QString a = docs->path() + "/A";
        form->setCurrentFolder(a);
        auto *files = form->findChild<QListWidget *>("FileListBox");
        files->item(1)->setSelected(true);
        form->RzToolbarButton11Click();
        QCOMPARE(form->collected()->paths(), QStringList{a + "/c.XLS"});
        form->bbAddFilesClick();
        QCOMPARE(form->collected()->count(), 2);

        auto *view = form->findChild<QListView *>("ListView1");
        // The collected list is sorted, so index 0 is a.doc, and ListView1KeyUp removes it.
        view->selectionModel()->select(form->collected()->index(0), QItemSelectionModel::Select);
        form->ListView1KeyUp();
        QCOMPARE(form->collected()->paths(), QStringList{a + "/c.XLS"});
        QCOMPARE(form->statusText(), QString("Current Number of Files Selected = 1 "));

        form->RzToolbarButton10Click(); // removes the explorer selection only
        QCOMPARE(form->explorerFiles(), QStringList{a + "/a.doc"});
        QCOMPARE(form->collected()->count(), 1);

        // Button1Click empties the collected list and brings back the two-space status.
        form->Button1Click();
        QCOMPARE(form->collected()->count(), 0);
        QCOMPARE(form->statusText(), QString("Current Number of Files Selected = 0  "));
    }

    // Lines that hold the characters a delimiter guess would have cut at come back whole,
    // and the saved file is the loaded one byte for byte.
    void loadAndSaveAreByteExact()
    {
        // The loaded paths come back sorted: '"' sorts before 'a', and the UTF-8 name sorts last.
        // The save writes that sorted order with CRLF.
        const QByteArray file = "/docs/a,b.doc\r\n/docs/c;d#e|f.doc\r\n/docs/\"quoted\" g.doc\r\n"
                                "/docs/tab\there.doc\r\n/docs/\xc3\xa9t\xc3\xa9.doc\r\n";
        QVERIFY(putBytes(docs->path() + "/in.bdq", file));
        auto form = makeForm();
        form->chooseLoadFile = [&] { return docs->path() + "/in.bdq"; };
        form->bbLoadClick();
        QCOMPARE(form->collected()->paths(),
                 (QStringList{"/docs/\"quoted\" g.doc", "/docs/a,b.doc", "/docs/c;d#e|f.doc", "/docs/tab\there.doc",
                              QString::fromUtf8("/docs/\xc3\xa9t\xc3\xa9.doc")}));
        QCOMPARE(form->statusText(), QString("Current Number of Files Selected = 5 "));

        form->chooseSaveFile = [&] { return docs->path() + "/out.bdq"; };
        form->bbSaveClick();
        const QByteArray sorted = "/docs/\"quoted\" g.doc\r\n/docs/a,b.doc\r\n/docs/c;d#e|f.doc\r\n"
                                  "/docs/tab\there.doc\r\n/docs/\xc3\xa9t\xc3\xa9.doc\r\n";
        QCOMPARE(fileBytes(docs->path() + "/out.bdq"), sorted);

        // a second load appends, duplicates included; the save replaces the file
        form->bbLoadClick();
        // 5 + 5: a second load adds the same paths again.
        QCOMPARE(form->collected()->count(), 10);
        QVERIFY(putBytes(docs->path() + "/in.bdq", "/docs/only.doc"));
        form->Button1Click();
        form->bbLoadClick();
        form->bbSaveClick();
        // The input line had no line ending; the save still ends it with CRLF.
        QCOMPARE(fileBytes(docs->path() + "/out.bdq"), QByteArray("/docs/only.doc\r\n"));
        QVERIFY(messages.entries.isEmpty());
    }

    void loadOfAMissingFileAppendsNothing()
    {
        auto form = makeForm();
        form->chooseLoadFile = [&] { return docs->path() + "/none.bdq"; };
        form->bbLoadClick();
        QCOMPARE(messages.texts(), QStringList{"File cannot be opened"});
        QCOMPARE(form->collected()->count(), 0);
    }

    // The empty list is refused before the save callback is called, so no file is created.
    void saveOfAnEmptyListOpensNoDialog()
    {
        auto form = makeForm();
        bool asked = false;
        form->chooseSaveFile = [&] { asked = true; return docs->path() + "/out.bdq"; };
        form->bbSaveClick();
        QVERIFY(!asked);
        QCOMPARE(messages.texts(), QStringList{"Cannot Save an Empty File List"});
        QVERIFY(!QFile::exists(docs->path() + "/out.bdq"));
    }

    // Closing with an empty list hides the window and writes no selFiles.lst. With files
    // collected, the first close fails because List Temp is gone: one Error message is recorded
    // and the window stays open. After the folder is recreated, the close writes the two paths as
    // UTF-8 with CRLF.
    void exitWritesTheLastListOnlyWhenNotEmpty()
    {
        {
            auto form = makeForm();
            form->show();
            form->bbCloseClick();
            QVERIFY(!form->isVisible());
            QVERIFY(!QFile::exists(listTemp + "selFiles.lst"));
        }
        auto form = makeForm();
        form->show();
        form->setCurrentFolder(docs->path() + "/A");
        form->bbAddFilesClick();
        // with no List Temp folder the write fails, is reported, and the window stays open
        QVERIFY(QDir(listTemp).removeRecursively());
        form->bbCloseClick();
        QVERIFY(form->isVisible());
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, Messages::Kind::Error);
        QVERIFY(QDir().mkpath(listTemp));
        form->bbCloseClick();
        QVERIFY(!form->isVisible());
        const QString a = docs->path() + "/A";
        QCOMPARE(fileBytes(listTemp + "selFiles.lst"), (a + "/a.doc\r\n" + a + "/c.XLS\r\n").toUtf8());
    }

    // Without ext.txt the form starts silently with an empty include list, which lets all three
    // files through. Opening the editor shows EditPnl, hides ListView1, and disables bbLoad and
    // FileListBox.
    void includeEditorWorksWithoutExtTxt()
    {
        QVERIFY(QFile::remove(listTemp + "ext.txt"));
        auto form = makeForm();
        QVERIFY(messages.entries.isEmpty());
        QVERIFY(form->includeList().isEmpty());
        form->setCurrentFolder(docs->path() + "/A");
        QCOMPARE(form->explorerFiles().size(), 3); // empty list: everything passes

        form->bbIncludeClick();
        QVERIFY(form->findChild<QWidget *>("EditPnl")->isVisibleTo(form.get()));
        QVERIFY(!form->findChild<QWidget *>("ListView1")->isVisibleTo(form.get()));
        QVERIFY(!form->findChild<QAction *>("bbLoad")->isEnabled());
        QVERIFY(!form->findChild<QWidget *>("FileListBox")->isEnabled());

        auto *edit = form->findChild<QLineEdit *>("edIncLst");
        edit->setText("txt");
        form->btnAddToListClick();
        // A successful add clears the edit. The next click on the empty edit is refused, and "TXT"
        // is refused as a duplicate of "txt".
        QCOMPARE(edit->text(), QString());
        form->btnAddToListClick();
        edit->setText("TXT");
        form->btnAddToListClick();
        QCOMPARE(messages.texts(), (QStringList{"You must place a value in the extension block to add the extension",
                                               "Item is already in List"}));
        edit->setText("doc");
        form->btnAddToListClick();
        form->btnDoneClick();
        QVERIFY(!form->findChild<QWidget *>("EditPnl")->isVisibleTo(form.get()));
        QVERIFY(form->findChild<QAction *>("bbLoad")->isEnabled());
        // btnDoneClick writes the list as typed (lower case), sorted, one entry per CRLF line.
        QCOMPARE(fileBytes(listTemp + "ext.txt"), QByteArray("doc\r\ntxt\r\n"));
        // the refill upper-cases the list in use and filters by it
        QCOMPARE(form->includeList(), (QStringList{"DOC", "TXT"}));
        QCOMPARE(form->explorerFiles(), (QStringList{docs->path() + "/A/a.doc", docs->path() + "/A/b.txt"}));
    }

    // RzToolbarButton6Click removes the selected DOC and RzToolbarButton8Click closes the editor.
    // The form keeps {"XLS"} but ext.txt is unchanged. Reopening loads the file's lower-case lines
    // as they are.
    void closingTheEditorKeepsTheEditedListUnsaved()
    {
        auto form = makeForm();
        form->bbIncludeClick();
        auto *inc = form->findChild<QListWidget *>("IncLst");
        inc->item(0)->setSelected(true); // DOC
        form->RzToolbarButton6Click();
        form->RzToolbarButton8Click();
        QCOMPARE(form->includeList(), QStringList{"XLS"});
        QCOMPARE(fileBytes(listTemp + "ext.txt"), QByteArray("doc\r\nxls\r\n"));
        form->bbIncludeClick(); // reopening reads the file again
        QCOMPARE(form->includeList(), (QStringList{"doc", "xls"}));
    }

    void keysDriveTheCommands()
    {
        auto form = makeForm();
        form->show();
        const QString a = docs->path() + "/A";
        form->setCurrentFolder(a);
        form->bbAddFilesClick();
        auto *view = form->findChild<QListView *>("ListView1");
        // The collected list is sorted, so index 1 is c.XLS.
        view->selectionModel()->select(form->collected()->index(1), QItemSelectionModel::Select);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(form->collected()->paths(), QStringList{a + "/a.doc"});

        auto *files = form->findChild<QListWidget *>("FileListBox");
        files->item(0)->setSelected(true);
        QTest::keyClick(files, Qt::Key_Delete);
        QCOMPARE(form->explorerFiles(), QStringList{a + "/c.XLS"});

        form->bbIncludeClick();
        auto *edit = form->findChild<QLineEdit *>("edIncLst");
        QTest::keyClicks(edit, "txt");
        QTest::keyClick(edit, Qt::Key_Return);
        // Return adds the text. The editor list stays in file case, sorted, so xls is item 2 for
        // the Delete that follows.
        QCOMPARE(form->includeList(), (QStringList{"doc", "txt", "xls"}));
        auto *inc = form->findChild<QListWidget *>("IncLst");
        inc->item(2)->setSelected(true);
        QTest::keyClick(inc, Qt::Key_Delete);
        inc->item(0)->setSelected(true);
        // A double click copies the item's text into the edit.
        emit inc->itemDoubleClicked(inc->item(0));
        QCOMPARE(edit->text(), QString("doc"));
        QTest::keyClick(edit, Qt::Key_Escape); // saves and closes
        QVERIFY(!form->findChild<QWidget *>("EditPnl")->isVisible());
        // The file holds doc and txt: xls was deleted, and the Escape save kept the rest.
        QCOMPARE(fileBytes(listTemp + "ext.txt"), QByteArray("doc\r\ntxt\r\n"));
        QVERIFY(messages.entries.isEmpty());
    }

    // BRCT_BIN_DIR must name the build folder holding the help pages; the test checks that the
    // opened page exists on disk.
    void helpOpensItsOwnPage()
    {
        // the pages shipped beside the program
        qputenv("BRCT_PROGRAM_FOLDER", qgetenv("BRCT_BIN_DIR"));
        auto form = makeForm();
        form->RzToolbarButton4Click();
        HelpWindow *help = HelpWindow::existing();
        QVERIFY(help);
        QVERIFY(help->currentPage().endsWith("/help/pqfpage.hlp/501.html"));
        QVERIFY(QFile::exists(help->currentPage()));
    }

    void fileNamesWithLineBreaksAreSkippedAndReported()
    {
        const QString a = docs->path() + "/A";
        QVERIFY(putBytes(a + "/two\nlines.doc", "x"));
        auto form = makeForm();
        form->setCurrentFolder(a);
        // A single message mentioning a line break appears as soon as the folder is shown. The add
        // then collects a.doc, c.XLS and S/d.doc, and the save holds exactly three lines.
        QCOMPARE(messages.entries.size(), 1);
        QVERIFY(messages.entries[0].text.contains("line break"));
        form->bbAddDirectoryClick();
        QCOMPARE(form->collected()->count(), 3);
        form->chooseSaveFile = [&] { return docs->path() + "/out.bdq"; };
        form->bbSaveClick();
        QCOMPARE(fileBytes(docs->path() + "/out.bdq").count('\n'), 3);
    }

    // The warning names the file with its bad byte escaped as \xE9. The add reports it again in
    // one more message.
    void fileNamesNotInUtf8AreReported()
    {
        const QString a = docs->path() + "/A";
        const QByteArray bad = QFile::encodeName(a) + "/caf\xe9.doc";
        QVERIFY(putBytes(a + "/plain.doc", "x"));
        QCOMPARE(::close(::open(bad.constData(), O_CREAT | O_WRONLY, 0644)), 0);
        auto form = makeForm();
        form->setCurrentFolder(a);
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, Messages::Kind::Warning);
        QVERIFY(messages.entries[0].text.contains("not valid UTF-8"));
        QVERIFY(messages.entries[0].text.contains(a + "/caf\\xE9.doc"));
        messages.entries.clear();
        form->bbAddDirectoryClick();
        QCOMPARE(messages.entries.size(), 1);
        QVERIFY(messages.entries[0].text.contains(a + "/caf\\xE9.doc"));
        ::unlink(bad.constData());
    }
};

QTEST_MAIN(TestSelectFileForm)
#include "test_tselectfileform.moc"
