// The package windows: the password and selection dialogs' checks, the extraction log
// created hidden at start-up, and the real dialogs driven through the host procedures.
#include "packagetestfiles.h"

#include "explorer/packages/packagehost.h"
#include "explorer/packages/qtpackagehostui.h"
#include "explorer/packages/tform1.h"
#include "explorer/packages/tpass.h"
#include "explorer/packages/tunpakdlg.h"
#include "explorer/window/startup.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Runs `act` on the modal dialog once it is shown.
void whenModal(std::function<void(QWidget *)> act)
{
    // A zero timer runs once control returns to an event loop, which is the modal dialog's own
    // loop once exec starts. Until a modal widget is active, the callback queues itself again, so
    // it keeps polling and never gives up.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(act);
            return;
        }
        act(modal);
    });
}

} // namespace

// Qt Test runs initTestCase first, init before each slot, the slots in declaration order and
// cleanupTestCase last. hostDrivesTheRealDialogs uses Form1, which is created in
// extractionLogIsCreatedHiddenAtStartUp, so that slot must come first.
class TestPackageWindows : public QObject {
    Q_OBJECT
private:
    // Installed as the app's message sink, so every shown message can be compared through texts().
    RecordingMessages messages;
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        setAppMessages(&messages);
        // Points BRCT_PROGRAM_FOLDER, with a trailing slash, into the temporary folder before any
        // slot reads the program folder.
        qputenv("BRCT_PROGRAM_FOLDER", dir.filePath("program/").toUtf8());
        QDir().mkpath(dir.filePath("program"));
    }
    // Cleared before each slot, so each comparison sees only that slot's messages.
    void init() { messages.entries.clear(); }

    void extractionLogIsCreatedHiddenAtStartUp()
    {
        // Form1 lives until destroyLongLivedWindows in cleanupTestCase.
        createLongLivedWindows();
        QVERIFY(Form1);
        QCOMPARE(Form1->windowTitle(), QString("Extraction Status"));
        QVERIFY(!Form1->isVisible());
        // The "\r\n" in logged text shows in the memo as a plain newline.
        Form1->log().add("first\r\nsecond");
        Form1->show();
        QCOMPARE(Form1->Memo1->toPlainText(), QString("first\nsecond"));
        // Button1 hides the log without clearing its text.
        Form1->Button1->click();
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->Memo1->toPlainText(), QString("first\nsecond")); // kept until the next clear
    }

    void passwordConfirmation_data()
    {
        QTest::addColumn<int>("entryOnly");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("confirmed") << 0 << "abc" << "abc" << true;
        QTest::newRow("differs") << 0 << "abc" << "abd" << false;
        // With EntryOnly set, the second edit is hidden and no confirmation is needed, so an empty
        // Edit2 is accepted.
        QTest::newRow("entry only") << 1 << "abc" << "" << true;
    }
    void passwordConfirmation()
    {
        QFETCH(int, entryOnly);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        Tpass pass;
        pass.EntryOnly = quint8(entryOnly);
        pass.show();
        QCOMPARE(pass.Edit2->isVisible(), entryOnly == 0);
        QTest::keyClicks(pass.Edit1, first);
        QTest::keyClicks(pass.Edit2, second);
        pass.Button1->click();
        QCOMPARE(pass.result() == QDialog::Accepted, accepted);
        // A mismatch shows one message, clears only Edit2 and keeps Edit1.
        QCOMPARE(messages.texts(), accepted ? QStringList() : QStringList{"Password not confirmed, please enter password again."});
        QCOMPARE(pass.Edit2->text(), accepted ? second : QString());
        QCOMPARE(pass.Edit1->text(), first);
    }

    void passwordEditsAndMask()
    {
        Tpass pass;
        // 18 digits are typed but only the first 14 are kept.
        QTest::keyClicks(pass.Edit1, "123456789012345678");
        QCOMPARE(pass.Edit1->text(), QString("12345678901234"));
        QCOMPARE(pass.Edit1->echoMode(), QLineEdit::Password);
        // The one check box unmasks both edits.
        pass.CheckBox1->click();
        QCOMPARE(pass.Edit1->echoMode(), QLineEdit::Normal);
        QCOMPARE(pass.Edit2->echoMode(), QLineEdit::Normal);
        // Button2 rejects the dialog and clears Edit1.
        pass.Button2->click();
        QCOMPARE(pass.result(), int(QDialog::Rejected));
        QVERIFY(pass.Edit1->text().isEmpty());
    }

    void selectionOk_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("folderNames");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("error");
        const QString program = ProgramFolder();
        // An entry is a pipe-separated string with the file's path first; this one sits in a
        // subfolder, not at the drive root.
        const QStringList nested{"C:\\reports\\a.doc|10||"};
        QTest::newRow("new folder") << dir.filePath("made/here") << false << nested << QString();
        QTest::newRow("program folder, names off") << program << false << nested
                                                   << "Extraction directory failure.\nThe Crateloomer system directory : " + program + " cannot be used as the extract path.";
        // With folder names kept, the program folder is accepted for an entry in a subfolder, but
        // the next row shows that an entry at the drive root is refused just as when names are
        // off.
        QTest::newRow("program folder, names on") << program << true << nested << QString();
        QTest::newRow("program folder, drive root") << program << true << QStringList{"C:\\a.doc|10||"}
                                                    << "Extraction directory failure.\nThe Crateloomer system directory : " + program + " cannot be used as the extract path.";
        // dir/file is a regular file, so file/sub cannot be created beneath it.
        QTest::newRow("cannot create") << dir.filePath("file/sub") << true << nested
                                       << "Extraction directory failure.\nThe directory : " + dir.filePath("file/sub") +
                                              " does not exist and could not be created.\nPlease make sure that the path is valid "
                                              "and that you have permissions to create directories in the specified location.";
    }
    void selectionOk()
    {
        QFETCH(QString, folder);
        QFETCH(bool, folderNames);
        QFETCH(QStringList, entries);
        QFETCH(QString, error);
        // Written before every row, so the "cannot create" row always finds a file in the way.
        putBytes(dir.filePath("file"), "x");
        Tunpakdlg dialog;
        for (const QString &entry : entries)
            dialog.addEntry(entry);
        dialog.CheckBox5->setChecked(folderNames);
        dialog.Edit1->setText(folder);
        dialog.Button1->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, error.isEmpty());
        QCOMPARE(messages.texts(), error.isEmpty() ? QStringList() : QStringList{error});
        if (error.isEmpty()) {
            QVERIFY(QFileInfo(folder).isDir());
            // An accepted folder now exists, and Edit1 gets a trailing '/'.
            QVERIFY(dialog.Edit1->text().endsWith('/'));
        }
    }

    void selectionListsAndTicks()
    {
        Tunpakdlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("Select which files to extract from package"));
        QCOMPARE(dialog.ListView1->headerItem()->text(0), QString("Files Available for Extract"));
        const QStringList entries{"C:\\a.doc|1||", "C:\\b.xls|2|protected=\"Yes\"|", "C:\\c.ppt|3||"};
        for (const QString &entry : entries)
            dialog.addEntry(entry);
        QCOMPARE(dialog.ListView1->topLevelItem(1)->text(0), QString("C:\\b.xls"));
        // checkedEntries returns the full entry strings, and every entry starts ticked.
        QCOMPARE(dialog.checkedEntries(), entries);
        dialog.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(dialog.checkedEntries(), QStringList({entries[0], entries[2]}));
        // Button4 unticks every entry and Button5 ticks them all again.
        dialog.Button4->click();
        QVERIFY(dialog.checkedEntries().isEmpty());
        dialog.Button5->click();
        QCOMPARE(dialog.checkedEntries(), entries);
        QVERIFY(!dialog.Specifyfilename1->isVisible());
        // chooseFolder is a replaceable static, so no real folder dialog opens; it gets Edit1's
        // text as the start and its result is written back to Edit1.
        Tunpakdlg::chooseFolder = [](QWidget *, const QString &start) { return start + "chosen"; };
        dialog.Edit1->setText("/x/");
        dialog.RzToolbarButton1->click();
        QCOMPARE(dialog.Edit1->text(), QString("/x/chosen"));
    }

    // The real dialogs through the host: the open caption and options, then the password.
    void hostDrivesTheRealDialogs()
    {
        QTemporaryDir out;
        PackageSettings settings;
        settings.epath = out.path();
        settings.keepFolderNames = true;
        QtPackageHostUi ui(nullptr);
        PackageHost host(settings, ui, messages);
        QString caption, column, box1;
        bool folderShown = true, saveShown = true, openBox = false, openEnabled = true;
        // Runs inside the selection dialog's modal loop. It records the state, unticks the second
        // file, turns off CheckBox1, and queues the password step before clicking OK, because that
        // click opens the password dialog modally and does not return until it closes.
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<Tunpakdlg *>(w);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            column = dialog->ListView1->headerItem()->text(0);
            box1 = dialog->CheckBox1->text();
            folderShown = dialog->GroupBox1->isVisible();
            saveShown = dialog->CheckBox2->isVisible();
            openBox = dialog->CheckBox3->isChecked();
            openEnabled = dialog->CheckBox3->isEnabled();
            dialog->ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            dialog->CheckBox1->setChecked(false);
            whenModal([](QWidget *p) {
                auto *pass = qobject_cast<Tpass *>(p);
                QVERIFY(pass);
                QVERIFY(!pass->Edit2->isVisible());
                QTest::keyClicks(pass->Edit1, "secret");
                pass->Button1->click();
            });
            dialog->Button1->click();
        });
        // The call returns only after both dialogs have closed and extraction has finished.
        host.getlistFinished({packageFixture("protected.xml")});
        QCOMPARE(caption, QString("Select which files to extract from package"));
        // The header is prefixed with the number of listed files.
        QCOMPARE(column, QString("2 Files Available for Extract"));
        QCOMPARE(box1, QString("Show this dialog when extracting files."));
        QVERIFY(!folderShown);
        QVERIFY(!saveShown);
        QVERIFY(!openBox);
        QVERIFY(!openEnabled);
        // Unticking "Show this dialog" was written back to the shared settings.
        QVERIFY(!settings.showFileDialog);
        // Only the ticked sample.xls is extracted, under its stored "locked" folder because
        // keepFolderNames is on, with bytes identical to the fixture.
        QCOMPARE(fileSha256(out.filePath("locked/sample.xls")), fileSha256(fixture("sample.xls")));
        QVERIFY(!QFileInfo::exists(out.filePath("locked/unicode.doc")));
        QVERIFY(Form1->isVisible());
        // The log counts the one chosen file out of the two listed.
        QVERIFY(Form1->Memo1->toPlainText().contains("Extracting 1of 2 file(s)"));
        // No busy cursor is left set after extraction.
        QVERIFY(!QApplication::overrideCursor());
        // Hidden again so that Form1 ends in the state it started in.
        Form1->hide();
    }

    void cleanupTestCase()
    {
        // Teardown runs in the reverse order of set-up, and the sink is uninstalled last.
        destroyLongLivedWindows();
        setAppMessages(nullptr);
    }
};

QTEST_MAIN(TestPackageWindows)
#include "test_package_windows.moc"
