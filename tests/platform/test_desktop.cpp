/*
 * Tests the desktop side of the program under one shared BrctApplication: exceptions thrown while
 * an event is handled, mail and file opening through QDesktopServices, the reasons an external
 * opener program reports, and the help window. Each Desktop test puts a RecordingMessages sink in
 * place in SetUp and restores the previous sink in TearDown, so the texts shown to the user can be
 * checked. The opener test points BRCT_DESKTOP_OPENER at a generated shell script. It then waits
 * until the application has no QProcess child before checking reasons. The help tests point
 * BRCT_PROGRAM_FOLDER at a temporary tree and expect showHelp to reuse one HelpWindow.
 */
#include "platform/application.h"
#include "platform/help.h"
#include "platform/helpwindow.h"
#include <QDialog>
#include <QWindow>
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/shellopen.h"
#include "platform/textfile.h"
#include "tests/testfiles.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Builds the application on the first call and keeps it for the whole run. argc and argv are
// static so they outlive the application object that receives them.
BrctApplication &app()
{
    static int argc = 1;
    static char name[] = "test_platform_desktop";
    static char *argv[] = {name, nullptr};
    static BrctApplication application(argc, argv);
    return application;
}

// Runs `action` for each QEvent::User it receives and counts it; every other event goes to
// QObject. An exception from `action` leaves event() into the application's dispatch, which is the
// path the first test exercises.
class Thrower : public QObject {
public:
    int handled = 0;
    std::function<void()> action;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        action();
        return true;
    }
};

class Desktop : public ::testing::Test {
protected:
    RecordingMessages messages;
    Messages *previous = nullptr;
    void SetUp() override
    {
        app();
        // setAppMessages returns the sink it replaces. TearDown puts that sink back, so nothing
        // keeps a pointer to this fixture's member once the fixture is destroyed.
        previous = setAppMessages(&messages);
    }
    void TearDown() override { setAppMessages(previous); }
};

} // namespace

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void take(const QUrl &url) { urls << url; }
};

TEST_F(Desktop, EscapedErrorsAreShownAndTheProgramGoesOn)
{
    Thrower t;
    // FileError and SettingsError keep their own text, and std::runtime_error shows what(). Any
    // other thrown value becomes a generic text. An action that throws nothing must record no
    // message at all.
    const struct { std::function<void()> action; QString text; } cases[] = {
        {[] { throw FileError("Cannot create /x/rules.pqs"); }, "Cannot create /x/rules.pqs"},
        {[] { throw SettingsError(QString::fromUtf8("caf\xc3\xa9 locked")); }, QString::fromUtf8("caf\xc3\xa9 locked")},
        {[] { throw std::runtime_error("plain"); }, "plain"},
        {[] { throw 42; }, "An unexpected error occurred."},
        {[] {}, QString()},
    };
    for (const auto &c : cases) {
        // Cleared per case so each check sees only what this one event produced.
        messages.entries.clear();
        t.action = c.action;
        QEvent e(QEvent::User);
        // sendEvent delivers synchronously, so any message is recorded before the next line runs,
        // and the loop reaching the next case shows the throw did not end the program.
        QCoreApplication::sendEvent(&t, &e);
        if (c.text.isEmpty())
            EXPECT_TRUE(messages.entries.isEmpty());
        else
            EXPECT_EQ(messages.texts(), QStringList{c.text});
    }
    // All five events were counted, the throwing ones included, so a throw does not stop later
    // events from being handled.
    EXPECT_EQ(t.handled, 5);
}

TEST_F(Desktop, MailAndOpenGoThroughTheDesktop)
{
    // Subject and body hold characters that are special in a query string. The checks expect an
    // empty path, every such character percent-encoded, and the body's \n sent as \r\n, which is
    // %0D%0A once encoded.
    const QUrl mail = mailtoUrl("Report & more = ?", "line 1\nline 2 #50%");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_TRUE(mail.path().isEmpty());
    const QUrlQuery q(mail);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Report & more = ?");
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "line 1\r\nline 2 #50%");
    EXPECT_EQ(mail.toEncoded(), QByteArray("mailto:?subject=Report%20%26%20more%20%3D%20%3F&body=line%201%0D%0Aline%202%20%2350%25"));

    UrlCatcher catcher;
    // With these handlers registered, QDesktopServices hands mailto and file URLs to catcher.take,
    // so catcher.urls records what shellMail and shellOpenFile asked for.
    QDesktopServices::setUrlHandler("mailto", &catcher, "take");
    QDesktopServices::setUrlHandler("file", &catcher, "take");
    QTemporaryDir dir;
    const QString doc = dir.filePath("a b.doc");
    writeFileAtomic(doc, "x");
    EXPECT_TRUE(shellMail("s", "b"));
    EXPECT_TRUE(shellOpenFile(doc));
    // A missing file returns false and never reaches the handler, as the count of two below shows.
    EXPECT_FALSE(shellOpenFile(dir.filePath("missing.doc")));
    // Unset before the ASSERT so an early return cannot leave the handlers pointing at this stack
    // object.
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], mailtoUrl("s", "b"));
    // The space in "a b.doc" must survive the trip through a file URL back to the same local path.
    EXPECT_EQ(catcher.urls[1].toLocalFile(), doc);
}

// Runs events until `done` or ten seconds have passed.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not run DeferredDelete events in a loop like this one. Sending them
        // here lets objects passed to deleteLater really go, so a done() that counts such objects
        // can become true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked once more after the loop, so the answer is the final state even when the ten seconds
    // ran out.
    return done();
}

TEST_F(Desktop, TheOpenersFailureIsReportedWhenItIsKnown)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath("a b.doc");
    writeFileAtomic(doc, "x");
    const QString log = dir.filePath("opened.log");
    const QString opener = dir.filePath("opener");

    // Stand-ins for the desktop's opener; "%1" in a reason is what it was given.
    const struct {
        const char *what;
        QByteArray script; // empty: no opener there
        QString reason;    // empty: none reported
    } openers[] = {
        {"takes it", "printf '%s\\n' \"$1\" >> '" + QFile::encodeName(log) + "'\nexit 0", {}},
        {"no program, says why", "sleep 0.1\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3",
         "xdg-open: no method available for opening '%1'"},
        {"no program, silent", "exit 3", "No program on this desktop opens it."},
        {"the program failed", "exit 4", "The program that opens it failed."},
        {"another code", "exit 1", "opener ended with code 1."},
        {"killed", "kill -9 $$", "opener ended abnormally."},
        {"missing", {}, opener + " could not be started: "},
    };
    // Every opener is tried through all three entry points. `given` is the argument the opener
    // should receive: the document path, the URL with its space written as %20, or the encoded
    // mailto URL.
    const struct {
        const char *what;
        std::function<bool(OpenFailure)> open;
        QString given;
    } calls[] = {
        {"file", [&](OpenFailure failed) { return shellOpenFile(doc, failed); }, doc},
        {"url", [](OpenFailure failed) { return shellOpenUrl("https://example.com/a?b=c d", failed); },
         "https://example.com/a?b=c%20d"},
        {"mail", [](OpenFailure failed) { return shellMail("s", "b", failed); }, mailtoUrl("s", "b").toEncoded()},
    };
    // The expected reasons follow the opener's outcome. Text on stderr is passed on as it stands.
    // Exit code 3 means no program and code 4 a failed program. Other codes and a kill get texts
    // naming the opener, and a missing script gets a start failure.
    for (const auto &o : openers) {
        // Removed first so the "missing" case really finds nothing at the path.
        QFile::remove(opener);
        if (!o.script.isEmpty()) {
            // Owner read and execute bits let /bin/sh run the script that putBytes wrote.
            ASSERT_TRUE(putBytes(opener, "#!/bin/sh\n" + o.script + "\n"));
            ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        }
        qputenv("BRCT_DESKTOP_OPENER", QFile::encodeName(opener));
        for (const auto &c : calls) {
            const std::string what = std::string(o.what) + ", " + c.what;
            QFile::remove(log);
            QStringList reasons;
            // The call returns true once the opener has started, and a failure arrives later
            // through the callback. So right after the call, reasons must still be empty.
            EXPECT_TRUE(c.open([&reasons](const QString &reason) { reasons << reason; })) << what;
            EXPECT_TRUE(reasons.isEmpty()) << what << ": said before the opener ended";
            // No QProcess child left means the opener's process object is gone, so any reason it
            // causes has already been delivered.
            ASSERT_TRUE(waitUntil([] { return QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(); }))
                << what;
            if (o.reason.isEmpty()) {
                EXPECT_EQ(reasons, QStringList()) << what;
                // The script's printf line logs its first argument, so the log holds exactly what
                // the opener was given.
                EXPECT_EQ(readTextFile(log), c.given + "\n") << what;
            } else {
                ASSERT_EQ(reasons.size(), 1) << what;
                // %1 becomes the argument given; in the "says why" case this is the document path,
                // URL or mailto text echoed in the stderr line.
                const QString expected = QString(o.reason).replace("%1", c.given);
                // Either end is accepted, so extra text on one side still matches. In the
                // "missing" case the system's own reason follows "could not be started: ".
                EXPECT_TRUE(reasons.first().endsWith(expected) || reasons.first().startsWith(expected))
                    << what << ": " << reasons.first().toStdString();
            }
        }
    }

    // Known at once: no opener is asked.
    QStringList reasons;
    // A file that does not exist is refused at once: false comes back, and the reason has arrived
    // before the call returns.
    EXPECT_FALSE(shellOpenFile(dir.filePath("missing.doc"), [&reasons](const QString &reason) { reasons << reason; }));
    EXPECT_EQ(reasons, QStringList {"The file does not exist."});
    qunsetenv("BRCT_DESKTOP_OPENER");
}

TEST_F(Desktop, HelpShowsThePageTheIndexOrANotice)
{
    QTemporaryDir prog;
    // Pages are looked up as help/<lower-case name>/<page>.html under this folder, as the expected
    // paths below show.
    qputenv("BRCT_PROGRAM_FOLDER", prog.path().toLocal8Bit());
    ASSERT_TRUE(QDir(prog.path()).mkpath("help/fscout.hlp"));
    writeTextFile(prog.filePath("help/fscout.hlp/1.html"), "<p>Explorer page</p>");
    writeTextFile(prog.filePath("help/fscout.hlp/index.html"), "<p>Contents</p>");

    // The name is matched without case. A page with no file gives an empty path, and so does a
    // name containing "..".
    EXPECT_EQ(helpPagePath("FSCOUT.HLP", 1), prog.filePath("help/fscout.hlp/1.html"));
    EXPECT_EQ(helpPagePath("fscout.hlp", 2), QString());
    EXPECT_EQ(helpPagePath("../fscout.hlp", 1), QString());

    showHelp("fscout.hlp", 1);
    HelpWindow *w = HelpWindow::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), prog.filePath("help/fscout.hlp/1.html"));
    EXPECT_TRUE(w->browser()->toPlainText().contains("Explorer page"));

    // No file exists for page 1200, so the same window falls back to the index page.
    showHelp("fscout.hlp", 1200);
    EXPECT_EQ(HelpWindow::existing(), w); // one window, reused
    EXPECT_EQ(w->currentPage(), prog.filePath("help/fscout.hlp/index.html"));

    // With no folder for this help name, currentPage is empty and the window shows a notice naming
    // both the file and the page number.
    showHelp("pqfpage.HLP", 9);
    EXPECT_TRUE(w->currentPage().isEmpty());
    EXPECT_TRUE(w->browser()->toPlainText().contains("9")) << w->browser()->toPlainText().toStdString();
    EXPECT_TRUE(w->browser()->toPlainText().contains("pqfpage.HLP"));
    w->close();
    qunsetenv("BRCT_PROGRAM_FOLDER");
}

TEST_F(Desktop, HelpStaysUsableWhileAModalWindowIsOpen)
{
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    // Given the modal dialog, showHelp makes the help window a transient of it, which the check
    // below confirms through the window handles.
    showHelp("fscout.hlp", 1, &modal);
    HelpWindow *w = HelpWindow::existing();
    ASSERT_NE(w, nullptr);
    // Qt blocks input to every window that the modal window is not an ancestor of.
    EXPECT_TRUE(modal.windowHandle()->isAncestorOf(w->windowHandle(), QWindow::IncludeTransients));
    modal.hide();
    // With no parent and no modal window shown, the same help window loses its transient parent.
    showHelp("fscout.hlp", 1); // no modal window: help stands on its own again
    EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
    delete w; // not left to the static application's exit

}

#include "test_desktop.moc"
