// The builder window's own behaviour: reading one document into the fields, the Show
// listing, the counters, the schema save, and no second pass or closing inside a pass.
#include "builderfixture.h"

#include "explorer/common/folderchanges.h"
#include "explorer/window/startup.h"
#include "explorer/builder/tkbform.h"
#include "platform/messages.h"
#include "platform/propertystore/propertystore.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// Grows the grid when the row does not exist yet; QTableWidget takes ownership of the new item.
void setCell(QTableWidget *grid, int row, int col, const QString &text)
{
    if (grid->rowCount() <= row)
        grid->setRowCount(row + 1);
    grid->setItem(row, col, new QTableWidgetItem(text));
}

// A cell that was never set has no item and reads as empty.
QString cell(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

// Tries a second Update and closing from inside the pass, as queued clicks would.
TkbForm *g_form = nullptr;
// Counts documents opened through ReentrantReader; a second pass started from inside the first
// would raise it above 1.
int g_opened = 0;
bool g_visibleInside = false;
// Starts true so that the check fails if the reader never ran with the form set.
bool g_pagesEnabledInside = true;
bool g_folderChangesHeldInside = false;

// While reading, clicks Update again and closes the form, then records what the window looked like
// inside the pass.
class ReentrantReader : public PropertyReader {
public:
    std::unique_ptr<PropertyDocument> getdocumentproperties(const QString &path) override
    {
        ++g_opened;
        // Acts only while a test has registered a form, so it reads plainly in every other case.
        if (g_form) {
            g_form->Button34Click();
            g_form->close();
            g_visibleInside = g_form->isVisible();
            g_pagesEnabledInside = g_form->PageControl1->isEnabled() || g_form->MainMenu->isEnabled();
            g_folderChangesHeldInside = FolderChanges::instance()->held();
        }
        // Puts the default factory back around the real read, or createPropertyReader would return
        // another ReentrantReader; it installs itself again for the next document.
        setPropertyReaderFactory(nullptr);
        auto doc = createPropertyReader()->getdocumentproperties(path);
        setPropertyReaderFactory(&factory);
        return doc;
    }
    static std::unique_ptr<PropertyReader> factory() { return std::make_unique<ReentrantReader>(); }
};

} // namespace

// Tests run against real TkbForm windows with the message boxes recorded, and the program folder
// and registry point into a temporary folder for the whole run.
class TestBuilderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The schemas subfolder and both environment variables must be in place before
    // createLongLivedWindows, so that every form later in the run saves schemas and settings into
    // the temporary folder.
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        QDir(m_program.path()).mkpath(QStringLiteral("schemas"));
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + QStringLiteral("/")).toUtf8());
        qputenv("BRCT_REGISTRY", m_program.filePath(QStringLiteral("registry.ini")).toUtf8());
        setAppMessages(&m_messages);
        createLongLivedWindows();
    }
    void cleanupTestCase()
    {
        // Tears down in reverse order: windows first, then the message sink they report to.
        destroyLongLivedWindows();
        setAppMessages(nullptr);
    }
    // Each test starts with an empty message record, so its expectations see only its own boxes.
    void init() { m_messages.entries.clear(); }

    // Reading one document replaces the batch with that file and fills the fields; Edit13 shows 5
    // because "alpha" has five characters, the "Ratio" row gets 3.5, and the row without a name
    // keeps its value.
    void readsOneDocumentIntoTheFields()
    {
        QTemporaryDir dir;
        const QString doc = copyFixture(dir, QStringLiteral("sample.doc"));
        TkbForm form;
        setCell(form.grid1, 1, 0, QStringLiteral("Ratio"));
        setCell(form.grid1, 1, 1, QStringLiteral("old"));
        setCell(form.grid1, 2, 0, QString());
        setCell(form.grid1, 2, 1, QStringLiteral("unnamed keeps"));
        form.SelFile.FileName = doc;
        form.BatchFiles.clear();
        form.ReadFileProperties();
        QCOMPARE(form.BatchFiles, QStringList {doc});
        QCOMPARE(form.Edit2->text(), QStringLiteral("Sample title"));
        QCOMPARE(form.edit22->toPlainText(), QStringLiteral("alpha"));
        QCOMPARE(form.Edit13->text(), QStringLiteral("5"));
        QCOMPARE(form.subj->text(), QStringLiteral("Sample subject"));
        QCOMPARE(form.ComEdit->toPlainText(), QStringLiteral("Sample comments"));
        QCOMPARE(form.edit1->toPlainText(), QStringLiteral("A sample document for the property store"));
        QCOMPARE(form.Edit7->currentText(), QStringLiteral("en-us"));
        QCOMPARE(form.Edit8->text(), QStringLiteral("42"));
        QCOMPARE(cell(form.grid1, 1, 1), QStringLiteral("3.5"));
        QCOMPARE(cell(form.grid1, 2, 1), QStringLiteral("unnamed keeps"));
        QVERIFY(m_messages.entries.isEmpty());
    }

    // With no file name chosen, the read changes neither the fields nor the batch list.
    void emptyNameReadChangesNothing()
    {
        TkbForm form;
        form.Edit2->setText(QStringLiteral("kept"));
        form.BatchFiles << QStringLiteral("/x.doc");
        form.ReadFileProperties();
        QCOMPARE(form.Edit2->text(), QStringLiteral("kept"));
        QCOMPARE(form.BatchFiles, QStringList {QStringLiteral("/x.doc")});
    }

    // Show lists only fields that are not empty: the blank title is listed with its spaces, rows
    // are trimmed ("Project = Apollo"), and a named row with no value is left out.
    void showListsFilledFieldsAndNamedRows()
    {
        TkbForm form;
        // Clears the language, so it does not appear in the listing.
        form.SpeedButton7Click(); // no default language
        form.edit22->setPlainText(QStringLiteral("k1\nk2"));
        form.Edit2->setText(QStringLiteral("  "));
        form.Edit8->setText(QStringLiteral("D-1"));
        setCell(form.grid1, 1, 0, QStringLiteral(" Project "));
        setCell(form.grid1, 1, 1, QStringLiteral(" Apollo "));
        setCell(form.grid1, 2, 0, QStringLiteral("NoValue"));
        form.RzToolbarButton1Click();
        QCOMPARE(form.TagLines->toPlainText(),
                 QStringLiteral("The following document properties will be added to the selected documents\n\n"
                                "  Keywords = k1\nk2\n  Title =   \n  Document Number = D-1\n  Project = Apollo"));
        QCOMPARE(form.TagLines->lineWrapMode(), QPlainTextEdit::NoWrap);

        // With nothing filled in, the listing is just the heading followed by one line break.
        TkbForm empty;
        empty.SpeedButton7Click();
        empty.RzToolbarButton1Click();
        QCOMPARE(empty.TagLines->toPlainText(),
                 QStringLiteral("The following document properties will be added to the selected documents\n"));
    }

    // The counters count each line break as two characters, as it is stored as CRLF: "abc",
    // Ctrl+Return, "d" gives 3 + 2 + 1 = 6, and "x\ny" in the comments gives 4.
    void countersCountLineBreaksAsTwo()
    {
        TkbForm form;
        form.show();
        form.edit22->setFocus();
        QTest::keyClicks(form.edit22, QStringLiteral("abc"));
        QCOMPARE(form.Edit13->text(), QStringLiteral("3"));
        QTest::keyClick(form.edit22, Qt::Key_Return); // Enter adds no line break
        QCOMPARE(form.edit22->toPlainText(), QStringLiteral("abc"));
        QTest::keyClick(form.edit22, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(form.edit22, QStringLiteral("d"));
        QCOMPARE(form.Edit13->text(), QStringLiteral("6"));
        // fields() turns the editor's line break into CRLF.
        QCOMPARE(form.fields().keywords, QStringLiteral("abc\r\nd"));
        form.ComEdit->setPlainText(QStringLiteral("x\ny"));
        QCOMPARE(form.Edit9->text(), QStringLiteral("4"));
        // This button empties both counters.
        form.SpeedButton8Click();
        QCOMPARE(form.Edit13->text(), QString());
        QCOMPARE(form.Edit14->text(), QString());
        form.hide();
    }

    // Saving with no name only shows the message; saving as "team" sweeps the grid, writes
    // schemas/team.pqs, and lists and selects the name in the combo.
    void schemaSaveSweepsAndListsTheSchema()
    {
        TkbForm form;
        form.grid1->setRowCount(1);
        setCell(form.grid1, 1, 0, QString());
        setCell(form.grid1, 2, 0, QStringLiteral(" author "));
        setCell(form.grid1, 2, 1, QStringLiteral("A"));
        setCell(form.grid1, 3, 0, QStringLiteral(" "));
        setCell(form.grid1, 4, 0, QStringLiteral("Project"));
        form.scname->setEditText(QString());
        form.button38Click();
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("You must specify a name to save the schema")});

        m_messages.entries.clear();
        form.scname->setEditText(QStringLiteral("team"));
        form.button38Click();
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Schema: team Saved successfully")});
        // Row 3 held only a space and is removed, so 4 rows remain: the header, the kept empty row
        // 1, "Author" and "Project".
        QCOMPARE(form.grid1->rowCount(), 4);
        QCOMPARE(cell(form.grid1, 2, 0), QStringLiteral("Author"));
        QCOMPARE(cell(form.grid1, 3, 0), QStringLiteral("Project"));
        QVERIFY(QFile::exists(m_program.filePath(QStringLiteral("schemas/team.pqs"))));
        QCOMPARE(form.scname->currentText(), QStringLiteral("team"));
        QVERIFY(form.scname->findText(QStringLiteral("team")) >= 0);

        // A new form lists the saved name but selects none; loading it gives back the swept rows
        // with their values.
        TkbForm other;
        QCOMPARE(other.scname->currentText(), QString()); // listed, not chosen
        other.scname->setEditText(QStringLiteral("team"));
        other.loadSchema(QStringLiteral("team"));
        QCOMPARE(other.grid1->rowCount(), 4);
        QCOMPARE(cell(other.grid1, 2, 0), QStringLiteral("Author"));
        QCOMPARE(cell(other.grid1, 2, 1), QStringLiteral("A"));

        m_messages.entries.clear();
        // The first delete is answered No and the file stays; the second is answered Yes and the
        // file is deleted and the combo emptied, while the grid keeps its rows.
        m_messages.answers = {Messages::No};
        other.SpeedButton6Click();
        QVERIFY(QFile::exists(m_program.filePath(QStringLiteral("schemas/team.pqs"))));
        QCOMPARE(m_messages.entries.at(0).text,
                 QStringLiteral("Do you really want to delete the schema: team \r\rThis Cannot be undone!   Continue?"));
        m_messages.answers = {Messages::Yes};
        other.SpeedButton6Click();
        QVERIFY(!QFile::exists(m_program.filePath(QStringLiteral("schemas/team.pqs"))));
        QCOMPARE(other.scname->currentText(), QString());
        QCOMPARE(other.grid1->rowCount(), 4); // the rows stay
    }

    // A schema loads whole into a multi-line grid; a failed load leaves the combo naming the
    // rows the grid still holds, so a Save cannot write them under the failed name.
    void schemaLoadKeepsLinesAndNamesWhatIsShown()
    {
        // Saves a value of two lines with CheckBox3 checked, then loads it into one form with
        // CheckBox3 checked, which keeps both lines, and into one without it, which keeps only the
        // first.
        TkbForm form;
        form.grid1->setRowCount(1);
        setCell(form.grid1, 1, 0, QStringLiteral("Notes"));
        setCell(form.grid1, 1, 1, QStringLiteral("first\r\nsecond"));
        form.CheckBox3->setChecked(true);
        form.scname->setEditText(QStringLiteral("lines"));
        form.button38Click();

        TkbForm multi;
        multi.CheckBox3->setChecked(true);
        multi.scname->setEditText(QStringLiteral("lines"));
        multi.loadSchema(QStringLiteral("lines"));
        QCOMPARE(cell(multi.grid1, 1, 1), QStringLiteral("first\r\nsecond"));
        TkbForm single;
        single.loadSchema(QStringLiteral("LINES")); // any case finds the file
        QCOMPARE(cell(single.grid1, 1, 1), QStringLiteral("first"));

        m_messages.entries.clear();
        // A name outside the schemas folder fails with one message, and the combo returns to
        // "lines", the schema whose rows the grid still holds.
        multi.scname->setEditText(QStringLiteral("../outside"));
        multi.loadSchema(QStringLiteral("../outside"));
        QCOMPARE(m_messages.entries.size(), 1);
        QCOMPARE(multi.scname->currentText(), QStringLiteral("lines"));
        QCOMPARE(cell(multi.grid1, 1, 0), QStringLiteral("Notes"));
        // Deletes the schema file so later tests do not see it.
        QFile::remove(m_program.filePath(QStringLiteral("schemas/lines.pqs")));
    }

    // fields() keeps the no-break space as it is and stores the line break as CRLF.
    void memosKeepNoBreakSpacesAndLines()
    {
        TkbForm form;
        const QString keywords = QStringLiteral("one\u00a0word\r\nsecond line");
        form.edit22->setPlainText(QStringLiteral("one\u00a0word\nsecond line"));
        QCOMPARE(form.fields().keywords, keywords);
    }

    // The real box of Show Selected Files, with a short and a long batch: the whole box and its
    // OK button stay on the screen, and the names it shows come first in batch order.
    void selectedFilesBoxFitsTheScreen_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listed");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("twenty") << 20 << 20;
        QTest::newRow("two thousand") << 2000 << 20;
    }
    // The zero-delay timer fires once the box's own event loop is running; it records the box, its
    // OK button and its text, then accepts the box so the call returns. If no box is found, box
    // stays invalid and the test fails.
    void selectedFilesBoxFitsTheScreen()
    {
        QFETCH(int, count);
        QFETCH(int, listed);
        TkbForm form;
        for (int i = 0; i < count; ++i)
            form.BatchFiles << QStringLiteral("/home/user/Documents/Reports/quarterly report %1.doc").arg(i, 4, 10, QLatin1Char('0'));
        form.show();
        QRect box, ok;
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            box = shown->frameGeometry();
            if (QAbstractButton *button = shown->button(QMessageBox::Ok))
                ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            text = shown->text();
            shown->accept();
        });
        // The recording sink is removed for this one call so the real QMessageBox appears, then
        // put back.
        setAppMessages(nullptr); // the real box
        form.ShowSelectedFiles1Click();
        setAppMessages(&m_messages);
        QVERIFY(box.isValid());
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY2(box.height() <= screen.height(), qPrintable(QStringLiteral("box %1 px high").arg(box.height())));
        QVERIFY2(screen.contains(ok), qPrintable(QStringLiteral("OK at %1,%2").arg(ok.x()).arg(ok.y())));
        // Lines after the listed names hold only the "... and N more" line, for example "... and
        // 1980 more" for 2000 files.
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(0, listed), form.BatchFiles.mid(0, listed));
        QCOMPARE(lines.mid(listed), count > listed ? QStringList {QStringLiteral("... and %1 more").arg(count - listed)}
                                                   : QStringList());
    }

    // Inside a pass, a second Update click and a close are both ignored: one document is opened,
    // the window stays visible, its pages and menu are disabled, and folder changes are held; all
    // of this is undone when the pass ends.
    void noSecondPassOrClosingInsideAPass()
    {
        QTemporaryDir dir;
        const QString doc = copyFixture(dir, QStringLiteral("sample.doc"));
        TkbForm form;
        form.show();
        form.BatchFiles = {doc};
        form.Edit2->setText(QStringLiteral("From the window"));
        g_form = &form;
        g_opened = 0;
        setPropertyReaderFactory(&ReentrantReader::factory);
        form.Button34Click();
        setPropertyReaderFactory(nullptr);
        g_form = nullptr;
        QCOMPARE(g_opened, 1);
        QVERIFY(g_visibleInside);
        QVERIFY(!g_pagesEnabledInside); // the user could not reach a command during the pass
        QVERIFY(g_folderChangesHeldInside); // the explorer's view of the folder waits for the end
        QVERIFY(!FolderChanges::instance()->held());
        QVERIFY(!form.passRunning());
        QVERIFY(form.PageControl1->isEnabled());
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Update Complete")});
        QCOMPARE(createPropertyReader()->getdocumentproperties(doc)->builtIn(QStringLiteral("Title")),
                 QStringLiteral("From the window"));
    }

    // The window's own Update, with and without the "remove" box, on real documents: a custom
    // row lands in a document that had no custom properties, a read-only document is left as
    // it is and named at the end, and the removal takes away what the update wrote.
    void updateAndRemovalThroughTheWindow()
    {
        // nocustom.xls starts without a "Project" property, and locked.ppt is made read-only so
        // saving it fails.
        QTemporaryDir dir;
        const QString xls = copyFixture(dir, QStringLiteral("nocustom.xls"));
        const QString doc = copyFixture(dir, QStringLiteral("sample.doc"));
        const QString locked = copyFixture(dir, QStringLiteral("sample.ppt"), QStringLiteral("locked.ppt"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray lockedBytes = fileBytes(locked);
        QVERIFY(!createPropertyReader()->getdocumentproperties(xls)->hasCustom(QStringLiteral("Project")));

        TkbForm form;
        form.BatchFiles = {xls, doc, locked};
        form.grid1->setRowCount(1);
        setCell(form.grid1, 1, 0, QStringLiteral("Project"));
        setCell(form.grid1, 1, 1, QStringLiteral("Apollo"));
        form.Edit2->setText(QStringLiteral("Batch title"));
        // With rblank unchecked, Update writes the values; the read-only file produces the one
        // warning and keeps its bytes.
        form.rblank->setChecked(false);
        form.Button34Click();
        QCOMPARE(m_messages.entries.size(), 1);
        QCOMPARE(m_messages.entries.at(0).kind, Messages::Kind::Warning);
        QVERIFY(m_messages.entries.at(0).text.contains(locked));
        for (const QString &path : {xls, doc}) {
            auto written = createPropertyReader()->getdocumentproperties(path);
            QCOMPARE(written->customValue(QStringLiteral("Project")), QStringLiteral("Apollo"));
            QCOMPARE(written->builtIn(QStringLiteral("Title")), QStringLiteral("Batch title"));
        }
        QCOMPARE(fileBytes(locked), lockedBytes);

        m_messages.entries.clear();
        // With rblank checked, the same button runs the removal: the row value and the title are
        // the marker in any case, so "Project" is removed and Title is cleared.
        setCell(form.grid1, 1, 1, QStringLiteral("remove"));
        form.Edit2->setText(QStringLiteral("Remove"));
        form.rblank->setChecked(true);
        form.Button34Click();
        for (const QString &path : {xls, doc}) {
            auto removed = createPropertyReader()->getdocumentproperties(path);
            QVERIFY(!removed->hasCustom(QStringLiteral("Project")));
            QCOMPARE(removed->builtIn(QStringLiteral("Title")), QString());
        }
        QCOMPARE(fileBytes(locked), lockedBytes);
        // Unchecks the box again, as the form is left.
        form.rblank->setChecked(false);
    }

private:
    // Holds the program folder for the whole run; the environment variables point into it.
    QTemporaryDir m_program;
    RecordingMessages m_messages;
};

// QTEST_MAIN creates the QApplication that the widgets and the real message box need.
QTEST_MAIN(TestBuilderWindow)
#include "test_builder_window.moc"
