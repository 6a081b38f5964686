// The rule-base editor over a temporary program folder and registry: saving, deleting,
// the grid options, the keys of the grid, and cells with several lines.
#include "tests/testfiles.h"

#include "explorer/shared/gridmodel.h"
#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/rulegrid.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/verify/tpoledit.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = QList<QPair<QString, QString>>;

// The file's bytes with the width of the stretched last column left out: it follows the window.
QByteArray savedRuleBase(const QString &name)
{
    // For "cw 1,443\r\n", at points at 'c', the digits start at at + 5, and their length is the
    // CR's index minus at minus 5, so the line becomes "cw 1,\r\n". Bytes without "cw 1," come
    // back unchanged.
    QByteArray bytes = fileBytes(RuleBase::filePath(name));
    const qsizetype at = bytes.indexOf("cw 1,");
    if (at >= 0)
        bytes.remove(at + 5, bytes.indexOf('\r', at) - at - 5);
    return bytes;
}

// RuleGrid takes row then column, the reverse of GridModel::cell; row 0 holds the captions and is
// skipped.
Rows rows(const RuleGrid *grid)
{
    Rows out;
    for (int r = 1; r < grid->rowCount(); ++r)
        out.append({grid->cellText(r, 0), grid->cellText(r, 1)});
    return out;
}

// One row more than the rules, so the grid ends right after them.
void setRows(RuleGrid *grid, const Rows &rules)
{
    grid->setRowCount(int(rules.size()) + 1);
    for (int i = 0; i < rules.size(); ++i) {
        grid->setCellText(i + 1, 0, rules.at(i).first);
        grid->setCellText(i + 1, 1, rules.at(i).second);
    }
}

} // namespace

class TestRuleEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both variables point into the temporary folder, the program folder with a trailing slash, so
    // the editors here read and write rule bases and options only there.
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + QStringLiteral("/")).toUtf8());
        m_registry = m_program.filePath(QStringLiteral("registry.ini"));
        qputenv("BRCT_REGISTRY", m_registry.toUtf8());
        setAppMessages(&m_messages);
    }
    void cleanupTestCase() { setAppMessages(nullptr); }
    // QtTest runs init before each test slot: it recreates an empty Required folder, removes the
    // registry file and clears recorded messages and queued answers, so no slot sees another's
    // rule bases or options.
    void init()
    {
        QDir(m_program.filePath(QStringLiteral("Required"))).removeRecursively();
        QDir(m_program.path()).mkpath(QStringLiteral("Required"));
        QFile::remove(m_registry);
        m_messages.entries.clear();
        m_messages.answers.clear();
    }

    void saveTidiesTheGridAndWritesTheFile()
    {
        // With Required empty, the name list starts empty.
        Tpoledit editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("KOVA Verify for Microsoft Office - Property Analysis  (Rule Base)"));
        QCOMPARE(editor.scname->count(), 0);
        setRows(editor.grid1, {{QStringLiteral(" title "), QString()}, {QString(), QString()},
                               {QStringLiteral("  Department "), QStringLiteral("Legal")}, {QStringLiteral(" "), QStringLiteral("\t")},
                               {QString(), QStringLiteral("no name")}});
        editor.scname->setEditText(QStringLiteral("Office"));
        // button38Click tidies the grid in place, writes the file and reports success in one
        // message.
        editor.button38Click();
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Schema: Office Saved successfully")});
        // Blank rows are gone, " title " became "Title", "  Department " was trimmed and the row
        // with only a value stayed.
        const Rows expected {{QStringLiteral("Title"), QString()},
                             {QStringLiteral("Department"), QStringLiteral("Legal")},
                             {QString(), QStringLiteral("no name")}};
        QCOMPARE(rows(editor.grid1), expected);
        // "2,4" is two columns by four rows, the captions plus three rules; an empty cell writes
        // no line.
        QCOMPARE(savedRuleBase(QStringLiteral("Office")),
                 QByteArray("2,4\r\ncw 0,300\r\ncw 1,\r\n0,0,Required Properties\r\n1,0,Required Value (Optional)\r\n"
                            "0,1,Title\r\n0,2,Department\r\n1,2,Legal\r\n1,3,no name\r\n"));
        // The saved name joins the list and is selected.
        QCOMPARE(editor.scname->count(), 1);
        QCOMPARE(editor.scname->currentText(), QStringLiteral("Office"));

        // Saving a grid whose only rule row is blank keeps one empty rule row.
        setRows(editor.grid1, {{QStringLiteral(" "), QString()}});
        editor.scname->setEditText(QStringLiteral("Empty"));
        editor.button38Click();
        // The header still counts the emptied rule row, though no cell line is written for it.
        QCOMPARE(savedRuleBase(QStringLiteral("Empty")),
                 QByteArray("2,2\r\ncw 0,300\r\ncw 1,\r\n0,0,Required Properties\r\n1,0,Required Value (Optional)\r\n"));
    }

    void ruleBasesWithAnyCaseOfExtensionLoadSaveAndDelete()
    {
        // init runs per file so each pass starts clean; the name is the file name up to its first
        // dot.
        for (const char *file : {"Upper.PQS", "Mixed.Pqs", "lower.pqs"}) {
            init();
            const QString fileName = QString::fromLatin1(file);
            const QString name = fileName.section(QLatin1Char('.'), 0, 0);
            const QString path = m_program.filePath(QStringLiteral("Required/") + fileName);
            GridModel grid = RuleBase::emptyGrid();
            grid.setRowCount(2);
            grid.setCell(0, 1, QStringLiteral("Company"));
            // Written directly so the editor finds it when it starts.
            GridTextFile::saveToFile(grid, path);

            Tpoledit editor;
            QCOMPARE(editor.scname->count(), 1);
            QCOMPARE(editor.scname->itemText(0), name);
            editor.scname->setCurrentIndex(0);
            // scnameClick loads the selected rule base; no message means the file with this
            // extension case was found.
            editor.scnameClick();
            QVERIFY2(m_messages.entries.isEmpty(), qPrintable(m_messages.texts().join(QLatin1Char('|'))));
            QCOMPARE(editor.grid1->cellText(1, 0), QStringLiteral("Company"));

            // The verify window loads it as its current rule base too.
            SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("schema"), name);
            {
                // Built in its own block so the window is gone before the editor goes on.
                TKVForm1 verify;
                QVERIFY2(m_messages.entries.isEmpty(), qPrintable(m_messages.texts().join(QLatin1Char('|'))));
                QCOMPARE(verify.Grid1.cell(0, 1), QStringLiteral("Company"));
            }

            // Saved over its own file, not beside it.
            editor.grid1->setCellText(1, 1, QStringLiteral("BRCT"));
            editor.button38Click();
            QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Schema: ") + name + QStringLiteral(" Saved successfully")});
            // Only the original file is in the folder: the save reused its extension spelling
            // instead of adding a second file.
            QCOMPARE(QDir(m_program.filePath(QStringLiteral("Required"))).entryList(QDir::Files), QStringList {fileName});
            GridModel reread;
            GridTextFile::loadFromFile(reread, path);
            QCOMPARE(reread.cell(1, 1), QStringLiteral("BRCT"));

            m_messages.entries.clear();
            // The recorder answers the next question Yes, so the delete goes through; its one
            // message names the file in native separators.
            m_messages.answers = {Messages::Yes};
            editor.SpeedButton6Click();
            QCOMPARE(m_messages.entries.size(), 1);
            QVERIFY(m_messages.entries.first().text.contains(QDir::toNativeSeparators(path)));
            QVERIFY(!QFile::exists(path));
        }
    }

    void saveRefusesEmptyAndOutsideNames()
    {
        // An empty name has its own message; a name with a separator fails as a file that cannot
        // be created, and nothing lands in or beside Required.
        const struct {
            const char *name;
            QString message;
        } cases[] = {
            {"", QStringLiteral("You must specify a name to save the schema")},
            {"../escape", QStringLiteral("Cannot create ") + RuleBase::filePath(QStringLiteral("../escape"))},
            {"sub/name", QStringLiteral("Cannot create ") + RuleBase::filePath(QStringLiteral("sub/name"))},
        };
        for (const auto &c : cases) {
            m_messages.entries.clear();
            // A new editor per case after clearing, so only that case's message is compared.
            Tpoledit editor;
            setRows(editor.grid1, {{QStringLiteral("Title"), QString()}});
            editor.scname->setEditText(QString::fromUtf8(c.name));
            editor.button38Click();
            QCOMPARE(m_messages.texts(), QStringList {c.message});
        }
        QVERIFY(!QFile::exists(m_program.filePath(QStringLiteral("escape.pqs"))));
        QCOMPARE(QDir(m_program.filePath(QStringLiteral("Required"))).entryList(QDir::Files), QStringList());
    }

    void deleteAsksNamingTheFileAndKeepsTheGrid()
    {
        GridModel grid = RuleBase::emptyGrid();
        grid.setRowCount(2);
        grid.setCell(0, 1, QStringLiteral("Client"));
        GridTextFile::saveToFile(grid, RuleBase::filePath(QStringLiteral("Office")));
        // Stored as the schema, so the editor loads Office when it starts.
        SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Office"));
        Tpoledit editor;
        QCOMPARE(rows(editor.grid1), (Rows {{QStringLiteral("Client"), QString()}}));

        const QString path = RuleBase::filePath(QStringLiteral("Office"));
        // The question names the rule base and its full path and is asked with Yes and No buttons.
        const QString question = QStringLiteral("Do you really want to delete the schema: Office (") + path
            + QStringLiteral(") \r\rThis Cannot be undone!   Continue?");
        // No keeps the file and the selected name.
        m_messages.answers = {Messages::No};
        editor.SpeedButton6Click();
        QCOMPARE(m_messages.texts(), QStringList {question});
        QCOMPARE(m_messages.entries.at(0).buttons, Messages::Yes | Messages::No);
        QVERIFY(QFile::exists(path));
        QCOMPARE(editor.scname->currentText(), QStringLiteral("Office"));

        // Yes deletes the file and empties the name list, but the grid keeps its rows.
        m_messages.answers = {Messages::Yes};
        editor.SpeedButton6Click();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(editor.scname->currentText(), QString());
        QCOMPARE(editor.scname->count(), 0);
        QCOMPARE(rows(editor.grid1), (Rows {{QStringLiteral("Client"), QString()}}));

        // No file: nothing is asked.
        m_messages.entries.clear();
        editor.scname->setEditText(QStringLiteral("Never saved"));
        editor.SpeedButton6Click();
        QVERIFY(m_messages.entries.isEmpty());

        // Closing records no rule base that is not on disk: the deleted one is forgotten.
        editor.close();
        QVERIFY(!SettingsStore(m_registry).valueExists(RuleBase::keyPath, QStringLiteral("schema")));
    }

    void optionsComeFromAndGoToTheRegistry()
    {
        {
            // All three options "1" and a schema with no file behind it.
            SettingsStore store(m_registry);
            store.writeString(RuleBase::keyPath, QStringLiteral("multiline"), QStringLiteral("1"));
            store.writeString(RuleBase::keyPath, QStringLiteral("pname"), QStringLiteral("1"));
            store.writeString(RuleBase::keyPath, QStringLiteral("autosize"), QStringLiteral("1"));
            store.writeString(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Missing"));
        }
        Tpoledit editor;
        // The missing schema is reported once, at start-up, with the path RuleBase::filePath
        // gives.
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Cannot open file ") + RuleBase::filePath(QStringLiteral("Missing"))});
        // autosize "1" checks CheckBox2 and turns off stretching of the last column; multiline "1"
        // checks CheckBox3.
        QVERIFY(editor.CheckBox2->isChecked());
        QVERIFY(!editor.grid1->horizontalHeader()->stretchLastSection());
        QVERIFY(editor.CheckBox3->isChecked());
        // The test pins the heights seen: 28 with multi-line on, 18 after turning it off, 30 after
        // turning it on again, so the first height is not simply restored.
        QCOMPARE(editor.grid1->rowHeight(1), 28);
        editor.CheckBox3->click();
        QCOMPARE(editor.grid1->rowHeight(1), 18);
        editor.CheckBox3->click();
        QCOMPARE(editor.grid1->rowHeight(1), 30);
        // pname "1" gives protectNameFlag "1" and locks cell (0, 1); clicking CheckBox4 unlocks
        // it.
        QCOMPARE(editor.protectNameFlag(), QStringLiteral("1"));
        QVERIFY(!editor.grid1->canEditCell(0, 1));
        QVERIFY(editor.grid1->canEditCell(1, 1));
        QVERIFY(!editor.grid1->canEditCell(1, 0)); // the captions
        editor.CheckBox4->click();
        QVERIFY(editor.grid1->canEditCell(0, 1));
        editor.CheckBox2->click();
        QVERIFY(editor.grid1->horizontalHeader()->stretchLastSection());

        // On close the boxes are written back: CheckBox2 and CheckBox4 were clicked, so autosize
        // and pname become "0" while multiline stays "1", and the schema goes because "Missing"
        // has no file.
        editor.close();
        SettingsStore store(m_registry);
        QCOMPARE(store.readString(RuleBase::keyPath, QStringLiteral("autosize")), std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(store.readString(RuleBase::keyPath, QStringLiteral("multiline")), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(store.readString(RuleBase::keyPath, QStringLiteral("pname")), std::optional<QString>(QStringLiteral("0")));
        QVERIFY(!store.valueExists(RuleBase::keyPath, QStringLiteral("schema")));
    }

    void singleLineCellsSaveWhatTheyShow()
    {
        // A two-line value saved directly; with no multiline option in the registry CheckBox3
        // stays unchecked, and saved keeps these bytes for the later comparison.
        GridModel grid = RuleBase::emptyGrid();
        grid.setRowCount(2);
        grid.setCell(0, 1, QStringLiteral("Comments"));
        grid.setCell(1, 1, QStringLiteral("first\r\nsecond"));
        GridTextFile::saveToFile(grid, RuleBase::filePath(QStringLiteral("Lines")));
        const QByteArray saved = savedRuleBase(QStringLiteral("Lines"));
        SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Lines"));

        // The one-line editor's text, and the cell's whole value after the edit.
        const struct {
            const char *typed;
            const char *cell;
        } cases[] = {
            {"first", "first\r\nsecond"}, // nothing changed: the hidden lines stay
            {"changed", "changed"},
            {"", ""},
        };
        // Each case starts a new editor, which loads "Lines" because it is stored as the schema.
        for (const auto &c : cases) {
            Tpoledit editor;
            editor.show();
            QVERIFY(!editor.CheckBox3->isChecked());
            const QModelIndex value = editor.grid1->model()->index(1, 1);
            QCOMPARE(RuleGrid::shownText(editor.grid1->cellText(1, 1), false), QStringLiteral("first"));
            editor.grid1->setCurrentIndex(value);
            editor.grid1->edit(value);
            auto *line = editor.grid1->viewport()->findChild<QLineEdit *>();
            QVERIFY(line);
            QCOMPARE(line->text(), QStringLiteral("first"));
            line->setText(QString::fromLatin1(c.typed));
            // Ending the edit with the shown text unchanged keeps the hidden second line; any
            // other text replaces the whole value.
            editor.grid1->endCellEdit();
            QCOMPARE(editor.grid1->cellText(1, 1), QString::fromLatin1(c.cell));
            if (*c.typed == 0) {
                // Saved as emptied: the rule no longer asks for the hidden line.
                editor.scname->setEditText(QStringLiteral("Lines"));
                editor.button38Click();
                GridModel reread;
                GridTextFile::loadFromFile(reread, RuleBase::filePath(QStringLiteral("Lines")));
                // The original file is written back so a later case starts from both lines again.
                QCOMPARE(reread.cell(1, 1), QString());
                GridTextFile::saveToFile(grid, RuleBase::filePath(QStringLiteral("Lines")));
            } else if (QByteArray(c.typed) == "first") {
                // A save with nothing changed writes the cell whole.
                editor.scname->setEditText(QStringLiteral("Lines"));
                editor.button38Click();
                // Unchanged, the save gives the bytes written directly, CR LF kept as TAB BS.
                QCOMPARE(savedRuleBase(QStringLiteral("Lines")), saved);
            }
        }
    }

    void gridKeysAndRowButtons()
    {
        Tpoledit editor;
        editor.show();
        RuleGrid *grid = editor.grid1;
        // Rows 1 and 2 hold the rules, so row 2, column 1 is the last cell.
        setRows(grid, {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}});
        grid->setFocus();

        grid->setCurrentCell(2, 1);
        QTest::keyClick(grid, Qt::Key_Return); // after the last cell: a new row
        QCOMPARE(grid->rowCount(), 4);
        // The new row is current, at its name column.
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->currentColumn(), 0);

        // Insert at row 2 puts an empty row above B; the row added by Return stays at the end.
        grid->setCurrentCell(2, 0);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(rows(grid), (Rows {{"A", "1"}, {"", ""}, {"B", "2"}, {"", ""}}));
        grid->setCurrentCell(1, 0);
        // Delete removes row 1, the A rule, and the rows below move up.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(rows(grid), (Rows {{"", ""}, {"B", "2"}, {"", ""}}));

        editor.RzToolbarButton3Click(); // Clear All
        // Only B has a name, so only its value was cleared.
        QCOMPARE(rows(grid), (Rows {{"", ""}, {"B", ""}, {"", ""}}));

        setRows(grid, {{QStringLiteral("Only"), QStringLiteral("x")}});
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Delete); // the last rule row is emptied
        QCOMPARE(rows(grid), (Rows {{"", ""}}));
        editor.minusbClick(); // the button removes it
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->cellText(0, 0), QStringLiteral("Required Properties"));
        // RzToolbarButton23Click adds a row, giving the captions plus one rule row.
        editor.RzToolbarButton23Click();
        QCOMPARE(grid->rowCount(), 2);

        // Cells travel whole through the clipboard; protected names are not pasted over.
        setRows(grid, {{QStringLiteral("Comments"), QStringLiteral("one\r\ntwo")}, {QStringLiteral("Title"), QString()}});
        grid->setCurrentCell(1, 0);
        // Name and value of row 1 are both selected, so Ctrl+C copies two cells, the value with
        // its CR LF.
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        grid->clearSelection();
        // The click turns name protection on, so the paste at row 2 changes only the value and
        // "Title" stays.
        editor.CheckBox4->click();
        grid->setCurrentCell(2, 0);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rows(grid), (Rows {{"Comments", "one\r\ntwo"}, {"Title", "one\r\ntwo"}}));
    }

private:
    // One folder for the whole run, holding Required and registry.ini for every slot.
    QTemporaryDir m_program;
    QString m_registry;
    RecordingMessages m_messages;
};

// QTEST_MAIN creates the application and runs the slots, with init before each one.
QTEST_MAIN(TestRuleEditor)
#include "test_rule_editor.moc"
