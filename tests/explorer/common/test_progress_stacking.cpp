// The progress window stays above the window that runs the pass under a real X server and
// window manager, however the user brings that window forward. Run by tests/support/xvfb-wm.sh.
#include "explorer/common/upbf.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/window/startup.h"

#include <QDialog>
#include <QMainWindow>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

// Client windows bottom to top, as the window manager stacks them.
QList<WId> stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000))
        return {};
    QList<WId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())); it.hasNext();)
        windows << WId(it.next().captured().toULongLong(nullptr, 16));
    return windows;
}

// The X window of a shown widget (the native window may have been made anew since winId()).
WId xid(const QWidget *w)
{
    return w->windowHandle() ? w->windowHandle()->winId() : 0;
}

// True when `upper` is stacked above `lower`; both must be managed.
bool above(const QWidget *upper, const QWidget *lower)
{
    const QList<WId> order = stacking();
    const qsizetype u = order.indexOf(xid(upper)), l = order.indexOf(xid(lower));
    return u >= 0 && l >= 0 && u > l;
}

bool managed(const QWidget *w)
{
    return stacking().contains(xid(w));
}

// The window that `w` is transient for, as the window manager reads it.
WId transientFor(const QWidget *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(xid(w)), QStringLiteral("WM_TRANSIENT_FOR")});
    if (!xprop.waitForFinished(5000))
        return 0;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QRegularExpressionMatch match = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return match.hasMatch() ? WId(match.captured().toULongLong(nullptr, 16)) : 0;
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

class TestProgressStacking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager (run through tests/support/xvfb-wm.sh)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed (scripts/deps.sh installs it)");
        createLongLivedWindows();
        QVERIFY(upbf);
    }
    void cleanupTestCase() { destroyLongLivedWindows(); }

    void staysAboveItsOwner_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on the owner") << QStringLiteral("click");
        QTest::newRow("owner activated") << QStringLiteral("activate");
        QTest::newRow("owner raised") << QStringLiteral("raise");
    }
    void staysAboveItsOwner()
    {
        QFETCH(QString, how);
        // The builder runs its pass from a modal run of its own window.
        QMainWindow explorer;
        explorer.resize(800, 600);
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        QDialog owner(&explorer);
        owner.setWindowTitle(QStringLiteral("Owner"));
        owner.resize(640, 480);
        owner.setWindowModality(Qt::ApplicationModal);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QTRY_VERIFY(managed(&owner));

        UpbfProgress progress(nullptr, &owner);
        progress.setTotal(3);
        progress.setBarVisible(true);
        progress.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(upbf));
        QTRY_VERIFY(managed(upbf));
        QTRY_VERIFY(above(upbf, &owner));
        QCOMPARE(transientFor(upbf), xid(&owner));

        // The owner's top left corner lies outside the centred progress window.
        const QPoint corner = owner.mapToGlobal(QPoint(8, 8));
        const QString id = QString::number(xid(&owner));
        if (how == QLatin1String("click")) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(corner.x()),
                             QString::number(corner.y()), QStringLiteral("click"), QStringLiteral("1")}));
        } else if (how == QLatin1String("activate")) {
            QVERIFY(xdotool({QStringLiteral("windowactivate"), id}));
        } else {
            QVERIFY(xdotool({QStringLiteral("windowraise"), id}));
        }
        // Give the window manager and the program time to act on it.
        QTest::qWait(700);
        QVERIFY2(above(upbf, &owner), "the owner covers the progress window");
        QVERIFY(upbf->isVisible());

        progress.hideWindow();
        owner.hide();
        QTRY_VERIFY(!managed(upbf));
    }
};

QTEST_MAIN(TestProgressStacking)
#include "test_progress_stacking.moc"
