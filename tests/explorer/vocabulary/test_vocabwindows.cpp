/*
 * Drives the vocabulary windows through their handlers rather than on screen: the tree manager
 * Tstm, the field editor TSbld, the list editors TSrchFrm and TSrchFrm2, the selector Tsubjtree
 * and the BuilderDefaults helpers. File dialogs are replaced by the chooseOpenFile, chooseSaveFile
 * and showDataEditor callbacks, and questions are answered from rec.answers, so no test waits on a
 * user. init gives every test a new program folder and a new rec, and the checks compare the bytes
 * on disk after each save.
 */
#include "explorer/builder/builderdefaults.h"
#include "explorer/shared/buildersettings.h"
#include "explorer/vocabulary/tsbld.h"
#include "explorer/vocabulary/tsrchfrm.h"
#include "explorer/vocabulary/tsrchfrm2.h"
#include "explorer/vocabulary/tstm.h"
#include "explorer/vocabulary/tsubjtree.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/messages.h"
#include "vocabtestutil.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Column-0 texts of the top-level items in order; children are left out.
QStringList topTexts(const QTreeWidget &tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(0);
    return out;
}

// An empty cell and a cell with no item both read as an empty string.
QString cell(const QTableWidget &t, int row, int col)
{
    const QTableWidgetItem *item = t.item(row, col);
    return item ? item->text() : QString();
}

void setCell(QTableWidget &t, int row, int col, const QString &text) { t.setItem(row, col, new QTableWidgetItem(text)); }

} // namespace

class TestVocabWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> pf;
    RecordingMessages rec;

    // A manager with lists/t.bstf open and one unsaved node added.
    void openChanged(Tstm &stm)
    {
        // The file holds one top-level node, Old, which the added node New joins when the tree is
        // saved.
        pf->write(QStringLiteral("lists/t.bstf"), "Old\r\n");
        // Returns the path in place of a file dialog, so Open1Click reads the file with no user
        // input.
        stm.chooseOpenFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/t.bstf")); };
        stm.Open1Click();
        stm.AddItemClick();
        stm.TreeView1->currentItem()->setText(0, QStringLiteral("New"));
        // Makes sure the tree has unsaved changes before the caller's command runs.
        QVERIFY(stm.changed());
    }

private slots:
    void init()
    {
        pf = std::make_unique<ProgramFolderFixture>();
        // A new rec drops answers queued by the previous test, so a leftover answer cannot meet a
        // new question.
        rec = RecordingMessages();
        setAppMessages(&rec);
    }
    void cleanup() { setAppMessages(nullptr); }

    // Each row pairs the answer to the save question with the file bytes, top-level texts and
    // changed flag expected after New1Click.
    void managerSavePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<bool>("changed");
        // Yes writes Old and New as CRLF lines, then New leaves one top-level node with empty text
        // and no changes.
        QTest::newRow("Yes saves, then New") << int(Messages::Yes) << QByteArray("Old\r\nNew\r\n") << QStringList{QString()} << false;
        QTest::newRow("No drops the edits") << int(Messages::No) << QByteArray("Old\r\n") << QStringList{QString()} << false;
        // Cancel stops the command: the tree and the flag stay as they were and the file is not
        // written.
        QTest::newRow("Cancel stops New") << int(Messages::Cancel) << QByteArray("Old\r\n")
                                          << QStringList{QStringLiteral("Old"), QStringLiteral("New")} << true;
    }
    void managerSavePrompt()
    {
        QFETCH(int, answer);
        Tstm stm;
        openChanged(stm);
        rec.answers = {answer};
        stm.New1Click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Save changes made to the tree?")});
        // The question offers all three buttons, so Cancel is a choice as well as Yes and No.
        QCOMPARE(rec.entries.first().buttons, int(Messages::Yes | Messages::No | Messages::Cancel));
        QTEST(pf->read(QStringLiteral("lists/t.bstf")), "file");
        QTEST(topTexts(*stm.TreeView1), "tree");
        QTEST(stm.changed(), "changed");
    }

    // Yes with no file open asks for a path; an empty path leaves the unsaved tree and its flag in
    // place, and New does not go ahead.
    void managerYesWithoutASaveStopsTheCommand()
    {
        Tstm stm;
        stm.AddItemClick();
        stm.TreeView1->currentItem()->setText(0, QStringLiteral("Unsaved"));
        bool asked = false;
        stm.chooseSaveFile = [&](const Tstm::FileDialog &) { asked = true; return QString(); };
        rec.answers = {Messages::Yes};
        stm.New1Click();
        QVERIFY(asked);
        QCOMPARE(topTexts(*stm.TreeView1), QStringList{QStringLiteral("Unsaved")});
        QVERIFY(stm.changed());
    }

    void managerCloseAsksAndCancelKeepsItOpen()
    {
        Tstm stm;
        stm.show();
        QCOMPARE(stm.TreeView1->topLevelItemCount(), 1); // a new tree on first show
        QVERIFY(!stm.changed());
        stm.AddSubItemClick();
        rec.answers = {Messages::Cancel};
        // Cancel on the exit question keeps the window shown.
        stm.Exit1Click();
        QVERIFY(stm.isVisible());
        rec.answers = {Messages::No};
        // close() asks as well; No lets it close unsaved, and the two recorded entries are the two
        // questions.
        stm.close();
        QVERIFY(!stm.isVisible());
        QCOMPARE(rec.entries.size(), 2);
    }

    void managerFailedOpenIsNotTheCurrentFile()
    {
        // B's two TABs put it at level 2 straight under the level-0 A, the level the error names.
        const QByteArray bad("A\r\n\t\tB\r\nC\r\n");
        pf->write(QStringLiteral("lists/bad.bstf"), bad);
        Tstm stm;
        stm.chooseOpenFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/bad.bstf")); };
        stm.Open1Click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Invalid level (2) for item \"B\"")});
        QCOMPARE(topTexts(*stm.TreeView1), QStringList{QStringLiteral("A")}); // what was read stays on screen
        // A failed open names no file and leaves the creation caption, so a later save asks for a
        // path instead of writing over the bad file.
        QVERIFY(stm.OpenDialog1.FileName.isEmpty());
        QCOMPARE(stm.windowTitle(), stm.CreationCaption);

        stm.AddItemClick();
        bool asked = false;
        stm.chooseSaveFile = [&](const Tstm::FileDialog &) { asked = true; return QString(); };
        // Save1Click gives false when the path callback returns an empty path.
        QVERIFY(!stm.Save1Click());
        QVERIFY(asked);
        QCOMPARE(pf->read(QStringLiteral("lists/bad.bstf")), bad);
    }

    void managerFailedOpenKeepsTheChangedFlag()
    {
        pf->write(QStringLiteral("lists/bad.bstf"), "A\r\n\t\tB\r\n");
        Tstm stm;
        stm.AddItemClick();
        QVERIFY(stm.changed());
        // No is queued for the save question the unsaved node brings before the open.
        rec.answers = {Messages::No};
        stm.chooseOpenFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/bad.bstf")); };
        stm.Open1Click();
        QCOMPARE(rec.texts().last(), QStringLiteral("Invalid level (2) for item \"B\""));
        // The flag set before the failed open is still set after it.
        QVERIFY(stm.changed());
    }

    void managerSaveAsWritesAndAutosortOrdersWithoutAChange()
    {
        Tstm stm;
        for (const char *t : {"cherry", "apple", "banana"}) {
            // With no current item, each add makes a top-level node rather than a child of the
            // last one added.
            stm.TreeView1->setCurrentItem(nullptr);
            stm.AddItemClick();
            stm.TreeView1->currentItem()->setText(0, QString::fromLatin1(t));
        }
        const QString path = pf->path(QStringLiteral("lists/fruit.bstf"));
        stm.chooseSaveFile = [&](const Tstm::FileDialog &) { return path; };
        QVERIFY(stm.Save1Click());
        QCOMPARE(stm.windowTitle(), path);
        // A save to a new path puts that path in the title and clears the flag.
        QVERIFY(!stm.changed());
        stm.Autosort1->setChecked(true);
        stm.Autosort1Click();
        QCOMPARE(topTexts(*stm.TreeView1), (QStringList{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")}));
        // Sorting by Autosort alone leaves the changed flag off, yet the save after it writes the
        // sorted order.
        QVERIFY(!stm.changed());
        stm.Save1Click();
        QCOMPARE(pf->read(QStringLiteral("lists/fruit.bstf")), QByteArray("apple\r\nbanana\r\ncherry\r\n"));
    }

    // An edit ended by a click on a node of another branch sorts the edited node's branch;
    // a term typed with leading blanks or a TAB stays at its level.
    void managerAutosortSortsTheEditedBranch()
    {
        // Two branches, each with children out of order: zeta before mid, yew before ash.
        pf->write(QStringLiteral("lists/t.bstf"), "A\r\n\tzeta\r\n\tmid\r\nB\r\n\tyew\r\n\tash\r\n");
        Tstm stm;
        stm.chooseOpenFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/t.bstf")); };
        stm.show(); // showing starts a new tree
        stm.Open1Click();
        // Autosort goes on after the open, so the file loads in its own order, as checked below.
        stm.Autosort1->setChecked(true);
        QTreeWidgetItem *a = stm.TreeView1->topLevelItem(0);
        QTreeWidgetItem *b = stm.TreeView1->topLevelItem(1);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(topTexts(*stm.TreeView1), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(b->childCount(), 2);
        QTreeWidgetItem *edited = a->child(0);
        QCOMPARE(edited->text(0), QStringLiteral("zeta"));
        stm.TreeView1->setCurrentItem(edited);
        // What a click on a node of the other branch does to an open edit: the editor loses
        // the focus, the delegate commits its text into the node and closes it, then the
        // click makes the other node current, and then queued work runs.
        auto *editor = new QLineEdit(stm.TreeView1->viewport());
        QAbstractItemDelegate *delegate = stm.TreeView1->itemDelegate();
        // A leading blank and TAB are typed into the text; the checks show them stripped and the
        // node still a child of A.
        edited->setText(0, QStringLiteral(" \talpha"));
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        stm.TreeView1->setCurrentItem(b->child(0));
        QCoreApplication::processEvents();

        // alpha now sorts before mid within A, while B keeps yew before ash.
        QCOMPARE(a->child(0)->text(0), QStringLiteral("alpha"));
        QCOMPARE(a->child(1)->text(0), QStringLiteral("mid"));
        QCOMPARE(b->child(0)->text(0), QStringLiteral("yew")); // the other branch untouched
        QVERIFY(stm.changed());
        stm.chooseSaveFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/t.bstf")); };
        QVERIFY(stm.Save1Click());
        // One TAB per level in the saved file: the typed blanks and TAB changed no level.
        QCOMPARE(pf->read(QStringLiteral("lists/t.bstf")), QByteArray("A\r\n\talpha\r\n\tmid\r\nB\r\n\tyew\r\n\tash\r\n"));
    }

    void managerStatusFollowsFullDescription()
    {
        pf->write(QStringLiteral("lists/s.bstf"), "Science\r\n\tPhysics\r\n");
        Tstm stm;
        stm.chooseOpenFile = [this](const Tstm::FileDialog &) { return pf->path(QStringLiteral("lists/s.bstf")); };
        stm.Open1Click();
        stm.TreeView1->setCurrentItem(stm.TreeView1->topLevelItem(0)->child(0));
        // With FullDescription on, the status shows the path from the top, joined with slashes.
        QCOMPARE(stm.statusText(), QStringLiteral("Science/Physics"));
        stm.FullDescription1->setChecked(false);
        stm.FullDescription1Click();
        QCOMPARE(stm.statusText(), QStringLiteral("Physics"));
    }

    void fieldEditorOpenReplacesTheGrid()
    {
        // A caption row Name, Type, Edit, then one field row, Region with DropDown and no third
        // cell.
        pf->write(QStringLiteral("schemas/r.sbf"), "3,2\r\ncw 0,240\r\ncw 1,138\r\ncw 2,33\r\n0,0,Name\r\n1,0,Type\r\n2,0,Edit\r\n0,1,Region\r\n1,1,DropDown\r\n");
        TSbld sbld;
        // Five rows, a stale third cell and a leftover row, all of which the open must replace.
        sbld.cgrid->setRowCount(5);
        setCell(*sbld.cgrid, 1, 2, QStringLiteral("stale"));
        setCell(*sbld.cgrid, 4, 0, QStringLiteral("Leftover"));
        sbld.chooseOpenFile = [this](const QString &) { return pf->path(QStringLiteral("schemas/r.sbf")); };
        sbld.BtnOpenClick();
        QVERIFY(rec.entries.isEmpty());
        // Only the file's rows remain, and the stale cell reads empty.
        QCOMPARE(sbld.cgrid->rowCount(), 2);
        QCOMPARE(cell(*sbld.cgrid, 1, 0), QStringLiteral("Region"));
        QCOMPARE(cell(*sbld.cgrid, 1, 1), QStringLiteral("DropDown"));
        QCOMPARE(cell(*sbld.cgrid, 1, 2), QString());
        QCOMPARE(sbld.CurrentFile, pf->path(QStringLiteral("schemas/r.sbf")));
    }

    void fieldEditorFailedOpenLeavesNoFileToSave()
    {
        TSbld sbld;
        setCell(*sbld.cgrid, 1, 0, QStringLiteral("Keep"));
        sbld.chooseOpenFile = [this](const QString &) { return pf->path(QStringLiteral("schemas/missing.sbf")); };
        // The open fails on the missing file, and the save after it is refused because no file is
        // current; the grid keeps its cell and no file is made.
        sbld.BtnOpenClick();
        sbld.BtnSaveClick();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("Error Opening Schema File"),
                                           QStringLiteral("You must open a file or create a new file to save a file")}));
        QCOMPARE(cell(*sbld.cgrid, 1, 0), QStringLiteral("Keep"));
        QCOMPARE(pf->read(QStringLiteral("schemas/missing.sbf")), QByteArray("<missing>"));
    }

    void fieldEditorNewThenSaveWritesNewSbf()
    {
        TSbld sbld;
        setCell(*sbld.cgrid, 1, 0, QStringLiteral("gone"));
        // New resets the grid to its caption row; the save writes new.sbf in the schemas folder
        // and reports its full path.
        sbld.BtnNewClick();
        sbld.BtnSaveClick();
        const QString path = VocabularyFiles::schemasFolder() + QStringLiteral("new.sbf");
        QCOMPARE(rec.texts(), QStringList{path + QStringLiteral(" Saved Successfully")});
        // Only the caption row is written: the row set before New is gone.
        QCOMPARE(pf->read(QStringLiteral("schemas/new.sbf")),
                 QByteArray("3,3\r\ncw 0,240\r\ncw 1,138\r\ncw 2,33\r\n0,0,Name\r\n1,0,Type\r\n2,0,Edit\r\n"));
    }

    void fieldEditorRowsNeverMoveTheCaptions()
    {
        TSbld sbld;
        setCell(*sbld.cgrid, 1, 0, QStringLiteral("One"));
        sbld.cgrid->setCurrentCell(0, 0);
        // Row 0 holds the captions: delete on it leaves all three rows.
        sbld.BtnDeleteClick();
        QCOMPARE(sbld.cgrid->rowCount(), 3);
        // Add with row 0 current puts the new row below it, which pushes One from row 1 to row 2.
        sbld.BtnAddClick();
        QCOMPARE(sbld.cgrid->rowCount(), 4);
        QCOMPARE(cell(*sbld.cgrid, 0, 0), QStringLiteral("Name"));
        QCOMPARE(cell(*sbld.cgrid, 2, 0), QStringLiteral("One"));
        sbld.cgrid->setCurrentCell(2, 0);
        sbld.BtnDeleteClick();
        QCOMPARE(sbld.cgrid->rowCount(), 3);
        // More deletes than there are rows: the count stops at the caption row.
        for (int i = 0; i < 5; ++i) {
            sbld.cgrid->setCurrentCell(sbld.cgrid->rowCount() - 1, 0);
            sbld.BtnDeleteClick();
        }
        QCOMPARE(sbld.cgrid->rowCount(), 1);
        QCOMPARE(cell(*sbld.cgrid, 0, 1), QStringLiteral("Type"));

        // Enter in the last cell opens a new row.
        sbld.setDataEditor(nullptr);
        sbld.cgrid->setCurrentCell(0, 2);
        QTest::keyClick(sbld.cgrid, Qt::Key_Return);
        QCOMPARE(sbld.cgrid->rowCount(), 2);
        QCOMPARE(sbld.cgrid->currentRow(), 1);
        QCOMPARE(sbld.cgrid->currentColumn(), 0);
    }

    // Making column 2 of a row current opens data/<name>.dat for the name in column 0 in the data
    // editor; a name with parent-folder steps is refused with a message and opens nothing.
    void fieldEditorEditCellOpensTheValueFileOfASafeName()
    {
        pf->write(QStringLiteral("data/Region.dat"), "North\r\nSouth\r\n");
        TSbld sbld;
        TSrchFrm2 editor;
        sbld.setDataEditor(&editor);
        int shown = 0;
        // The callback counts each show and runs the editor's show handling without a visible
        // window.
        sbld.showDataEditor = [&](TSrchFrm2 &e) {
            ++shown;
            e.FormShow();
        };
        setCell(*sbld.cgrid, 1, 0, QStringLiteral("Region"));
        setCell(*sbld.cgrid, 2, 0, QStringLiteral("../../etc/passwd"));
        sbld.cgrid->setCurrentCell(1, 2);
        QCOMPARE(shown, 1);
        QCOMPARE(editor.CurrentDataFile, pf->path(QStringLiteral("data/Region.dat")));
        QCOMPARE(editor.values(), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));

        editor.terms1->setPlainText(QStringLiteral("East\nWest\n"));
        // The save writes the memo back with each line ending in CRLF.
        editor.RzToolbarButton1Click();
        QCOMPARE(pf->read(QStringLiteral("data/Region.dat")), QByteArray("East\r\nWest\r\n"));

        rec.entries.clear();
        // The name with ../ is refused: no second show, and the only message is the one
        // unsafeNameText builds.
        sbld.cgrid->setCurrentCell(2, 2);
        QCOMPARE(shown, 1);
        QCOMPARE(rec.texts(), QStringList{VocabularyFiles::unsafeNameText(QStringLiteral("../../etc/passwd"))});
    }

    void listEditorFailedLoadIsNotSavedOver()
    {
        pf->write(QStringLiteral("lists/Category.txt"), "Legal\r\n");
        // A folder named Company.txt makes the load of Company fail.
        QDir(pf->dir.path()).mkpath(QStringLiteral("lists/Company.txt"));
        TSrchFrm ed;
        // N is the current file before any list loads, and again after the failed load.
        QCOMPARE(ed.CurrentListFile, QStringLiteral("N"));
        ed.ComboBox1->setEditText(QStringLiteral("Category"));
        QCOMPARE(ed.values(), QStringList{QStringLiteral("Legal")});
        ed.ComboBox1->setEditText(QStringLiteral("Company"));
        QCOMPARE(ed.CurrentListFile, QStringLiteral("N"));
        // The memo keeps the Category lines, and the save after this reports that no file is
        // selected.
        QCOMPARE(ed.values(), QStringList{QStringLiteral("Legal")});
        ed.RzToolbarButton1Click();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("Error loading list"), QStringLiteral("There is no file selected")}));

        rec.entries.clear();
        ed.ComboBox1->setEditText(QStringLiteral("../outside"));
        ed.RzToolbarButton1Click();
        // A name with ../ is refused with the unsafeNameText message.
        QCOMPARE(rec.texts(), QStringList{VocabularyFiles::unsafeNameText(QStringLiteral("../outside"))});

        // A name without a file: Save creates it with the memo's lines.
        rec.entries.clear();
        ed.ComboBox1->setEditText(QStringLiteral("Region"));
        // Region.txt does not exist yet; the save makes it from the memo, which still holds Legal.
        ed.RzToolbarButton1Click();
        QCOMPARE(pf->read(QStringLiteral("lists/Region.txt")), QByteArray("Legal\r\n"));
    }

    // What the file holds, the editor shows and saves back unchanged: blank lines at the end,
    // leading and trailing blanks, and no-break spaces.
    void listEditorSavesTheFileAsItWasLoaded_data()
    {
        // Each row is a file that a load and a save with no edit must give back byte for byte.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("trailing blank line") << QByteArray("a\r\nb\r\n\r\n");
        QTest::newRow("two trailing blanks") << QByteArray("a\r\n\r\n\r\n");
        QTest::newRow("only a blank") << QByteArray("\r\n");
        QTest::newRow("no-break space") << QByteArray("Caf\xc3\xa9\xc2\xa0Noir\r\n");
        QTest::newRow("blanks kept") << QByteArray("  x \r\n\r\ny\r\n");
    }
    void listEditorSavesTheFileAsItWasLoaded()
    {
        QFETCH(QByteArray, file);
        pf->write(QStringLiteral("lists/Region.txt"), file);
        TSrchFrm ed;
        ed.ComboBox1->setEditText(QStringLiteral("Region"));
        ed.RzToolbarButton1Click();
        QCOMPARE(pf->read(QStringLiteral("lists/Region.txt")), file);
    }

    void selectorFillsTheSubjectAndRemembersTheVocabulary()
    {
        pf->write(QStringLiteral("lists/default.bstf"), "Science\r\n\tPhysics\r\n\t\tOptics\r\n");
        pf->write(QStringLiteral("lists/geo.bstf"), "Europe\r\n");
        // CurrentVocabulary names the tree the selector opens first, here default.bstf.
        CurrentVocabulary = QStringLiteral("default");
        QLineEdit subj;
        Tsubjtree sel(&subj);
        QCOMPARE(sel.ComboBox1->count(), 2);
        QVERIFY(rec.entries.isEmpty());
        sel.TreeView1->setCurrentItem(sel.TreeView1->topLevelItem(0)->child(0)->child(0));
        // A double-click puts the node's path from the top, joined with colons, in Edit1.
        sel.TreeView1DblClick();
        QCOMPARE(sel.Edit1->text(), QStringLiteral("Science:Physics:Optics"));
        sel.AddClick();
        // Each Add appends Edit1 with a comma between entries, so adding twice gives the path
        // twice.
        sel.AddClick();
        QCOMPARE(subj.text(), QStringLiteral("Science:Physics:Optics,Science:Physics:Optics"));
        sel.Edit1->clear();
        sel.AddClick();
        QVERIFY(subj.text().endsWith(QStringLiteral("Optics,")));
        // Choosing geo loads geo.bstf in place of the default tree.
        sel.ComboBox1->setEditText(QStringLiteral("geo"));
        QCOMPARE(topTexts(*sel.TreeView1), QStringList{QStringLiteral("Europe")});
        // Replace with an empty Edit1 empties the subject; the vocabulary chosen in the combo
        // becomes CurrentVocabulary.
        sel.ReplaceClick();
        QCOMPARE(subj.text(), QString());
        QCOMPARE(CurrentVocabulary, QStringLiteral("geo"));
    }

    void defaultsOfStep2RoundTripAndAMissingFileEmptiesTheFields()
    {
        QLineEdit title, subject, number;
        QComboBox category, company, author, copyright, language;
        QPlainTextEdit comments;
        for (QComboBox *c : {&category, &company, &author, &copyright, &language})
            c->setEditable(true);
        const SummaryFieldWidgets f{&title, &category, &subject, &company, &author, &comments, &copyright, &language, &number};
        language.setEditText(QStringLiteral("en-us"));
        // With no summary.def yet, loading shows nothing and empties the fields, language
        // included.
        BuilderDefaults::loadStep2(f, rec);
        QVERIFY(rec.entries.isEmpty());
        QCOMPARE(language.currentText(), QString());

        title.setText(QStringLiteral(" Plan "));
        comments.setPlainText(QStringLiteral("one\ntwo"));
        company.setEditText(QStringLiteral("Acme"));
        BuilderDefaults::writeStep2(f, rec);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Defaults updated successfully")});
        title.clear();
        comments.clear();
        company.setEditText(QString());
        BuilderDefaults::loadStep2(f, rec);
        // Read back, the title is trimmed and the comment's line break has become a space.
        QCOMPARE(title.text(), QStringLiteral("Plan"));
        QCOMPARE(comments.toPlainText(), QStringLiteral("one two"));
        QCOMPARE(company.currentText(), QStringLiteral("Acme"));

        // A summary.def that cannot be read is reported and changes no field.
        QFile::remove(pf->path(QStringLiteral("summary.def")));
        // A folder where summary.def should be makes both the load and the save fail, each with
        // its own message, and no field changes.
        QDir(pf->dir.path()).mkpath(QStringLiteral("summary.def"));
        rec.entries.clear();
        BuilderDefaults::loadStep2(f, rec);
        BuilderDefaults::writeStep2(f, rec);
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("Could Not Load Defaults, an error has occurred!"),
                                           QStringLiteral("Could Not Save Defaults, an error has occurred!")}));
        QCOMPARE(title.text(), QStringLiteral("Plan"));
    }

    void defaultsOfStep1()
    {
        QPlainTextEdit kw, desc;
        kw.setPlainText(QStringLiteral("stale"));
        // With no kw.def, loading empties the keyword box and shows nothing.
        BuilderDefaults::loadStep1(&kw, &desc);
        QVERIFY(kw.toPlainText().isEmpty());
        QVERIFY(rec.entries.isEmpty());
        kw.setPlainText(QStringLiteral("alpha, beta\ngamma"));
        BuilderDefaults::writeStep1(&kw, &desc, rec);
        // Written with CRLF between lines and none at the end; the empty description gives an
        // empty desc.def.
        QCOMPARE(pf->read(QStringLiteral("kw.def")), QByteArray("alpha, beta\r\ngamma"));
        QCOMPARE(pf->read(QStringLiteral("desc.def")), QByteArray());
        kw.clear();
        BuilderDefaults::loadStep1(&kw, &desc);
        QCOMPARE(kw.toPlainText(), QStringLiteral("alpha, beta\ngamma"));

        QFile::remove(pf->path(QStringLiteral("desc.def")));
        // A folder named desc.def makes the write fail with one message.
        QDir(pf->dir.path()).mkpath(QStringLiteral("desc.def"));
        rec.entries.clear();
        BuilderDefaults::writeStep1(&kw, &desc, rec);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Could Not Update Defaults, an error has occurred!")});
    }

    void selectorRefusesAVocabularyNameWithAPath()
    {
        pf->write(QStringLiteral("secret.bstf"), "Hidden\r\n");
        CurrentVocabulary = QStringLiteral("../secret");
        QLineEdit subj;
        Tsubjtree sel(&subj);
        // No tree loads although secret.bstf sits one folder above lists, and the unsafeNameText
        // message is shown.
        QCOMPARE(sel.TreeView1->topLevelItemCount(), 0);
        QCOMPARE(rec.texts(), QStringList{VocabularyFiles::unsafeNameText(QStringLiteral("../secret"))});
    }
};

QTEST_MAIN(TestVocabWindows)
#include "test_vocabwindows.moc"
