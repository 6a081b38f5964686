// The explorer window over a temporary registry and folder, its selection rules,
// file drops, and the progress window driven through its adapter.
#include "explorer/common/aboutbox.h"
#include "explorer/common/folderchanges.h"
#include "explorer/builder/tkbform.h"
#include "platform/propertystore/propertystore.h"
#include "tests/testfiles.h"
#include "explorer/window/explorerselection.h"
#include "explorer/window/filedrop.h"
#include "explorer/common/loadform.h"
#include "explorer/common/partsprogressbar.h"
#include "explorer/window/shelllist.h"
#include "explorer/window/startup.h"
#include "explorer/window/texpform.h"
#include "explorer/common/upbf.h"
#include "explorer/common/upbfprogress.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QDialog>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

using Values = QMap<QString, QString>;
// Registers the types so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(ListSelection)
Q_DECLARE_METATYPE(BuilderOpening::Kind)

namespace {

// Settings key the explorer reads; init removes the whole ini file rather than this key, so every
// value starts absent.
const QString key = QStringLiteral("\\Software\\BRCT\\Tessaly");

// Reads every value under key from the ini file at path, with names lower-cased so a comparison
// ignores the case they were stored in.
Values storedValues(const QString &path)
{
    SettingsStore store(path);
    Values values;
    for (const QString &name : store.valueNames(key)) {
        // An integer shows as "#" and its number, so a test sees its type kept.
        const QString prefix = store.valueType(key, name) == SettingsStore::Type::Integer ? "#" : "";
        // A value that has no text reads as <absent>.
        values.insert(name.toLower(), prefix + store.readText(key, name).value_or(QStringLiteral("<absent>")));
    }
    return values;
}

} // namespace

// Each test starts with the settings file removed and no recorded messages or queued answers;
// cleanup destroys the long-lived windows that some tests create.
class TestExplorer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsFromStoredValues_data();
    void startsFromStoredValues();
    void viewChoicesPersistOnlyWhenPresent_data();
    void viewChoicesPersistOnlyWhenPresent();
    void integerValuesAreReadAndKept_data();
    void integerValuesAreReadAndKept();
    void listAndMenuEnabling();
    void locationBackAndDefault();
    void homePageIsAWebAddress();
    void builderOpeningCases_data();
    void builderOpeningCases();
    void droppedFilesAskBeforeReplacing();
    void progressAdapterDrivesUpbf();
    void listTakesInFolderChangesAfterAPass();
    void treeTakesInFolderChangesAfterAPass();
    void propertiesCommandOpensTheBuilder();

private:
    QString m_registry; // the BRCT_REGISTRY file, removed before each test
    QTemporaryDir m_registryDir;
    RecordingMessages m_messages;
};

void TestExplorer::initTestCase()
{
    QVERIFY(m_registryDir.isValid());
    m_registry = m_registryDir.filePath("registry.ini");
    // Set before any window or store is made, so every SettingsStore and form below uses this
    // file.
    qputenv("BRCT_REGISTRY", m_registry.toLocal8Bit());
    // Messages from the code under test go to m_messages, where tests read them and queue answers.
    setAppMessages(&m_messages);
}

void TestExplorer::init()
{
    QFile::remove(m_registry);
    m_messages.entries.clear();
    m_messages.answers.clear();
}

void TestExplorer::cleanup()
{
    // Destroys what createLongLivedWindows made, so a test that stops early does not leave them to
    // the next one.
    destroyLongLivedWindows();
}

// Each row stores some values, then gives which toolbars, location bar and view action the form
// must show.
void TestExplorer::startsFromStoredValues_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("location");
    QTest::addColumn<int>("tickedView"); // the style the list shows, large icons at first
    QTest::addColumn<bool>("report");

    QTest::newRow("no values") << Values{} << false << false << 0 << false;
    QTest::newRow("loc=1") << Values{{"loc", "1"}} << false << true << 0 << false;
    QTest::newRow("loc=0") << Values{{"loc", "0"}} << false << false << 0 << false;
    // ltext counts only as 1; any other text reads as off, the same as an absent value.
    QTest::newRow("ltext=1") << Values{{"ltext", "1"}} << true << false << 0 << false;
    QTest::newRow("ltext other") << Values{{"ltext", "yes"}} << false << false << 0 << false;
    // vs counts from 1: vs=4 ticks the fourth action, index 3, the report style, and vs=2 ticks
    // index 1; an unknown 9 falls back to index 0.
    QTest::newRow("vs=4") << Values{{"vs", "4"}} << false << false << 3 << true;
    QTest::newRow("vs=2") << Values{{"vs", "2"}} << false << false << 1 << false;
    QTest::newRow("vs other") << Values{{"vs", "9"}} << false << false << 0 << false;
    // Names stored in another case are still found.
    QTest::newRow("names in other case") << Values{{"LOC", "1"}, {"LText", "1"}} << true << true << 0 << false;
}

void TestExplorer::startsFromStoredValues()
{
    QFETCH(Values, values);
    QFETCH(bool, large);
    QFETCH(bool, location);
    QFETCH(int, tickedView);
    QFETCH(bool, report);

    {
        // The store goes out of scope at the end of this block, before the form is built.
        SettingsStore store(m_registry);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.writeString(key, it.key(), it.value());
    }
    // Lower-case names, to match what storedValues gives back.
    Values expected;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        expected.insert(it.key().toLower(), it.value());

    {
        TexpForm form;
        QCOMPARE(form.windowTitle(), QString("KOVA Builder Office - Explorer"));
        // Large text and the small toolbar exclude each other: exactly one of RzToolbar1 and
        // RzToolbar3 shows.
        QCOMPARE(form.RzToolbar1->isHidden(), !large);
        QCOMPARE(form.RzToolbar3->isHidden(), large);
        QCOMPARE(form.TextBottom1->isChecked(), large);
        QCOMPARE(form.TextRight1->isChecked(), !large);
        QCOMPARE(form.RzToolbar2->isHidden(), !location);
        QCOMPARE(form.Location1->isChecked(), location);
        const QAction *views[] = {form.vs1, form.vs2, form.vs3, form.vs4};
        // Exactly one of the four view actions is ticked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(views[i]->isChecked(), i == tickedView);
        QCOMPARE(form.list->viewStyle() == ShellList::ViewStyle::Report, report);
        form.close();
    }

    // Closing writes meshowfsdir and nothing else.
    expected.insert("meshowfsdir", "1");
    QCOMPARE(storedValues(m_registry), expected);
    // Reading the values raised no message.
    QVERIFY(m_messages.entries.isEmpty());
}

void TestExplorer::viewChoicesPersistOnlyWhenPresent_data()
{
    QTest::addColumn<Values>("before");
    QTest::addColumn<Values>("after");

    QTest::newRow("absent values stay absent") << Values{} << Values{{"meshowfsdir", "1"}};
    // The three choices below turn each of these values to its other setting, and only values
    // already stored take them.
    QTest::newRow("present values take the choice")
        << Values{{"vs", "1"}, {"loc", "0"}, {"ltext", "0"}}
        << Values{{"vs", "4"}, {"loc", "1"}, {"ltext", "1"}, {"meshowfsdir", "1"}};
    // The form's bpath is changed, yet the stored bpath keeps /nowhere, and values the form does
    // not choose are left as they were, meshowfsdir 0 included.
    QTest::newRow("bpath is never written, other values kept")
        << Values{{"bpath", "/nowhere"}, {"epath", "/out"}, {"keeppath", "1"}, {"meshowfsdir", "0"}}
        << Values{{"bpath", "/nowhere"}, {"epath", "/out"}, {"keeppath", "1"}, {"meshowfsdir", "0"}};
    QTest::newRow("meshowfsdir other than 1 is off")
        << Values{{"meshowfsdir", "yes"}} << Values{{"meshowfsdir", "0"}};
}

void TestExplorer::viewChoicesPersistOnlyWhenPresent()
{
    QFETCH(Values, before);
    QFETCH(Values, after);
    {
        SettingsStore store(m_registry);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            store.writeString(key, it.key(), it.value());
    }
    {
        TexpForm form;
        // Report style, location bar on and text at the bottom: each action flips one choice from
        // its default.
        form.vs4->trigger();
        form.Location1->trigger();
        form.TextBottom1->trigger();
        // Changed on the form only; the stored value shows whether it is written.
        form.Settings.bpath = "/elsewhere";
        // The choices apply to the window at once, stored or not.
        QVERIFY(form.vs4->isChecked());
        QVERIFY(!form.vs1->isChecked());
        QCOMPARE(form.list->viewStyle(), ShellList::ViewStyle::Report);
        QVERIFY(form.Location1->isChecked());
        QVERIFY(!form.RzToolbar2->isHidden());
        QVERIFY(!form.RzToolbar1->isHidden());
        QVERIFY(form.RzToolbar3->isHidden());
        // Leaves through Exit; the stored values are checked after the form is gone.
        form.Exit1->trigger();
    }
    QCOMPARE(storedValues(m_registry), after);
}

void TestExplorer::integerValuesAreReadAndKept_data()
{
    QTest::addColumn<Values>("strings");
    QTest::addColumn<QMap<QString, int>>("integers");
    QTest::addColumn<bool>("chooseReport");
    QTest::addColumn<Values>("after");

    // epath and keeppath are stored as integers before the strings; the strings are still read,
    // and the two integers keep their type, shown as #7 and #1.
    QTest::newRow("an integer first leaves the others read and kept")
        << Values{{"vs", "4"}, {"loc", "1"}, {"ltext", "1"}, {"bpath", "/b"}}
        << QMap<QString, int>{{"epath", 7}, {"keeppath", 1}} << false
        << Values{{"vs", "4"}, {"loc", "1"}, {"ltext", "1"}, {"bpath", "/b"}, {"epath", "#7"}, {"keeppath", "#1"},
                  {"meshowfsdir", "1"}};
    // vs stored as integer 1 does not tick vs4; choosing report writes vs as text 4, while ltext,
    // not changed, stays integer 0.
    QTest::newRow("an integer choice that changes is written as text")
        << Values{{"loc", "1"}} << QMap<QString, int>{{"vs", 1}, {"ltext", 0}} << true
        << Values{{"loc", "1"}, {"vs", "4"}, {"ltext", "#0"}, {"meshowfsdir", "1"}};
    QTest::newRow("an unchanged integer meshowfsdir keeps its type")
        << Values{} << QMap<QString, int>{{"meshowfsdir", 0}} << false << Values{{"meshowfsdir", "#0"}};
    // 7 reads as off, and the off value is written as text 0, not as an integer.
    QTest::newRow("an integer meshowfsdir other than 1 is off")
        << Values{} << QMap<QString, int>{{"meshowfsdir", 7}} << false << Values{{"meshowfsdir", "0"}};
}

void TestExplorer::integerValuesAreReadAndKept()
{
    QFETCH(Values, strings);
    using Integers = QMap<QString, int>;
    QFETCH(Integers, integers);
    QFETCH(bool, chooseReport);
    QFETCH(Values, after);
    {
        SettingsStore store(m_registry);
        // Integers are written first, then strings, so one key holds both types.
        for (auto it = integers.cbegin(); it != integers.cend(); ++it)
            store.writeInteger(key, it.key(), it.value());
        for (auto it = strings.cbegin(); it != strings.cend(); ++it)
            store.writeString(key, it.key(), it.value());
    }
    {
        TexpForm form;
        // The expected ticks come from the string values alone.
        QCOMPARE(form.vs4->isChecked(), strings.value("vs") == "4");
        QCOMPARE(form.Location1->isChecked(), strings.value("loc") == "1");
        // Only the second row changes a choice.
        if (chooseReport)
            form.vs4->trigger();
        form.Exit1->trigger();
    }
    QCOMPARE(storedValues(m_registry), after);
    QVERIFY(m_messages.entries.isEmpty());
}

void TestExplorer::listAndMenuEnabling()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString doc = dir.filePath("report.doc");
    // The source folder comes from the environment; without the sample document, a one-byte
    // report.doc is written instead.
    const QString fixture = qEnvironmentVariable("BRCT_SOURCE_DIR") + "/tests/fixtures/sample.doc";
    if (QFile::exists(fixture))
        QVERIFY(QFile::copy(fixture, doc));
    else
        QVERIFY(putBytes(doc, "x"));
    QVERIFY(putBytes(dir.filePath("Budget.XLS"), "x"));
    // A name starting with a dot is still listed, as the order below shows.
    QVERIFY(putBytes(dir.filePath(".hidden.ppt"), "x"));
    // notes.txt is the one entry left out, so four of the five show.
    QVERIFY(putBytes(dir.filePath("notes.txt"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString sub = dir.filePath("sub");

    TexpForm form;
    QVERIFY(form.showFolder(dir.path()));
    QFileSystemModel *model = form.list->model();
    const QModelIndex root = form.list->iconView()->rootIndex();
    // QTRY retries until the model has loaded the folder in the background.
    QTRY_COMPARE(model->rowCount(root), 4);
    // Folders first, then names without regard to case; hidden files shown, other types not.
    const auto names = [model, root] {
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row)
            names << model->fileName(model->index(row, 0, root));
        return names;
    };
    QTRY_COMPARE(names(), QStringList({"sub", ".hidden.ppt", "Budget.XLS", "report.doc"}));

    // One selection per case, with whether the Open and Edit actions must be enabled.
    struct Case {
        const char *name;
        QStringList selected;
        bool open;
        bool edit;
    };
    const QList<Case> cases = {
        {"nothing", {}, false, false},
        {"document", {doc}, true, true},
        {"folder", {sub}, true, false},
        {"folder first, then document", {doc, sub}, true, false},
    };
    for (const Case &c : cases) {
        // Cleared first so no case inherits the last one's selection.
        form.list->iconView()->selectionModel()->clear();
        for (const QString &path : c.selected)
            QVERIFY2(form.list->selectPath(path, true), c.name);
        // The File menu and popup handlers run before the checks, as they would when each menu
        // opens.
        form.FIle1Click();
        form.PopupMenu1Popup();
        // A folder enables Open but not Edit, and a folder first in list order disables Edit even
        // with a document selected.
        for (QAction *open : {form.Open1, form.Open2})
            QVERIFY2(open->isEnabled() == c.open, c.name);
        for (QAction *edit : {form.Edit1, form.Edit2})
            QVERIFY2(edit->isEnabled() == c.edit, c.name);
        // "Verify ..." needs a document first, as "Edit ..." does.
        for (QAction *verify : {form.Verify1, form.Verify2})
            QVERIFY2(verify->isEnabled() == c.edit, c.name);
    }

    // List order puts the folder first, whatever order the items were selected in.
    const ListSelection selection = form.list->selection();
    // After the last case the selection is the folder and the document.
    QCOMPARE(selection.size(), 2);
    QCOMPARE(selection.at(0).path, sub);
    QVERIFY(selection.at(0).isFolder);
    QCOMPARE(selection.at(1).path, doc);

    // The selection survives a change of view style.
    form.vs4Click();
    // Switching to the report view keeps both items selected.
    QCOMPARE(form.list->selection().size(), 2);

    // The list follows the disk.
    QVERIFY(putBytes(dir.filePath("late.ppt"), "x"));
    // QTRY waits for the watcher to add late.ppt.
    QTRY_COMPARE(model->rowCount(root), 5);
}

void TestExplorer::locationBackAndDefault()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // canonicalPath resolves links, so the combo's stored paths match these strings exactly.
    const QString top = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(top).mkpath("a/b"));

    TexpForm form;
    QVERIFY(form.showFolder(top + "/a/b"));
    // The combo keeps each entry's full path in UserRole: the current entry is the folder shown,
    // and entry 0 is the root.
    QCOMPARE(form.shellc->itemData(form.shellc->currentIndex(), Qt::UserRole).toString(), top + "/a/b");
    QCOMPARE(form.shellc->itemData(0, Qt::UserRole).toString(), QString("/"));
    // Back goes up one folder, and the combo follows.
    form.BtnExecuteClick();
    QCOMPARE(form.list->folder(), top + "/a");
    QCOMPARE(form.shellc->itemData(form.shellc->currentIndex(), Qt::UserRole).toString(), top + "/a");

    // Back at the top entry does nothing.
    QVERIFY(form.showFolder("/"));
    form.BtnExecuteClick();
    QCOMPARE(form.list->folder(), QString("/"));

    struct Case {
        QString bpath;
        QString shown;
    };
    // DEFAULT shows bpath only when it is an existing absolute folder: an empty value, a
    // drive-letter path, a missing folder and a relative name each give the home folder.
    const QList<Case> cases = {
        {top + "/a", top + "/a"},
        {"", QDir::homePath()},
        {"C:\\Documents", QDir::homePath()},
        {top + "/missing", QDir::homePath()},
        {"a", QDir::homePath()},
    };
    for (const Case &c : cases) {
        // Each case starts from the root, so a folder left from the last case cannot pass for the
        // result.
        form.showFolder("/");
        form.Settings.bpath = c.bpath;
        form.DEFAULTClick();
        // cleanPath makes the expected path compare with the list's folder.
        QCOMPARE(form.list->folder(), QDir::cleanPath(c.shown));
    }
}

void TestExplorer::homePageIsAWebAddress()
{
    struct Case {
        const char *stored; // nullptr: absent
        QString expected;
    };
    // Only http and https addresses are taken, trimmed of blanks; another scheme, a plain path,
    // empty text and an integer value each give the default.
    const QList<Case> cases = {
        {nullptr, TexpForm::defaultHomePage},
        {"https://brindlecote.example/home", "https://brindlecote.example/home"},
        {" http://brindlecote.example/ ", "http://brindlecote.example/"},
        {"file:///etc/passwd", TexpForm::defaultHomePage},
        {"/usr/bin/xterm", TexpForm::defaultHomePage},
        {"", TexpForm::defaultHomePage},
    };
    for (const Case &c : cases) {
        // Each case starts with no stored home page.
        QFile::remove(m_registry);
        if (c.stored)
            SettingsStore(m_registry).writeString(key, TexpForm::homePageValue, QString::fromUtf8(c.stored));
        QCOMPARE(TexpForm::homePage(), c.expected);
    }
    QFile::remove(m_registry);
    SettingsStore(m_registry).writeInteger(key, TexpForm::homePageValue, 1);
    QCOMPARE(TexpForm::homePage(), TexpForm::defaultHomePage);
}

void TestExplorer::builderOpeningCases_data()
{
    QTest::addColumn<ListSelection>("selection");
    QTest::addColumn<BuilderOpening::Kind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<QStringList>("verify");

    using K = BuilderOpening::Kind;
    // Paths with isFolder; the root item has no file name.
    const SelectedItem doc{"/d/a.doc", false}, doc2{"/d/b.xls", false}, doc3{"/d/c.ppt", false};
    const SelectedItem folder{"/d/sub", true}, root{"/", false};

    // One document is read on its own, and verifyFiles returns it.
    QTest::newRow("one document is read") << ListSelection{doc} << K::ReadOne << doc.path << QStringList{} << QStringList{doc.path};
    QTest::newRow("one folder") << ListSelection{folder} << K::Empty << QString() << QStringList{} << QStringList{};
    QTest::newRow("nothing") << ListSelection{} << K::Empty << QString() << QStringList{} << QStringList{};
    QTest::newRow("item without a file name") << ListSelection{root} << K::Empty << QString() << QStringList{} << QStringList{};
    // A document first makes a batch that takes the folder too, while a folder first gives Empty
    // with nothing to verify.
    QTest::newRow("document then folder")
        << ListSelection{doc, folder} << K::Batch << QString() << QStringList{doc.path, folder.path}
        << QStringList{doc.path, folder.path};
    QTest::newRow("folder then document") << ListSelection{folder, doc} << K::Empty << QString() << QStringList{} << QStringList{};
    QTest::newRow("three documents in list order")
        << ListSelection{doc, doc2, doc3} << K::Batch << QString() << QStringList{doc.path, doc2.path, doc3.path}
        << QStringList{doc.path, doc2.path, doc3.path};
    // An item without a file name drops out of the batch and out of the files to verify.
    QTest::newRow("nameless item left out of a batch")
        << ListSelection{doc, root} << K::Batch << QString() << QStringList{doc.path} << QStringList{doc.path};
}

void TestExplorer::builderOpeningCases()
{
    QFETCH(ListSelection, selection);
    QFETCH(BuilderOpening::Kind, kind);
    QFETCH(QString, file);
    QFETCH(QStringList, batch);
    QFETCH(QStringList, verify);

    const BuilderOpening opening = builderOpening(selection);
    QCOMPARE(opening.kind, kind);
    QCOMPARE(opening.file, file);
    QCOMPARE(opening.batch, batch);
    // verifyFiles takes the same selection and is checked against the same rows.
    QCOMPARE(verifyFiles(selection), verify);
}

void TestExplorer::droppedFilesAskBeforeReplacing()
{
    QTemporaryDir source, target;
    QVERIFY(source.isValid() && target.isValid());
    QVERIFY(putBytes(source.filePath("new.doc"), "new"));
    QVERIFY(putBytes(source.filePath("same.doc"), "dropped"));
    QVERIFY(putBytes(target.filePath("same.doc"), "kept"));
    QVERIFY(QDir(source.path()).mkdir("folder"));
    // Three dropped paths: one new file, one whose name is already in the target, and a folder.
    const QStringList dropped = {source.filePath("new.doc"), source.filePath("same.doc"), source.filePath("folder")};

    // Declined: the existing file is left alone, the new one copied, the folder not.
    m_messages.answers = {Messages::No};
    // The single No answers the one replace question, asked for same.doc.
    DropResult result = copyDroppedFiles(dropped, target.path(), m_messages);
    QCOMPARE(result.copied, QStringList{target.filePath("new.doc")});
    QCOMPARE(fileBytes(target.filePath("new.doc")), QByteArray("new"));
    QCOMPARE(fileBytes(target.filePath("same.doc")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(target.filePath("folder")));
    QCOMPARE(m_messages.entries.size(), 2); // the question and the note about the folder
    QCOMPARE(m_messages.entries.at(0).kind, Messages::Kind::Confirmation);

    // Agreed: replaced.
    m_messages.entries.clear();
    m_messages.answers = {Messages::Yes};
    // Only the one file is dropped, so the one Yes answers its question.
    result = copyDroppedFiles({source.filePath("same.doc")}, target.path(), m_messages);
    QCOMPARE(fileBytes(target.filePath("same.doc")), QByteArray("dropped"));

    // A read-only file is kept even when the user agrees to replace it (also as root).
    m_messages.entries.clear();
    m_messages.answers = {Messages::Yes};
    QVERIFY(putBytes(source.filePath("same.doc"), "second drop"));
    // Owner and group may only read; the copy reports the source as failed, with an error message,
    // and the bytes stay.
    QVERIFY(QFile::setPermissions(target.filePath("same.doc"), QFile::ReadOwner | QFile::ReadGroup));
    result = copyDroppedFiles({source.filePath("same.doc")}, target.path(), m_messages);
    QCOMPARE(result.failed, QStringList{source.filePath("same.doc")});
    QCOMPARE(fileBytes(target.filePath("same.doc")), QByteArray("dropped"));
    QCOMPARE(m_messages.entries.last().kind, Messages::Kind::Error);
    // Write permission comes back before the next drop touches the file.
    QVERIFY(QFile::setPermissions(target.filePath("same.doc"), QFile::ReadOwner | QFile::WriteOwner));

    // A file dropped on its own folder is not copied onto itself.
    m_messages.entries.clear();
    result = copyDroppedFiles({target.filePath("same.doc")}, target.path(), m_messages);
    QVERIFY(result.copied.isEmpty());
    // Not even the replace question is asked.
    QVERIFY(m_messages.entries.isEmpty());
    QCOMPARE(fileBytes(target.filePath("same.doc")), QByteArray("dropped"));

    // A drop on the list copies into the folder it shows.
    TexpForm form;
    QVERIFY(form.showFolder(target.path()));
    QVERIFY(putBytes(source.filePath("drag.xls"), "drag"));
    QMimeData mime;
    // The drop carries a local file URL.
    mime.setUrls({QUrl::fromLocalFile(source.filePath("drag.xls"))});
    // Every view style drags and takes drops.
    for (QAction *style : {form.vs1, form.vs2, form.vs3, form.vs4}) {
        style->trigger();
        QAbstractItemView *view = form.list->currentView();
        QVERIFY(view->dragEnabled());
        QVERIFY(view->viewport()->acceptDrops());
    }
    form.vs1->trigger();
    QWidget *viewport = form.list->iconView()->viewport();
    // Both copy and move are offered; the view accepts and picks copy.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // Sent to the same viewport; the file lands in the folder the list shows.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(fileBytes(target.filePath("drag.xls")), QByteArray("drag"));
    QVERIFY(QFileInfo::exists(source.filePath("drag.xls"))); // copied, not moved
}

void TestExplorer::progressAdapterDrivesUpbf()
{
    // Makes the AboutBox, upbf and loadform windows that UpbfProgress drives; cleanup destroys
    // them if the test stops first.
    createLongLivedWindows();
    QVERIFY(AboutBox && upbf && loadform);
    QCOMPARE(upbf->windowTitle(), QString("Reading Documents, Please Wait ..."));
    QCOMPARE(upbf->StaticText1->text(), QString("Preparing to Read Files"));

    UpbfProgress progress; // the program's upbf
    progress.setCaption("Performing Verification of file(s), Please wait...");
    progress.setBarVisible(true);
    // Total 3 and two steps give 2 of 3 parts, which the bar shows as 66, 200 divided by 3 rounded
    // down.
    progress.setTotal(3);
    progress.showWindow();
    progress.setStatus("Opening Document: /d/a.doc");
    progress.step();
    progress.step();
    // Events run so the show and the texts reach upbf before the checks.
    progress.processEvents();
    QVERIFY(upbf->isVisible());
    QVERIFY(upbf->Panel1->isVisible());
    QVERIFY(upbf->upb->isVisible());
    QCOMPARE(upbf->windowTitle(), QString("Performing Verification of file(s), Please wait..."));
    QCOMPARE(upbf->StaticText1->text(), QString("Opening Document: /d/a.doc"));
    QCOMPARE(upbf->upb->TotalParts(), 3);
    QCOMPARE(upbf->upb->PartsComplete(), 2);
    QCOMPARE(upbf->upb->value(), 66);

    // A pass that stops early leaves its count; the next one starts at 0 under the old caption.
    progress.setCaption("Verification Complete");
    progress.setBarVisible(false);
    progress.hideWindow();
    QVERIFY(!upbf->isVisible());
    // Hiding leaves the count at 2; after setTotal 5 and showWindow it is 0 again.
    QCOMPARE(upbf->upb->PartsComplete(), 2);
    progress.setTotal(5);
    progress.setBarVisible(true);
    progress.showWindow();
    QCOMPARE(upbf->upb->PartsComplete(), 0);
    QCOMPARE(upbf->upb->value(), 0);
    // The caption set before the hide is still the title.
    QCOMPARE(upbf->windowTitle(), QString("Verification Complete"));
    progress.hideWindow();

    // Shown for a pass of a modal window, the progress stands above it, and the owner's
    // end does not take the long-lived window with it.
    {
        auto *owner = new QDialog;
        owner->setModal(true);
        owner->show();
        // The second argument names the owner dialog; showing makes upbf a transient of it, so it
        // stays above the modal dialog.
        UpbfProgress owned(nullptr, owner);
        owned.showWindow();
        QVERIFY(upbf->windowHandle());
        QCOMPARE(upbf->windowHandle()->transientParent(), owner->windowHandle());
        owned.hideWindow();
        // upbf survives the owner's delete: the pointer is still set and its title can still be
        // read.
        delete owner;
        QVERIFY(upbf);
        upbf->windowTitle();
    }

    // An empty pass shows an empty bar, not a busy one.
    progress.setTotal(0);
    // A total of 0 gives maximum 100 and value 0, since a QProgressBar whose range is 0 to 0 shows
    // as busy.
    QCOMPARE(upbf->upb->maximum(), 100);
    QCOMPARE(upbf->upb->value(), 0);

    destroyLongLivedWindows();
    // destroyLongLivedWindows clears all three pointers.
    QVERIFY(!upbf && !loadform && !AboutBox);
    // UpbfProgress still takes status and step calls after the windows are destroyed.
    UpbfProgress orphan;
    orphan.setStatus("no window"); // a pass without the window goes on
    orphan.step();
}

// The explorer's own Properties command: one document is read into the builder's fields,
// several become its batch; the builder runs modally and is gone afterwards.
void TestExplorer::propertiesCommandOpensTheBuilder()
{
    QTemporaryDir dir;
    const QString fixtures = qEnvironmentVariable("BRCT_SOURCE_DIR") + "/tests/fixtures/";
    const QString doc = dir.filePath("report.doc");
    const QString xls = dir.filePath("sheet.xls");
    QVERIFY(QFile::copy(fixtures + "sample.doc", doc));
    QVERIFY(QFile::copy(fixtures + "sample.xls", xls));
    // The title is read from the document directly, to compare with what the builder shows.
    const QString title = createPropertyReader()->getdocumentproperties(doc)->builtIn("Title");
    QVERIFY(!title.isEmpty());

    TexpForm form;
    QVERIFY(form.showFolder(dir.path()));
    // QTRY waits until both copies are listed.
    QTRY_COMPARE(form.list->model()->rowCount(form.list->iconView()->rootIndex()), 2);

    struct Seen {
        bool opened = false;
        QString title;
        QStringList batch;
    };
    // Selects the paths, polls every 10 ms for a modal TkbForm, records its Edit2 text and batch
    // and closes it, then runs the Properties command; a path that cannot be selected gives an
    // empty Seen.
    const auto run = [&form](const QStringList &selected) {
        form.list->iconView()->selectionModel()->clear();
        for (const QString &path : selected)
            if (!form.list->selectPath(path, true))
                return Seen{};
        // Held by the timer lambda as well, so what the lambda records reaches the value run
        // returns.
        auto seen = std::make_shared<Seen>();
        // The read lets events run before the modal run starts: wait for the modal builder.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &form, [seen, &poll] {
            // activeModalWidget is the builder only once its modal run has begun; until then the
            // poll keeps waiting.
            auto *builder = qobject_cast<TkbForm *>(QApplication::activeModalWidget());
            if (!builder)
                return;
            poll.stop();
            seen->opened = true;
            seen->title = builder->Edit2->text();
            seen->batch = builder->BatchFiles;
            // Closing the builder ends its modal run, so RzToolbarButton2Click returns and run can
            // return what was seen.
            builder->close();
        });
        poll.start(10);
        // Returns after the modal builder closes.
        form.RzToolbarButton2Click();
        return *seen;
    };

    const Seen one = run({doc});
    QVERIFY(one.opened);
    QCOMPARE(one.title, title);
    QCOMPARE(one.batch, QStringList({doc})); // the read document is the batch of one

    const Seen two = run({doc, xls});
    QVERIFY(two.opened);
    // Two documents leave the title field empty, and both paths form the batch.
    QVERIFY(two.title.isEmpty());
    QCOMPARE(two.batch, QStringList({doc, xls}));
    QVERIFY(!form.findChild<TkbForm *>()); // destroyed after its run
}

namespace {

// Replaces `path` as a save does: a new file beside it, renamed over it.
bool saveOver(const QString &path, const QByteArray &bytes)
{
    // The temporary name sits beside the target, in the same folder, so the rename is one step
    // within it.
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    // A failed open or a short write ends the save with false.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closed, and so flushed, before the rename.
    file.close();
    // On POSIX, rename replaces an existing target at once, so the watcher sees a rename onto the
    // name rather than writes into the file.
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// Names under the list's root, sorted so the order of loading does not matter.
QStringList shownNames(const ShellList &list)
{
    QStringList names;
    const QModelIndex root = list.iconView()->rootIndex();
    for (int row = 0; row < list.model()->rowCount(root); ++row)
        names << list.model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

} // namespace

// The list reads its folder again after every change it sees. While a pass holds folder
// changes, the saves of the pass reach the model not at all; when it ends, the model takes
// in what changed, once.
void TestExplorer::listTakesInFolderChangesAfterAPass()
{
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        // Two-digit numbers padded with 0, doc00 to doc19, so the sorted names come in creation
        // order.
        names << QStringLiteral("doc%1.doc").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(saveOver(dir.filePath(names.last()), "first"));
    }
    ShellList list;
    list.show();
    QVERIFY(list.setFolder(dir.path()));
    // QTRY waits until the background load shows all twenty.
    QTRY_COMPARE(shownNames(list), names);

    int changes = 0;
    const auto count = [&changes] { ++changes; };
    QFileSystemModel *model = list.model();
    // Every kind of model change bumps the one counter.
    connect(model, &QAbstractItemModel::dataChanged, this, count);
    connect(model, &QAbstractItemModel::rowsInserted, this, count);
    connect(model, &QAbstractItemModel::rowsRemoved, this, count);
    connect(model, &QAbstractItemModel::layoutChanged, this, count);

    // Not held: a save reaches the model (so the count below can see one).
    QVERIFY(saveOver(dir.filePath(names.at(0)), "second save"));
    QTRY_VERIFY(changes > 0);
    // Until the model is quiet again: what it still had to do is no part of the pass.
    QElapsedTimer quiet;
    quiet.start();
    // Waits until 300 ms pass with no new change, for at most ten seconds.
    for (int seen = -1; seen != changes && quiet.elapsed() < 10000;) {
        seen = changes;
        QTest::qWait(300);
    }

    {
        // Folder changes are held for the life of this object; the count is reset inside, so only
        // the pass is counted.
        HoldFolderChanges hold;
        changes = 0;
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(saveOver(dir.filePath(names.at(i)), QByteArray("saved during the pass ") + QByteArray::number(i)));
            // Events run after each save, so any change the watcher noticed could reach the model.
            QCoreApplication::processEvents();
        }
        QVERIFY(saveOver(dir.filePath(QStringLiteral("new.doc")), "new"));
        QTest::qWait(500);
        // Half a second on, no change has reached the model, and new.doc is not listed.
        QCOMPARE(changes, 0);
        QCOMPARE(shownNames(list), names);
    }
    QStringList withNew = names;
    withNew << QStringLiteral("new.doc");
    withNew.sort();
    // When the hold ends, the model takes in new.doc.
    QTRY_COMPARE(shownNames(list), withNew);

    // Watched again after the pass.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("new.doc"))));
    // The removal is seen without a hold, so the folder is watched again.
    QTRY_COMPARE(shownNames(list), names);
}

namespace {

QStringList treeChildren(const TexpForm &explorer, const QString &folder)
{
    QStringList names;
    // Reads the children of folder through the explorer's shell model, sorted.
    const QModelIndex parent = explorer.shellModel->index(folder);
    for (int row = 0; row < explorer.shellModel->rowCount(parent); ++row)
        names << explorer.shellModel->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

} // namespace

// A folder expanded in the tree is watched too: during a pass a folder made in it does not
// reach the tree; after the pass it does, and the folder is watched again.
void TestExplorer::treeTakesInFolderChangesAfterAPass()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a")));
    TexpForm explorer;
    explorer.show();
    QVERIFY(explorer.showFolder(dir.path()));
    // Expanding the folder makes the tree load its children.
    explorer.shell->expand(explorer.shellModel->index(dir.path()));
    QTRY_COMPARE(treeChildren(explorer, dir.path()), QStringList {QStringLiteral("a")});
    // A short wait lets the tree settle before the hold.
    QTest::qWait(300);
    {
        HoldFolderChanges hold;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b")));
        QVERIFY(saveOver(dir.filePath(QStringLiteral("saved.doc")), "saved during the pass"));
        QTest::qWait(500);
        // Neither b nor saved.doc reaches the tree during the pass.
        QCOMPARE(treeChildren(explorer, dir.path()), QStringList {QStringLiteral("a")});
    }
    // After the pass b shows and saved.doc does not, since the tree lists folders only.
    QTRY_COMPARE(treeChildren(explorer, dir.path()), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("c")));
    // c, made after the pass, shows without another hold.
    QTRY_COMPARE(treeChildren(explorer, dir.path()),
                 (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

QTEST_MAIN(TestExplorer)
#include "test_explorer.moc"
