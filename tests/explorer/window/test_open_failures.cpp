// Opening through the desktop from the windows: when the desktop's opener finds no program,
// the user is told so, however late the opener says it.
#include "tests/explorer/contentsindex/indexfixture.h"

#include "explorer/contentsindex/tmetaidxform.h"
#include "explorer/shared/progresssink.h"
#include "explorer/window/shelllist.h"
#include "explorer/window/startup.h"
#include "explorer/window/texpform.h"
#include "platform/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Turns a UTF-8 literal into a QString, so the test's strings can hold non-ASCII text.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The opener of a desktop without a program for the file, as xdg-open says it.
const QByteArray NoHandler = "#!/bin/sh\nsleep 0.2\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
// An opener that hands the file on.
const QByteArray Handled = "#!/bin/sh\nexit 0\n";

// True once no QProcess remains anywhere under the application object. Each action waits on this,
// so every opener it started has ended before the recorded messages are checked.
bool noOpenerRunning()
{
    return qApp->findChildren<QProcess *>().isEmpty();
}

} // namespace

using Action = std::function<void(const QTemporaryDir &docs, const QStringList &paths)>;
// Registering the std::function type lets QTest::addColumn and QFETCH carry an action as a data
// column.
Q_DECLARE_METATYPE(Action)

class TestOpenFailures : public QObject {
    Q_OBJECT

private slots:
    // The registry points into the temporary tools folder, and messages go to m_messages before
    // the long-lived windows are created. m_opener is only a path here; each row writes its script
    // there.
    void initTestCase()
    {
        QVERIFY(m_tools.isValid());
        qputenv("BRCT_REGISTRY", m_tools.filePath(s("registry.ini")).toUtf8());
        setAppMessages(&m_messages);
        createLongLivedWindows();
        m_opener = m_tools.filePath(s("opener"));
    }
    // Undoes initTestCase and leaves no opener variable set for whatever runs next.
    void cleanupTestCase()
    {
        qunsetenv("BRCT_DESKTOP_OPENER");
        destroyLongLivedWindows();
        setAppMessages(nullptr);
    }

    // Each row pairs an action that opens something with the messages it should produce. The
    // placeholders are filled in by the test, because the document paths exist only once the
    // fixture tree is built.
    void theOpenersFailureIsShown_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("expected"); // with "%1": the first document, "%2": the second

        // Shows the reports folder and waits for both of its entries. It selects the first count
        // paths, adding each to the selection, then presses the toolbar's open button.
        const auto openInExplorer = [](int count) {
            return Action([count](const QTemporaryDir &docs, const QStringList &paths) {
                TexpForm form;
                QVERIFY(form.showFolder(docs.filePath(s("reports"))));
                QFileSystemModel *model = form.list->model();
                QTRY_COMPARE(model->rowCount(form.list->iconView()->rootIndex()), 2);
                for (int i = 0; i < count; ++i)
                    QVERIFY(form.list->selectPath(paths.at(i), true));
                form.RzToolbarButton15Click();
                QTRY_VERIFY(noOpenerRunning());
            });
        };
        QTest::newRow("explorer, Open of a document") << openInExplorer(1) << QStringList {s("%1 has no program associated with it.")};
        QTest::newRow("explorer, Open of two documents")
            << openInExplorer(2)
            << QStringList {s("%1 has no program associated with it."), s("%2 has no program associated with it.")};
        QTest::newRow("explorer, the logo") << Action([](const QTemporaryDir &, const QStringList &) {
            TexpForm form;
            form.Image1Click();
            QTRY_VERIFY(noOpenerRunning());
        }) << QStringList {s("The home page https://www.example.com/ could not be opened.\r\n"
                             "xdg-open: no method available for opening 'https://www.example.com/'")};
        // Runs a find from the documents folder with file type 4, then builds the index. The first
        // expected message comes from the window itself, so it stays when the opener succeeds.
        QTest::newRow("index builder, the built page") << Action([](const QTemporaryDir &docs, const QStringList &) {
            TmetaIdxForm form;
            RecordingProgress progress;
            form.progressSink = &progress;
            form.FileTypeComboBox->setCurrentIndex(4);
            form.StartingLocBrowseEdit->setText(docs.path() + s("/"));
            form.FindButtonClick();
            QTRY_VERIFY(form.foundTabShown());
            form.IndexBtnClick();
            QTRY_VERIFY(noOpenerRunning());
        }) << QStringList {s("These documents could not be opened and are not in the index:\r\n%3"),
                           s("HTML Index cannot be shown.\r\nAn Error occurred while trying to open HTML document.\r\n"
                             "xdg-open: no method available for opening '%4'")};
    }

    void theOpenersFailureIsShown()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, expected);
        QTemporaryDir docs;
        const QStringList paths = makeIndexFixtureTree(docs);
        // Placeholder %3 uses paths.at(5), so the fixture must give six paths.
        QCOMPARE(paths.size(), 6);
        const QString index = docs.filePath(s("metaindex.html"));
        // For example, "%1 has no program associated with it." becomes that message with the first
        // document's path in place of %1.
        for (QString &text : expected)
            text.replace(s("%1"), paths.at(0)).replace(s("%2"), paths.at(1)).replace(s("%3"), paths.at(5)).replace(s("%4"), index);

        // A desktop without a program: the failure shows once the opener has said it.
        QVERIFY(putBytes(m_opener, NoHandler));
        // The script must be executable by its owner to run. It is left without write permission.
        QVERIFY(QFile::setPermissions(m_opener, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("BRCT_DESKTOP_OPENER", m_opener.toUtf8());
        m_messages.entries.clear();
        action(docs, paths);
        // Two openers run side by side and may end in either order.
        QStringList texts = m_messages.texts();
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);

        // The opener takes it: nothing is said but what the window says anyway.
        QFile::remove(m_opener);
        QVERIFY(putBytes(m_opener, Handled));
        QVERIFY(QFile::setPermissions(m_opener, QFile::ReadOwner | QFile::ExeOwner));
        m_messages.entries.clear();
        action(docs, paths);
        // With a succeeding opener, only the index builder's own message about documents it could
        // not open is still expected; every other row expects no message.
        expected.removeIf([](const QString &text) { return !text.startsWith(s("These documents")); });
        QCOMPARE(m_messages.texts(), expected);
        qunsetenv("BRCT_DESKTOP_OPENER");
    }

private:
    // Holds the registry file and the opener script for the whole run.
    QTemporaryDir m_tools;
    QString m_opener;
    // Collects every message the application shows; each phase clears it first.
    RecordingMessages m_messages;
};

QTEST_MAIN(TestOpenFailures)
#include "test_open_failures.moc"
