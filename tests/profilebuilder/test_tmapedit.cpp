/*
 * Drives the profile builder window Tmapedit through its toolbar handlers, keys and mouse as a
 * user would. It checks the grid, caption, status text, messages and the bytes each save writes.
 * Each test gets a fresh temporary program folder that holds a copy of the template, and a new
 * window whose open and save dialogs are replaced by stubs. A test queues the paths those stubs
 * hand back in m_opens and m_saves; an empty queue acts as a cancelled dialog. Messages go to a
 * RecordingMessages, and each dialog's caption and folder are logged in m_dialogs.
 */
#include "explorer/shared/gridtextfile.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "profilefixture.h"
#include "profilebuilder/profilegrid.h"
#include "profilebuilder/tmapedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

namespace {
// New then Save: the shipped template swept down to its one blank data row.
const QByteArray SavedTemplate = "2,2\r\ncw 0,150\r\ncw 1,443\r\n0,0,Meta Property \r\n1,0,Search Value\r\n";

// Reads a cell's text and gives an empty string when the cell has no item, so a cell never written
// and one cleared compare alike.
QString cellText(const QTableWidget &t, int row, int col)
{
    const QTableWidgetItem *it = t.item(row, col);
    return it ? it->text() : QString();
}
} // namespace

// QtTest runs init before each slot and cleanup after it, so no test sees another's window, files
// or queued dialog answers.
class TestTmapedit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmptyWithItsCommands();
    void newLoadsTheTemplateAndKeepsTheCaption();
    void newAndOpenThenSaveAreByteExact();
    void saveAddsTheExtensionAndHonoursCancel();
    void saveOfCaptionRowOnlyDoesNothing();
    void failedOpenAndMissingTemplateLeaveTheGridEmpty();
    void typedMultiLineValueRoundTrips();
    void rowCommandsAndKeys();
    void clipboardCopiesAndPastesCells();
    void helpPageShipped();

private:
    // Path of a file inside the test's temporary folder, e.g. path("profiles/new") for the
    // template copy.
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    // Recreated by init, so every test starts from an empty temporary program folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tmapedit> m_win;
    // Installed as the application's message sink by init; each message shown is kept in entries,
    // in order.
    RecordingMessages m_messages;
    QStringList m_opens, m_saves; // paths the dialogs hand back, in order
    QStringList m_dialogs;        // caption and folder of each dialog shown
};

void TestTmapedit::init()
{
    // The window reads its program folder from BRCT_PROGRAM_FOLDER. The folder, its template and
    // the variable must all exist before the window below is built.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("profiles")));
    // New loads profiles/new from the program folder; the copy comes from the source tree, so a
    // test may delete it.
    QVERIFY(QFile::copy(qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/data/profiles/new"),
                        path("profiles/new")));
    qputenv("BRCT_PROGRAM_FOLDER", m_dir->path().toUtf8());
    // Reset so messages recorded by an earlier test are not carried over.
    m_messages = RecordingMessages();
    setAppMessages(&m_messages);
    m_opens.clear();
    m_saves.clear();
    m_dialogs.clear();
    m_win = std::make_unique<Tmapedit>();
    // Stub dialogs: each records "caption|folder" and hands back the next queued path, or an empty
    // string once the queue is used up.
    m_win->setOpenChooser([this](const QString &caption, const QString &folder) {
        m_dialogs << caption + QLatin1Char('|') + folder;
        return m_opens.isEmpty() ? QString() : m_opens.takeFirst();
    });
    m_win->setSaveChooser([this](const QString &caption, const QString &folder) {
        m_dialogs << caption + QLatin1Char('|') + folder;
        return m_saves.isEmpty() ? QString() : m_saves.takeFirst();
    });
}

void TestTmapedit::cleanup()
{
    // The window is destroyed while the recorder is still installed, and the variable is dropped
    // so it cannot reach a later test.
    m_win.reset();
    setAppMessages(nullptr);
    qunsetenv("BRCT_PROGRAM_FOLDER");
}

void TestTmapedit::startsEmptyWithItsCommands()
{
    // The window opens with no profile: default caption, fixed size, empty status and a grid named
    // grid1.
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Profile Builder"));
    QCOMPARE(m_win->size(), QSize(607, 424));
    QCOMPARE(m_win->statusText(), QString());
    // The program folder comes back as the environment value with a trailing slash added.
    QCOMPARE(m_win->programFolder(), m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_win->helpFile(), QStringLiteral("pqfpage.HLP"));
    ProfileGrid *g = m_win->grid();
    QCOMPARE(g->objectName(), QStringLiteral("grid1"));
    QCOMPARE(g->columnCount(), 2);
    // Four data rows; the caption row is not counted by rowCount.
    QCOMPARE(g->rowCount() + 1, 5);
    QCOMPARE(g->columnWidth(0), 71);

    QStringList tools;
    // Separators are listed as "-", so the order of the groups is checked too.
    for (QAction *a : m_win->findChild<QToolBar *>()->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('/') + a->toolTip());
    QCOMPARE(tools, QStringList({"New/New Profile", "Open/Open Profile", "Save/Save current Profile", "-",
                                 "Add Row/Add Row", "Del Row/Delete Row", "-", "Exit/Exit the Profile Builder",
                                 "Help/Help"}));
    QStringList menus;
    for (QAction *m : m_win->menuBar()->actions()) {
        menus << m->text();
        for (QAction *a : m->menu()->actions())
            menus << QStringLiteral("  ") + (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(menus, QStringList({"&File", "  New", "  -", "  Open Profile ...", "  Save Profile ...", "  -",
                                 "  E&xit", "Help", "  Using the Profile Builder", "  About ..."}));

    // About reports through the message sink, so its text and kind can be checked here.
    m_win->About1Click();
    QCOMPARE(m_messages.texts(), QStringList{"Brindlecote Profile Builder"});
    QCOMPARE(m_messages.entries.first().kind, Messages::Kind::Information);
}

void TestTmapedit::newLoadsTheTemplateAndKeepsTheCaption()
{
    // Open first, so the caption names a file before New runs.
    QVERIFY(putBytes(path("profiles/budget.mdpf"), RealProfile));
    m_opens << path("profiles/budget.mdpf");
    m_win->RzToolbarButton4Click();
    // The open dialog starts in the profiles folder under the program folder.
    QCOMPARE(m_dialogs, QStringList{QStringLiteral("Open a  Profile|") + path("profiles")});
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Profile Builder - ") + path("profiles/budget.mdpf"));
    QCOMPARE(m_win->statusText(), QStringLiteral("Opened ") + path("profiles/budget.mdpf"));
    ProfileGrid *g = m_win->grid();
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral("Meta Property "));
    // A multi-line value from the file shows in the cell with a CR LF line break.
    QCOMPARE(cellText(*g, 0, 1), QStringLiteral("Smith\r\nJones, A."));
    QCOMPARE(cellText(*g, 2, 0), QString());

    // New reloads the template into the grid but leaves the caption naming the last opened file;
    // only the status line changes.
    m_win->RzToolbarButton3Click();
    QCOMPARE(m_win->statusText(), QStringLiteral("Opened new profile for editing"));
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Profile Builder - ") + path("profiles/budget.mdpf"));
    // The template gives four empty data rows under the fixed column captions.
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("Search Value"));
    for (int r = 0; r < g->rowCount(); ++r)
        QVERIFY(cellText(*g, r, 0).isEmpty() && cellText(*g, r, 1).isEmpty());
    QVERIFY(m_messages.entries.isEmpty());
}

void TestTmapedit::newAndOpenThenSaveAreByteExact()
{
    // New, then Save: the file written must match SavedTemplate byte for byte.
    m_win->RzToolbarButton3Click();
    m_saves << path("profiles/fresh.mdpf");
    m_win->RzToolbarButton16Click();
    QCOMPARE(m_dialogs, QStringList{QStringLiteral("Save Profile|") + path("profiles")});
    QCOMPARE(fileBytes(path("profiles/fresh.mdpf")), SavedTemplate);
    // Save trims the grid in place as well as the file: the template's four rows become one.
    QCOMPARE(m_win->grid()->rowCount(), 1); // the sweep shows in the grid
    QCOMPARE(m_win->statusText(), QStringLiteral("Saved ") + path("profiles/fresh.mdpf"));
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Profile: ") + path("profiles/fresh.mdpf") + QStringLiteral(" saved successfully")});
    // Save names the file in the status and in a success message, but leaves the caption as it
    // was.
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Profile Builder"));

    // A profile from the search window opens and saves unchanged, whatever the window's width.
    QVERIFY(putBytes(path("real.mdpf"), RealProfile));
    m_opens << path("real.mdpf");
    m_win->RzToolbarButton4Click();
    // The window is shown and widened before saving. The bytes must still equal the opened file,
    // so a wider window does not change what Save writes.
    m_win->show();
    m_win->resize(900, 500);
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    m_saves << path("again.mdpf");
    m_win->RzToolbarButton16Click();
    QCOMPARE(fileBytes(path("again.mdpf")), RealProfile);
}

void TestTmapedit::saveAddsTheExtensionAndHonoursCancel()
{
    // The save queue is empty, so this Save is cancelled: one dialog, no message, no file, and the
    // status from New is kept.
    m_win->RzToolbarButton3Click();
    m_win->RzToolbarButton16Click(); // cancelled
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(m_messages.entries.isEmpty());
    QCOMPARE(m_win->statusText(), QStringLiteral("Opened new profile for editing"));

    // A path typed without an extension is saved with .mdpf appended.
    m_saves << path("profiles/typed");
    m_win->RzToolbarButton16Click();
    QCOMPARE(fileBytes(path("profiles/typed.mdpf")), SavedTemplate);
    QCOMPARE(m_win->statusText(), QStringLiteral("Saved ") + path("profiles/typed.mdpf"));
}

void TestTmapedit::saveOfCaptionRowOnlyDoesNothing()
{
    ProfileGrid *g = m_win->grid();
    // Removes every data row. The extra call on an empty grid must not fail or change anything.
    while (g->rowCount() > 0)
        m_win->minusbClick();
    m_win->minusbClick(); // nothing left to remove
    QCOMPARE(g->rowCount(), 0);
    m_saves << path("never.mdpf");
    // With no data rows, Save returns before asking for a path: no dialog, no message and no file.
    m_win->RzToolbarButton16Click();
    QVERIFY(m_dialogs.isEmpty());
    QVERIFY(m_messages.entries.isEmpty());
    QVERIFY(!QFile::exists(path("never.mdpf")));
}

void TestTmapedit::failedOpenAndMissingTemplateLeaveTheGridEmpty()
{
    QVERIFY(putBytes(path("real.mdpf"), RealProfile));
    // The second open names a file that does not exist.
    m_opens << path("real.mdpf") << path("gone.mdpf");
    m_win->RzToolbarButton4Click();
    m_win->RzToolbarButton4Click();
    // Only the failed open reports; the first open succeeded without a message.
    QCOMPARE(m_messages.texts(), QStringList{"Error Loading Profile"});
    QCOMPARE(m_messages.entries.first().kind, Messages::Kind::Error);
    // Caption and status still name the file that did open.
    QCOMPARE(m_win->windowTitle(), QStringLiteral("Profile Builder - ") + path("real.mdpf"));
    QCOMPARE(m_win->statusText(), QStringLiteral("Opened ") + path("real.mdpf"));
    ProfileGrid *g = m_win->grid();
    // A failed open empties the grid, captions included, instead of keeping the previous profile.
    QCOMPARE(g->horizontalHeaderItem(0)->text(), QString());
    for (int r = 0; r < g->rowCount(); ++r)
        QVERIFY(cellText(*g, r, 0).isEmpty() && cellText(*g, r, 1).isEmpty());

    m_messages.entries.clear();
    // With the template gone, New reports the same error and leaves the status naming the last
    // opened file.
    QVERIFY(QFile::remove(path("profiles/new")));
    m_win->RzToolbarButton3Click();
    QCOMPARE(m_messages.texts(), QStringList{"Error Loading Profile"});
    QCOMPARE(m_win->statusText(), QStringLiteral("Opened ") + path("real.mdpf"));
}

void TestTmapedit::typedMultiLineValueRoundTrips()
{
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    m_win->RzToolbarButton3Click();
    ProfileGrid *g = m_win->grid();
    // Typing a character in a focused cell opens an in-cell QTextEdit that starts with that
    // character, so 'A' followed by "uthor" gives "Author".
    g->setFocus();
    g->setCurrentCell(0, 0);
    QTest::keyClick(g, 'A'); // typing starts editing
    auto *editor = g->findChild<QTextEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "uthor");
    // Return commits the edit and moves right, to the value column of the same row.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(cellText(*g, 0, 0), QStringLiteral("Author"));
    QCOMPARE(g->currentColumn(), 1);

    // The committed editor is deleted later. Flushing deferred deletes keeps findChild from
    // returning the old editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    // A single click in a cell also opens the editor.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
    editor = g->findChild<QTextEdit *>(); // a click starts editing
    QVERIFY(editor);
    const int before = g->rowHeight(0);
    QTest::keyClicks(editor, "Smith");
    // Shift+Return inserts a line break instead of committing, and the row height follows the
    // editor's content as it grows.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "Jones, A.");
    QVERIFY(g->rowHeight(0) > before); // the row grows while typing
    QTest::keyClick(editor, Qt::Key_Return);
    // The line break is stored as CR LF, and Return on the last column moves to the first column
    // of the next row.
    QCOMPARE(cellText(*g, 0, 1), QStringLiteral("Smith\r\nJones, A."));
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->currentColumn(), 0);

    // Save while a cell is still being typed into keeps what was typed.
    QTest::keyClick(g, 'X');
    // An editor is still open when Save runs; its text X must reach the file.
    QVERIFY(g->findChild<QTextEdit *>());
    m_saves << path("typed.mdpf");
    m_win->RzToolbarButton16Click();
    // As the expected bytes show, the line break inside a value is written as a tab and backspace
    // pair.
    QCOMPARE(fileBytes(path("typed.mdpf")),
             QByteArray("2,3\r\ncw 0,150\r\ncw 1,443\r\n0,0,Meta Property \r\n1,0,Search Value\r\n"
                        "0,1,Author\r\n1,1,Smith\t\bJones, A.\r\n0,2,X\r\n"));

    // As the search window reads it, and as the profile builder reopens it.
    GridModel searchGrid;
    // The search window's grid model, in multi-line mode, turns that pair back into CR LF.
    searchGrid.setMultiLine(true);
    GridTextFile::loadFromFile(searchGrid, path("typed.mdpf"));
    QCOMPARE(searchGrid.cell(1, 1), QStringLiteral("Smith\r\nJones, A."));

    // An editor open when New replaces the grid writes nothing into the new profile.
    g->edit(g->model()->index(0, 0));
    QTest::keyClicks(g->findChild<QTextEdit *>(), "stale");
    m_win->RzToolbarButton3Click();
    // Giving the grid focus again would commit any editor left open; the new first cell must stay
    // empty.
    g->setFocus();
    QCOMPARE(cellText(*g, 0, 0), QString());
    // A fresh New, then reopening the saved file: the multi-line value survives the round trip.
    m_win->RzToolbarButton3Click();
    m_opens << path("typed.mdpf");
    m_win->RzToolbarButton4Click();
    QCOMPARE(cellText(*g, 0, 1), QStringLiteral("Smith\r\nJones, A."));
}

void TestTmapedit::rowCommandsAndKeys()
{
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    QVERIFY(putBytes(path("real.mdpf"), RealProfile));
    m_opens << path("real.mdpf");
    m_win->RzToolbarButton4Click();
    ProfileGrid *g = m_win->grid();
    // First-column text of each row, so the test can follow rows as they move.
    auto names = [g] {
        QStringList n;
        for (int r = 0; r < g->rowCount(); ++r)
            n << cellText(*g, r, 0);
        return n;
    };
    // The opened file has two named rows plus a blank one.
    QCOMPARE(names(), QStringList({"Author", "Keywords", ""}));

    g->setCurrentCell(1, 0);
    m_win->RzToolbarButton23Click(); // Add Row: at the current row, which moves down
    QCOMPARE(names(), QStringList({"Author", "", "Keywords", ""}));
    g->setFocus();
    g->setCurrentCell(0, 0);
    QTest::keyClick(g, Qt::Key_Insert); // after the current row
    QCOMPARE(names(), QStringList({"Author", "", "", "Keywords", ""}));
    // The Delete key removes the current row: Keywords at row 3 goes, which leaves four rows.
    g->setCurrentCell(3, 0);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(names(), QStringList({"Author", "", "", ""}));
    g->setCurrentCell(0, 0);
    // Delete Row removes the current row, here Author at row 0.
    m_win->minusbClick();
    QCOMPARE(names(), QStringList({"", "", ""}));

    // Enter walks left to right and adds a row after the last cell.
    g->setCurrentCell(2, 0);
    // On the last row, Return moves to column 1. Return again from the last cell appends a row and
    // puts the cursor in its first column, so three rows become four.
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->currentColumn(), 1);
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->currentRow(), 3);
    QCOMPARE(g->currentColumn(), 0);

    // Delete on the only data row empties it instead.
    while (g->rowCount() > 1)
        m_win->minusbClick();
    // Once the grid is down to one row, that row is filled so the test can see the Delete key
    // empty it rather than remove it.
    g->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Title")));
    g->setItem(0, 1, new QTableWidgetItem(QStringLiteral("x")));
    g->setCurrentCell(0, 1);
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(cellText(*g, 0, 0), QString());
    QCOMPARE(cellText(*g, 0, 1), QString());
}

void TestTmapedit::clipboardCopiesAndPastesCells()
{
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    QVERIFY(putBytes(path("real.mdpf"), RealProfile));
    m_opens << path("real.mdpf");
    m_win->RzToolbarButton4Click();
    ProfileGrid *g = m_win->grid();
    g->setFocus();
    g->setCurrentCell(0, 0);
    // Selects both cells of row 0 and copies them with Ctrl+C.
    g->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    g->clearSelection();
    g->setCurrentCell(2, 0);
    // Pasting puts the copied block with its top-left corner at the current cell, row 2 column 0.
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cellText(*g, 2, 0), QStringLiteral("Author"));
    QCOMPARE(cellText(*g, 2, 1), QStringLiteral("Smith\r\nJones, A."));

    // Cut empties the cells; pasting past the last row adds rows.
    g->setCurrentCell(1, 0);
    // Cuts rows 1 and 2 of the name column: Keywords and the Author just pasted.
    g->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 0), true);
    QTest::keyClick(g, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(cellText(*g, 1, 0), QString());
    QCOMPARE(cellText(*g, 2, 0), QString());
    g->clearSelection();
    g->setCurrentCell(2, 0);
    // Pasting two rows at row 2 of three runs past the end, so a fourth row is added for Author.
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(cellText(*g, 2, 0), QStringLiteral("Keywords"));
    QCOMPARE(cellText(*g, 3, 0), QStringLiteral("Author"));
}

void TestTmapedit::helpPageShipped()
{
    // Points the program folder at the build output so that helpPagePath resolves the page there.
    // The page must exist and mention the builder.
    qputenv("BRCT_PROGRAM_FOLDER", qgetenv("BRCT_BIN_DIR"));
    const QString page = helpPagePath(m_win->helpFile(), 2999);
    QVERIFY2(!page.isEmpty() && QFile::exists(page), qPrintable(page));
    QVERIFY(fileBytes(page).contains("Profile Builder"));
}

QTEST_MAIN(TestTmapedit)
#include "test_tmapedit.moc"
