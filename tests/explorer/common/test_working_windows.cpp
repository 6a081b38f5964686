// The working windows (builder, verify, search, contents index) over a temporary program
// folder and registry: Escape keeps them open with what was typed; their close commands
// and the close box still close them.
#include "explorer/builder/tkbform.h"
#include "explorer/contentsindex/tmetaidxform.h"
#include "explorer/search/tmetasrchform.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/window/startup.h"
#include "platform/messages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One row per working window: how to make it and how to call its own close command.
struct WorkingWindow {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> create;
    std::function<void(QDialog *)> closeCommand; // the window's own close command
};

// Default-constructs a form; the return type only compiles for forms that derive from QDialog.
template<typename Form>
std::unique_ptr<QDialog> make()
{
    return std::make_unique<Form>();
}

// Built anew on each call. The data function makes one row per entry, and the test picks its entry
// back out by the row's index.
QList<WorkingWindow> workingWindows()
{
    return {
        {"builder", make<TkbForm>, [](QDialog *w) { static_cast<TkbForm *>(w)->SpeedButton13Click(); }},
        {"verify", make<TKVForm1>, [](QDialog *w) { static_cast<TKVForm1 *>(w)->SpeedButton11Click(); }},
        {"search", make<TmetaSrchForm>, [](QDialog *w) { static_cast<TmetaSrchForm *>(w)->Close1Click(); }},
        {"index", make<TmetaIdxForm>, [](QDialog *w) { static_cast<TmetaIdxForm *>(w)->Close1Click(); }},
    };
}

} // namespace

class TestWorkingWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both variables point into the temporary folder before any long-lived window is made. The
    // program folder is given with a trailing slash; the registry is a file inside that folder.
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + QStringLiteral("/")).toUtf8());
        qputenv("BRCT_REGISTRY", m_program.filePath(QStringLiteral("registry.ini")).toUtf8());
        setAppMessages(&m_messages);
        createLongLivedWindows();
    }
    // Undoes setup in reverse order, detaching the message sink last.
    void cleanupTestCase()
    {
        destroyLongLivedWindows();
        setAppMessages(nullptr);
    }

    void escapeKeepsTheWindowOpen_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < workingWindows().size(); ++i)
            QTest::newRow(workingWindows().at(i).name) << i;
    }
    void escapeKeepsTheWindowOpen()
    {
        QFETCH(int, index);
        const WorkingWindow w = workingWindows().at(index);
        const std::unique_ptr<QDialog> window = w.create();
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), w.name);
        window->activateWindow();

        // Escape in a field being typed into, and Escape at the window itself.
        QWidget *field = nullptr;
        // Takes the first child that is a visible, enabled, editable line edit or plain-text edit;
        // the !field test ignores later matches.
        for (QWidget *edit : window->findChildren<QWidget *>()) {
            auto *line = qobject_cast<QLineEdit *>(edit);
            auto *memo = qobject_cast<QPlainTextEdit *>(edit);
            if (!field && edit->isVisible() && edit->isEnabled() && ((line && !line->isReadOnly()) || (memo && !memo->isReadOnly())))
                field = edit;
        }
        QVERIFY2(field, w.name);
        field->setFocus();
        // Escape goes first to the field being typed into and then to the window itself, covering
        // both places a dialog might react to it.
        QTest::keyClicks(field, QStringLiteral("typed"));
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // Lets queued events run before visibility and text are checked.
        QCoreApplication::processEvents();
        QVERIFY2(window->isVisible(), w.name);
        // The field is known to be one of the two edit types, so the other branch is always a
        // plain-text edit.
        const QString text = qobject_cast<QLineEdit *>(field) ? qobject_cast<QLineEdit *>(field)->text()
                                                             : qobject_cast<QPlainTextEdit *>(field)->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("typed")), w.name);

        // The window's own close command must hide it.
        w.closeCommand(window.get());
        QVERIFY2(!window->isVisible(), w.name);

        // The close box still closes it.
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), w.name);
        // close() returns true only when the close was accepted.
        QVERIFY2(window->close(), w.name);
        QVERIFY2(!window->isVisible(), w.name);
    }

private:
    // Temporary program folder, removed when the test object is destroyed.
    QTemporaryDir m_program;
    RecordingMessages m_messages;
};

QTEST_MAIN(TestWorkingWindows)
#include "test_working_windows.moc"
