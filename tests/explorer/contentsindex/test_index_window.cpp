// The contents index builder window: opening, the list build over real documents and
// its check tree, stopping, profiles, settings and the two dialogs.
#include "indexfixture.h"

#include "explorer/contentsindex/tedprofdlg.h"
#include "explorer/contentsindex/tmetaidxform.h"
#include "explorer/contentsindex/tmidxsettings.h"
#include "explorer/shared/progresssink.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Converts a UTF-8 literal to QString, so expected texts with non-ASCII characters, such as the
// "ü" group name, compare as the window produces them.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Bytes written as default.dxpf before any window opens: a description tag line, a classification
// tag line and four tags with TRUE/FALSE flags. Tests that overwrite this profile write these
// bytes back, so each later test starts from the same profile.
const QByteArray DefaultProfile = "#DT=Subject\r\n#CT=Category\r\n#AT=Author=TRUE,Category=FALSE,Keywords=TRUE,Subject=FALSE\r\n";

// Collects column 0 of each top-level item in tree order, so a whole grouping is checked with one
// list comparison.
QStringList topLevelTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Presses Stop once `after` documents are read, and tries what a user might do meanwhile.
class StoppingProgress : public RecordingProgress {
public:
    // Window under test. step() dereferences it, so it must be set before Find is clicked.
    TmetaIdxForm *form = nullptr;
    // Completed-document count at which Stop is pressed. With 2, the stop test expects exactly two
    // steps in all, so no document after the current one is read.
    int after = 2;
    // Starts true, so it reads false only if Find was seen disabled right after Stop, while the
    // pass had not yet ended.
    bool findEnabledAfterStop = true;
    bool stillOpen = false;
    // Runs inside the running pass on each progress step. The base step runs first, and the
    // comparison uses its count, so the actions below happen once, on the step numbered `after`.
    void step() override
    {
        RecordingProgress::step();
        if (completed != after)
            return;
        form->StopButtonClick();
        findEnabledAfterStop = form->FindButton->isEnabled();
        form->FindButtonClick(); // ignored while the pass runs
        form->close();           // refused while the pass runs
        // Read right after close(): true means the window refused to close, because the test shows
        // the form before the build.
        stillOpen = form->isVisible();
    }
};

} // namespace

// Qt Test runs each private slot as a test. initTestCase and cleanupTestCase run once around them
// all, and init runs before each test.
class TestIndexWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds a temporary program folder holding indexprofiles/default.dxpf and points the
    // program-folder and registry variables at it, so windows read and save profiles and settings
    // only there. App messages go to m_messages, so message boxes are recorded instead of shown.
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        QDir(m_program.path()).mkpath(s("indexprofiles"));
        QVERIFY(putBytes(m_program.filePath(s("indexprofiles/default.dxpf")), DefaultProfile));
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + s("/")).toUtf8());
        qputenv("BRCT_REGISTRY", m_program.filePath(s("registry.ini")).toUtf8());
        setAppMessages(&m_messages);
    }
    // Detaches the recorder before m_messages is destroyed with the test object.
    void cleanupTestCase() { setAppMessages(nullptr); }
    // Clears recorded messages and queued answers and deletes the saved index settings, so each
    // test's window starts as on a first run, unaffected by what an earlier window saved on close.
    void init()
    {
        m_messages.entries.clear();
        m_messages.answers.clear();
        appSettings().deleteKey(IndexSettings::KeyPath);
    }

    // With no saved settings, no file type is chosen (index -1 of 5 entries), "/" is the start
    // folder and the default profile becomes current, with no message shown.
    void firstRunShowsDefaultsAndLoadsTheDefaultProfile()
    {
        TmetaIdxForm form;
        QCOMPARE(form.windowTitle(), s("KOVA Builder Office - Tallyfold Builder"));
        QCOMPARE(form.FileTypeComboBox->count(), 5);
        QCOMPARE(form.FileTypeComboBox->currentIndex(), -1);
        QCOMPARE(form.StartingLocBrowseEdit->text(), s("/"));
        QVERIFY(form.cbIncSubDirs->isChecked() && form.cbUsePath->isChecked());
        QVERIFY(form.SaveProfile1->isChecked() && form.SaveSettings1->isChecked());
        QVERIFY(form.settings.output == IndexOutputSettings {});
        QVERIFY(TmetaIdxForm::MultiPageMode);
        QVERIFY(!form.foundTabShown());
        QVERIFY(!form.StopButton->isEnabled());
        QCOMPARE(form.CurrentProfileName, s("default"));
        QCOMPARE(form.DescriptionTag(), s("Subject"));
        QCOMPARE(form.ClassificationTag(), s("Category"));
        QCOMPARE(form.atagclst->count(), 4);
        // Category, item 1, is the classification tag and shows PartiallyChecked even though its
        // profile flag is FALSE.
        QCOMPARE(form.atagclst->item(1)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(form.dtagcmb->currentText(), s("Subject"));
        QVERIFY(m_messages.entries.isEmpty());

        // A click on a check box: the classification tag's entry stays grayed, Author is unchecked.
        form.atagclst->item(1)->setCheckState(Qt::Unchecked);
        form.atagclst->item(0)->setCheckState(Qt::Unchecked);
        // Unchecking the classification tag is undone, so it stays grayed. Author, an ordinary
        // tag, takes the new state.
        QCOMPARE(form.atagclst->item(1)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(form.atagclst->item(0)->checkState(), Qt::Unchecked);
        // Keywords is the only checked ordinary tag left. Category and Subject, the classification
        // and description tags, are listed as well, and Author is now dropped.
        QCOMPARE(form.tags.displayTags(), (QStringList {s("Category"), s("Keywords"), s("Subject")}));
    }

    // With none of the four inputs set, Find shows one message naming all four and returns without
    // starting a build. Find stays enabled and no override cursor is left behind.
    void buildListRefusesWithoutItsInputsAndRestoresTheCursor()
    {
        TmetaIdxForm form;
        form.FindButtonClick();
        QCOMPARE(m_messages.texts(),
                 QStringList {s("Please Select a File Type,a Starting Folder, a Description Tag, and a Classification Tag.")});
        QVERIFY(!form.BuildRunning);
        QVERIFY(form.FindButton->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Full pass over the six-file fixture tree, with the last file type entry and cbUsePath off.
    void listBuildGroupsDocumentsAndBuildsPages()
    {
        QTemporaryDir dir;
        const QStringList paths = makeIndexFixtureTree(dir);
        QCOMPARE(paths.size(), 6);
        TmetaIdxForm form;
        RecordingProgress progress;
        form.progressSink = &progress;
        QStringList opened;
        // Records the page path instead of launching a viewer. Returning true reports a successful
        // open.
        form.openPage = [&](const QString &page) {
            opened << page;
            return true;
        };
        form.FileTypeComboBox->setCurrentIndex(4);
        form.StartingLocBrowseEdit->setText(dir.path()); // no trailing separator: the pages still go inside
        form.cbUsePath->setChecked(false);
        form.FindButtonClick();
        // FindButtonClick returns while the build is still running and Find is disabled.
        // QTRY_VERIFY spins the event loop until the found tab appears, by which time the build
        // has ended.
        QVERIFY(form.BuildRunning);
        QVERIFY(!form.FindButton->isEnabled());
        QTRY_VERIFY(form.foundTabShown());
        QVERIFY(!form.BuildRunning);
        QVERIFY(form.FindButton->isEnabled());
        QCOMPARE(form.FoundFiles.size(), 6);
        // The progress total equals the six files found, including the one that is not a document.
        QCOMPARE(progress.total, 6);

        // Groups are the top-level items in the order shown, with one name holding &, <, > and a
        // non-ASCII letter.
        QCOMPARE(topLevelTexts(form.fftv), (QStringList {s("Alpha"), s("R&D <Lab> ü"), s("REPORTS"), s("Unknown")}));
        const QTreeWidgetItem *reports = form.fftv->topLevelItem(2);
        QCOMPARE(reports->childCount(), 2);
        // Within a group, children are ordered by path, so annual.doc (paths.at(0)) comes before
        // budget.xls.
        QCOMPARE(reports->child(0)->text(0), paths.at(0)); // annual.doc before budget.xls, by path
        QCOMPARE(reports->child(0)->data(0, Qt::UserRole).toInt(), 1);
        // A group starts Checked because all of its children do.
        QCOMPARE(reports->checkState(0), Qt::Checked);
        // The file that is no document is said at the end.
        QCOMPARE(m_messages.texts(), QStringList {s("These documents could not be opened and are not in the index:\r\n")
                                                  + paths.at(5)});

        form.fftv->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
        // The group's state follows its children: with its child unchecked, Alpha becomes
        // Unchecked and is then left out of the written index.
        QCOMPARE(form.fftv->topLevelItem(0)->checkState(0), Qt::Unchecked);
        m_messages.entries.clear();
        // Writes metaindex.html into the start folder, even though the folder was given without a
        // trailing separator, and opens it once through openPage without any message.
        form.IndexBtnClick();
        QVERIFY(m_messages.entries.isEmpty());
        QCOMPARE(opened, QStringList {dir.filePath(s("metaindex.html"))});
        const QByteArray index = fileBytes(dir.filePath(s("metaindex.html")));
        QVERIFY(!index.contains("Alpha"));
        // The group row links to its page under meta_ndx, with the child count in parentheses.
        QVERIFY(index.contains("<TD><A href=\"meta_ndx/tfb_idxp_1.html\"><B>REPORTS</B></A><I>(2)</I></TD>"));
        // Pages live in meta_ndx, so links to documents go up one level with "../".
        QVERIFY(fileBytes(dir.filePath(s("meta_ndx/tfb_idxp_1.html"))).contains("href=\"../reports/annual.doc\""));

        // A changed start folder is not written to with links made for the old one.
        form.StartingLocBrowseEdit->setText(dir.filePath(s("reports/")));
        // After the start folder changes, the second Index click writes nothing: openPage is not
        // called again, and the last message says the inputs changed.
        form.IndexBtnClick();
        QCOMPARE(opened.size(), 1);
        QVERIFY(m_messages.texts().last().contains(s("have changed since the list was built")));
    }

    // Stop is pressed from inside the second progress step. The pass must then end without listing
    // anything, and a second Find or a close during the pass must be refused.
    void stopDuringReadingEndsAfterTheCurrentDocumentAndBlocksSecondBuild()
    {
        QTemporaryDir dir;
        QCOMPARE(makeIndexFixtureTree(dir).size(), 6);
        TmetaIdxForm form;
        // The form is shown so that an accepted close() would hide it, which lets stillOpen tell
        // whether the close was refused.
        form.show();
        StoppingProgress progress;
        progress.form = &form;
        form.progressSink = &progress;
        form.FileTypeComboBox->setCurrentIndex(4);
        form.StartingLocBrowseEdit->setText(dir.path() + s("/"));
        form.FindButtonClick();
        // Waits until two documents are done and reading has ended. The next check proves no third
        // step came.
        QTRY_VERIFY(progress.completed >= 2 && !form.reading());
        QCOMPARE(progress.completed, 2);
        QVERIFY(!progress.findEnabledAfterStop);
        QVERIFY(progress.stillOpen);
        // The refused close shows this message while reading continues.
        QVERIFY(m_messages.texts().contains(
            s("The documents are being read. Press Stop and wait for the reading to end before closing.")));
        // A stopped pass shows no found tab, leaves the tree empty and restores Find, Stop,
        // BuildRunning and the cursor.
        QVERIFY(!form.foundTabShown());
        QCOMPARE(form.fftv->topLevelItemCount(), 0);
        QVERIFY(form.FindButton->isEnabled());
        QVERIFY(!form.StopButton->isEnabled());
        QVERIFY(!form.BuildRunning);
        QVERIFY(!QApplication::overrideCursor());
    }

    // An empty folder gives one placeholder node, and Index then refuses with a message instead of
    // writing pages.
    void noDocumentsShowsTheSingleNode()
    {
        QTemporaryDir dir;
        TmetaIdxForm form;
        form.FileTypeComboBox->setCurrentIndex(0);
        form.StartingLocBrowseEdit->setText(dir.path());
        form.FindButtonClick();
        QTRY_VERIFY(form.foundTabShown());
        QCOMPARE(topLevelTexts(form.fftv), QStringList {s("No Files Found...")});
        form.IndexBtnClick();
        QCOMPARE(m_messages.texts(), QStringList {s("HTML Index cannot be generated.\r\nThere are no files to index.")});
    }

    // Each failed load shows a message and leaves the current profile name and the tag entries as
    // they were.
    void profilesThatFailAreNotMadeCurrentNorWrittenBack()
    {
        // bad.dxpf has no #AT line, and the profile whose name holds a dot uses Title as both
        // description and classification tag.
        QVERIFY(putBytes(m_program.filePath(s("indexprofiles/bad.dxpf")), "#DT=Title\r\n#CT=Category\r\n"));
        QVERIFY(putBytes(m_program.filePath(s("indexprofiles/a.b.dxpf")), "#DT=Title\r\n#CT=Title\r\n#AT=Title=TRUE\r\n"));
        {
            TmetaIdxForm form;
            // Snapshot of the tags, compared after the failed loads to show they changed nothing.
            const QList<TagSelection::Entry> before = form.tags.entries();
            QVERIFY(!form.LoadIndexProfile(s("bad")));
            // A name with a folder part is refused, even though it leads to the existing default
            // profile.
            QVERIFY(!form.LoadIndexProfile(s("../indexprofiles/default")));
            QCOMPARE(m_messages.texts(), (QStringList {s("Profile bad is invalid and cannot be loaded."),
                                                      s("Profile ../indexprofiles/default is invalid and cannot be loaded.")}));
            QCOMPARE(form.CurrentProfileName, s("default"));
            QVERIFY(form.tags.entries() == before);
            // A dot inside the name is accepted, and the profile loads and becomes current.
            QVERIFY(form.LoadIndexProfile(s("a.b")));
            QCOMPARE(form.CurrentProfileName, s("a.b"));
            QCOMPARE(form.DescriptionTag(), s("Title"));
        }
        QFile::remove(m_program.filePath(s("indexprofiles/bad.dxpf")));
        QFile::remove(m_program.filePath(s("indexprofiles/a.b.dxpf")));

        // No profile at all: closing writes no ".dxpf".
        QVERIFY(QFile::rename(m_program.filePath(s("indexprofiles/default.dxpf")), m_program.filePath(s("kept.dxpf"))));
        {
            TmetaIdxForm form;
            QCOMPARE(form.CurrentProfileName, QString());
            form.show();
            form.close();
        }
        QVERIFY(!QFileInfo::exists(m_program.filePath(s("indexprofiles/.dxpf"))));
        // Puts the default profile back for the later tests.
        QVERIFY(QFile::rename(m_program.filePath(s("kept.dxpf")), m_program.filePath(s("indexprofiles/default.dxpf"))));
    }

    // Changes made in one window are saved when it closes, and a second window reads them back.
    void closingSavesProfileAndSettingsThatTheNextWindowReads()
    {
        {
            TmetaIdxForm form;
            form.FileTypeComboBox->setCurrentIndex(2);
            form.StartingLocBrowseEdit->setText(s("/srv/docs"));
            // Leaving the edit appends the trailing "/", as the next comparison shows.
            form.StartingLocBrowseEditExit();
            QCOMPARE(form.StartingLocBrowseEdit->text(), s("/srv/docs/"));
            form.cbIncSubDirs->setChecked(false);
            form.settings.output.columns = 4;
            // Makes Author the description tag. In the saved profile, #DT becomes Author and
            // Author's flag turns from TRUE to FALSE.
            form.dtagcmbChange(0); // Author
            form.show();
            form.close();
        }
        QCOMPARE(fileBytes(m_program.filePath(s("indexprofiles/default.dxpf"))),
                 QByteArray("#DT=Author\r\n#CT=Category\r\n#AT=Author=FALSE,Category=FALSE,Keywords=TRUE,Subject=FALSE\r\n"));
        TmetaIdxForm again;
        QCOMPARE(again.FileTypeComboBox->currentIndex(), 2);
        QCOMPARE(again.StartingLocBrowseEdit->text(), s("/srv/docs/"));
        QVERIFY(!again.cbIncSubDirs->isChecked());
        QCOMPARE(again.settings.output.columns, 4);
        QCOMPARE(again.DescriptionTag(), s("Author"));
        // Restores the default profile bytes. init() already deletes the saved settings before the
        // next test.
        QVERIFY(putBytes(m_program.filePath(s("indexprofiles/default.dxpf")), DefaultProfile));
    }

    // The dialog edits its own copy: Button1Click leaves the caller's settings untouched, even
    // after changes, while Button2Click copies every change back.
    void outputSettingsDialogCopiesOnOkOnly()
    {
        IndexOutputSettings options;
        options.multiPage = false;
        {
            Tmidxsettings dialog(options);
            dialog.show();
            // SubdEdit is disabled while multiPage is false, and clicking RadioButton2 enables it.
            QVERIFY(!dialog.SubdEdit->isEnabled());
            dialog.RadioButton2->click();
            QVERIFY(dialog.SubdEdit->isEnabled());
            dialog.ColumnsEdit->setValue(5);
            dialog.Button1Click();
        }
        IndexOutputSettings unchanged;
        unchanged.multiPage = false;
        QVERIFY(options == unchanged);
        {
            Tmidxsettings dialog(options);
            dialog.show();
            dialog.cbUseTemplates->setChecked(false);
            // Replaces the file dialog: mptdEditButtonClick stores the returned path in mptd.
            dialog.chooseTemplate = [](const QString &, const QString &) { return s("/t/detail.html"); };
            dialog.mptdEditButtonClick();
            dialog.IndexFileEdit->setText(s("contents"));
            dialog.Button2Click();
        }
        QCOMPARE(options.mptd, s("/t/detail.html"));
        QCOMPARE(options.indexFile, s("contents"));
        QVERIFY(!options.useTemplates);
    }

    // A settings change that keeps multi-page mode keeps the found tab. Turning multi-page off
    // hides the tab and clears the static MultiPageMode.
    void changingThePageModeHidesTheListedFiles()
    {
        QTemporaryDir dir;
        QVERIFY(!copyFixture(dir, s("sample.doc")).isEmpty());
        TmetaIdxForm form;
        RecordingProgress progress;
        form.progressSink = &progress;
        form.FileTypeComboBox->setCurrentIndex(0);
        form.StartingLocBrowseEdit->setText(dir.path());
        form.FindButtonClick();
        QTRY_VERIFY(form.foundTabShown());
        form.runOutputSettings = [](IndexOutputSettings &o) {
            o.columns = 3;
            return true;
        };
        form.OutputSettings1Click();
        QVERIFY(form.foundTabShown());
        form.runOutputSettings = [](IndexOutputSettings &o) {
            o.multiPage = false;
            return true;
        };
        form.OutputSettings1Click();
        QVERIFY(!form.foundTabShown());
        QVERIFY(!TmetaIdxForm::MultiPageMode);
        // MultiPageMode is static and shared by every window, so it is reset for the tests that
        // follow.
        TmetaIdxForm::MultiPageMode = true;
    }

    // Editing the grid keeps typed names as typed. Insert adds an empty row before the current
    // one, and Ctrl+Delete removes the current row.
    void tagEditorKeepsTypedNamesAndCancelChangesNothing()
    {
        Tedprofdlg dialog;
        dialog.setNames({s("Author"), s("Subject")});
        dialog.edgrid->setCurrentCell(0, 0);
        dialog.BtnDeleteClick();
        dialog.BtnAddClick();
        dialog.edgrid->item(1, 0)->setText(s("title"));
        QCOMPARE(dialog.names(), (QStringList {s("Subject"), s("title")}));
        dialog.edgrid->setCurrentCell(1, 0);
        QTest::keyClick(dialog.edgrid, Qt::Key_Insert);
        // The inserted empty row shows up in names() as an empty string, in the row's position.
        QCOMPARE(dialog.names(), (QStringList {s("Subject"), QString(), s("title")}));
        QTest::keyClick(dialog.edgrid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialog.names(), (QStringList {s("Subject"), s("title")}));

        TmetaIdxForm form;
        const QList<TagSelection::Entry> before = form.tags.entries();
        // Returning false acts as Cancel, so clearing the names has no effect on the window's
        // tags.
        form.runTagEditor = [](QStringList &names) {
            names.clear();
            return false;
        };
        form.newButtonClick();
        QVERIFY(form.tags.entries() == before);
        // "title" and "Title" differ only in case. Only one entry is added, bringing the list from
        // 4 to 5, and it is shown as "Title".
        form.runTagEditor = [](QStringList &names) {
            names << s("title") << s("Title");
            return true;
        };
        form.newButtonClick();
        QCOMPARE(form.atagclst->count(), 5);
        QCOMPARE(form.atagclst->item(4)->text(), s("Title"));
        QCOMPARE(form.ctagcmb->count(), 5);
        // The classification combo also gains the new name but keeps Category selected.
        QCOMPARE(form.ctagcmb->currentText(), s("Category"));
    }

private:
    // Program folder shared by the whole run. It holds the profiles and the registry file set in
    // initTestCase.
    QTemporaryDir m_program;
    RecordingMessages m_messages;
};

QTEST_MAIN(TestIndexWindow)
#include "test_index_window.moc"
