// The updater's window driven end to end against a real FTP server on loopback, with
// signed packages and an installer engine stand-in in a temporary system folder.
#include "loopbackftp.h"
#include "packagesigning.h"
#include "testfiles.h"

#include "platform/dataprotection.h"
#include "platform/ftpclient.h"
#include "platform/helpwindow.h"
#include "platform/installer.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "updater/tform1.h"
#include "updater/tsettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The settings key of the updater; product() adds each product as a subkey named after it, with a
// backslash between them.
const QString Updater = QStringLiteral("\\SOFTWARE\\BRCT\\Updater");
// A braced product code in the usual form; the install tests plant an uninstall registration under
// Installer::uninstallKey of it and expect the engine to be called with "/x" followed by it.
const QString Code = QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
// Compared as a whole string with what the window raises, so its spelling and double spaces must
// match the window's text exactly.
const QString InstallQuestion = QStringLiteral(
    "Information: Would you like to install the update now?  Make sure that Alpha is closed before updating");
// Expected only when an uninstall registration exists for the product's code, and always before
// InstallQuestion.
const QString UninstallOffer = QStringLiteral(
    "It is recommended that you uninstall before proceding.  Do you want perform a silent uninstallation? "
    "(recommended)");
} // namespace

// Stands in for the desktop's opener: records what it was given and what the file held when
// the opener read it, after another process replaced the download (`swapPath`) if asked to.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Each URL the handler received, in order; contents holds, at the same index, the bytes the
    // file held when take read it.
    QList<QUrl> urls;
    QList<QByteArray> contents;
    // When set, take overwrites this path with swapBytes before reading the URL, so a test can
    // tell whether the opened file is the checked download or a separate copy.
    QString swapPath;
    QByteArray swapBytes;
    void clear()
    {
        urls.clear();
        contents.clear();
        swapPath.clear();
        swapBytes.clear();
    }
public slots:
    // A slot named "take", because init passes that name to QDesktopServices::setUrlHandler, which
    // routes every file URL here and so nothing is opened for real.
    void take(const QUrl &url)
    {
        urls << url;
        // The swap comes before the read, so contents shows what an opener starting at that moment
        // would find.
        if (!swapPath.isEmpty())
            putBytes(swapPath, swapBytes);
        // fileBytes returns "<missing>" for an unreadable path, so a URL to a file that is already
        // gone never matches the expected package bytes.
        contents << fileBytes(url.toLocalFile());
    }
};

class TestTForm1 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startShowsTheProductsAndDumpsTheirVersions();
    void aDumpThatCannotBeWrittenLeavesTheListEmpty();
    void settingsDialogStoresPasswordsProtected();
    void checkComparesEachVersionFile();
    void checkReportsServerFailuresPerProduct();
    void checkTimesOutOnASilentServer();
    void checkCutsAVersionFilePastItsBound();
    void anUnusableKeyFileIsNamedInsteadOfAnEmptyPassword();
    void closingDuringARunSaysSoAndClosesWhenItEnds_data();
    void closingDuringARunSaysSoAndClosesWhenItEnds();
    void commandsDoNotOverlap();
    void checkGetUpdateAndInstallEndToEnd();
    void getUpdateStopsWhenAPackageIsNotOnTheServer();
    void getUpdateSkipsAPackageNameOfBlanks();
    void getUpdateFailsCleanlyOnAServerFault_data();
    void getUpdateFailsCleanlyOnAServerFault();
    void getUpdateCutsATransferPastItsBound_data();
    void getUpdateCutsATransferPastItsBound();
    void getUpdateOffersInstallOnlyForAVerifiedPackage_data();
    void getUpdateOffersInstallOnlyForAVerifiedPackage();
    void installChoosesExactlyOneProduct();
    void installStartsAVerifiedPackageAfterAnUninstall();
    void installStartsTheVerifiedBytesFromAPrivateCopy();
    void installRefusesAPackageWithoutAValidSignature_data();
    void installRefusesAPackageWithoutAValidSignature();
    void installReportsAnUninstallThatDoesNotFinish();
    void installNeverUpdatesTheUpdaterItself();
    void helpAndAboutBoxes();

private:
    // tmp and prog build paths inside the per-test temporary folder; prog is the folder
    // BRCT_PROGRAM_FOLDER points at, where the tests look for downloads under "updrift".
    QString tmp(const QString &name) const { return m_dir->filePath(name); }
    QString prog(const QString &name) const { return m_dir->filePath(QStringLiteral("prog/") + name); }
    void product(const QString &name, const QMap<QString, QString> &values);
    void serve(const QString &folder, const QString &name, const QByteArray &bytes, bool sign = false);
    bool startServer(const QStringList &options = {});
    void useServer(const QString &host, const QString &password = QStringLiteral("secret"));
    TForm1 &window();
    QStringList texts() const { return m_messages.texts(); }
    // Goes through window(), so asking for a row builds the window when none exists yet.
    QTreeWidgetItem *row(int i) { return window().produpd->topLevelItem(i); }
    // The first server session that did not end with QUIT, as its commands; empty when none.
    QString sessionNotEndedByQuit() const
    {
        // A session counts as ended by QUIT only when its last two entries are QUIT and then
        // CLOSED; the first that is not is returned with its commands for the failure message.
        for (const QStringList &s : m_ftp->sessions())
            if (s.mid(s.size() - 2) != QStringList{QStringLiteral("QUIT"), QStringLiteral("CLOSED")})
                return QStringLiteral("session: ") + s.join(QLatin1Char(' '));
        return QString();
    }
    // Ticks the checkbox in column 0, through which the window learns which products a command
    // applies to.
    void checkRow(int i) { row(i)->setCheckState(0, Qt::Checked); }

    // Each member is rebuilt in init and released in cleanup, so every test starts with a fresh
    // folder, store, key file, server and window.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<DataProtection> m_protection;
    std::unique_ptr<LoopbackFtp> m_ftp;
    // Created by window() on first use, so a test writes the settings the constructor reads first;
    // resetting it makes the next window read changed settings.
    std::unique_ptr<TForm1> m_win;
    std::unique_ptr<PackageSigner> m_signer;
    // Installed with setAppMessages in init, so every box the window raises is recorded instead of
    // shown; answers and defaultAnswer script the replies to its questions.
    RecordingMessages m_messages;
    UrlCatcher m_opened;
    // The working folder from before init, restored in cleanup before the temporary folder that
    // holds cwd is removed.
    QString m_oldCwd;
};

void TestTForm1::init()
{
    // The four folders are the program folder, the system folder holding the engine, the server
    // root and the working folder the window writes its dump into.
    m_dir = std::make_unique<QTemporaryDir>();
    for (const char *folder : {"prog", "sys", "srv", "cwd"})
        QVERIFY(QDir(m_dir->path()).mkpath(QString::fromLatin1(folder)));
    qputenv("BRCT_PROGRAM_FOLDER", (tmp(QStringLiteral("prog")) + QLatin1Char('/')).toUtf8());
    qputenv("BRCT_REGISTRY", tmp(QStringLiteral("registry.ini")).toUtf8());
    qputenv("UPDRIFT_TEST_ENGINE_LOG", tmp(QStringLiteral("engine.log")).toUtf8());
    // The engine program keeps registrations only when this is set; it is cleared so a value one
    // test sets does not reach the next.
    qunsetenv("UPDRIFT_TEST_ENGINE_KEEP");
    // Proxy variables from the environment are cleared so the loopback connections go straight to
    // the server; the proxy test sets its own proxy through the "pxa" value instead.
    for (const char *proxy : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(proxy);
    m_oldCwd = QDir::currentPath();
    // The tests expect regversioninfo.txt in the current folder, so the current folder is moved
    // into the temporary tree.
    QDir::setCurrent(tmp(QStringLiteral("cwd")));
    m_store = std::make_unique<SettingsStore>(tmp(QStringLiteral("registry.ini")));
    m_protection = std::make_unique<DataProtection>(tmp(QStringLiteral("machine.key")));
    m_signer = std::make_unique<PackageSigner>();
    QVERIFY(m_signer->valid());
    // Packages signed by m_signer are expected to verify against this public key in the program
    // folder; those signed by another PackageSigner are not.
    QVERIFY(m_signer->writePublicKey(prog(QStringLiteral("updrift.pem"))));
    // The install tests look for the engine in this system folder; the timeout is lowered to 1 or
    // 2 by the tests where a silent server must give up quickly.
    m_store->writeString(Updater, QStringLiteral("systemfolder"), tmp(QStringLiteral("sys")));
    m_store->writeString(Updater, QStringLiteral("timeout"), QStringLiteral("10"));
    // A fresh recorder drops the entries and scripted answers left by the previous test.
    m_messages = RecordingMessages();
    setAppMessages(&m_messages);
    m_opened.clear();
    // The runtime folder gets owner-only read, write and search permissions, since Qt warns when
    // XDG_RUNTIME_DIR is missing or open to others.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("run")));
    QVERIFY(QFile::setPermissions(tmp(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", tmp(QStringLiteral("run")).toUtf8());
    // Every file URL opened through QDesktopServices reaches m_opened.take until cleanup unsets
    // the handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "take");
    m_ftp = std::make_unique<LoopbackFtp>();
}

void TestTForm1::cleanup()
{
    // The order matters: the window goes before the store and protection it holds references to,
    // and the server stops before the folder with its root and log is removed.
    m_win.reset();
    m_ftp.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    setAppMessages(nullptr);
    // The working folder is restored before m_dir is removed, as cwd lies inside it.
    QDir::setCurrent(m_oldCwd);
    m_store.reset();
    m_dir.reset();
}

void TestTForm1::product(const QString &name, const QMap<QString, QString> &values)
{
    // The subkey is created even when values is empty, so a product without values still appears
    // in the list.
    m_store->createKey(Updater + QLatin1Char('\\') + name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_store->writeString(Updater + QLatin1Char('\\') + name, it.key(), it.value());
}

void TestTForm1::serve(const QString &folder, const QString &name, const QByteArray &bytes, bool sign)
{
    // Files are served from srv/tidewell/<folder>, and each product's "f" value names its folder,
    // as Alpha's "alpha" does.
    const QString dir = tmp(QStringLiteral("srv/tidewell/") + folder);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(putBytes(dir + QLatin1Char('/') + name, bytes));
    // With sign set, m_signer adds <name>.sig next to the served file, which verifies against the
    // key written in init.
    if (sign)
        QVERIFY(m_signer->signFile(dir + QLatin1Char('/') + name));
}

bool TestTForm1::startServer(const QStringList &options)
{
    // The server runs over srv with user "upd" and password "secret"; false when it did not start
    // or did not report a port.
    if (!m_ftp->start(tmp(QStringLiteral("srv")), QStringLiteral("upd"), QStringLiteral("secret"),
                      tmp(QStringLiteral("ftp.log")), options))
        return false;
    // The settings then point at the new server's host and port with the right password.
    useServer(m_ftp->host());
    return true;
}

void TestTForm1::useServer(const QString &host, const QString &password)
{
    // Writes the host, the user and the password; the password is stored only through
    // m_protection->protect, and a wrong one makes the server refuse the log-on.
    m_store->writeString(Updater, QStringLiteral("host"), host);
    m_store->writeString(Updater, QStringLiteral("user"), QStringLiteral("upd"));
    m_store->writeString(Updater, QStringLiteral("password"), m_protection->protect(password));
}

TForm1 &TestTForm1::window()
{
    // Returns the same window until m_win is reset, so settings the constructor reads must be
    // written before the first call.
    if (!m_win)
        m_win = std::make_unique<TForm1>(*m_store, *m_protection);
    return *m_win;
}

void TestTForm1::startShowsTheProductsAndDumpsTheirVersions()
{
    // Alpha has version1 and so counts as installed, with its available version empty until Check;
    // Beta has no version1, so it reads "Not Installed" and shows its version2 as available at
    // once.
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "0.9"}, {"f", "alpha"}, {"p", "a.txt"},
                                      {"productcode", Code}});
    product(QStringLiteral("Beta"), {{"version2", "3.1"}, {"fn", "beta.msi"}, {"f", "beta"}});
    TForm1 &w = window();

    QCOMPARE(w.windowTitle(), QStringLiteral("Brindlecote Freshmoor"));
    QCOMPARE(w.produpd->topLevelItemCount(), 2);
    // products() lists the rows in the same order as the tree, Alpha first and Beta second.
    const QList<Product> list = w.products();
    QCOMPARE(list[0].name, QStringLiteral("Alpha"));
    QCOMPARE(list[0].current, QStringLiteral("1.0"));
    QCOMPARE(list[0].available, QString()); // installed: empty until Check
    QCOMPARE(list[0].productCode, Code);
    QCOMPARE(list[1].current, QStringLiteral("Not Installed"));
    QCOMPARE(list[1].available, QStringLiteral("3.1"));
    QCOMPARE(list[1].package, QStringLiteral("beta.msi"));
    // No row starts ticked, so every command that needs a selection asks for one first.
    QVERIFY(!list[0].checked && !list[1].checked);
    QCOMPARE(row(0)->text(1), QStringLiteral("1.0"));
    QCOMPARE(w.produpd->headerItem()->text(2), QStringLiteral("Available Version"));

    QVERIFY(w.BtnAccept->isEnabled());
    QVERIFY(!w.BtnExecute->isEnabled());
    QVERIFY(w.BtnFinish->isEnabled()); // Beta has a recorded package
    // One line per product in list order, each ended by CR LF: Alpha's "1.0", then Beta's "Not
    // Installed".
    QCOMPARE(fileBytes(tmp(QStringLiteral("cwd/regversioninfo.txt"))), QByteArray("1.0\r\nNot Installed\r\n"));
    QVERIFY(m_messages.entries.isEmpty());

    // A new window reads the store again; with Beta's fn gone no product has a recorded package,
    // so Install starts disabled.
    m_win.reset();
    m_store->deleteValue(Updater + QStringLiteral("\\Beta"), QStringLiteral("fn"));
    QVERIFY(!window().BtnFinish->isEnabled());
}

void TestTForm1::aDumpThatCannotBeWrittenLeavesTheListEmpty()
{
    product(QStringLiteral("Beta"), {{"fn", "beta.msi"}});
    // A link planted under the dump's name is replaced, never written through.
    QVERIFY(putBytes(tmp(QStringLiteral("victim.txt")), "keep"));
    // The link makes cwd/regversioninfo.txt point at victim.txt; the window must replace the link
    // with a plain file, leaving victim.txt at "keep".
    QVERIFY(QFile::link(tmp(QStringLiteral("victim.txt")), tmp(QStringLiteral("cwd/regversioninfo.txt"))));
    window();
    QCOMPARE(fileBytes(tmp(QStringLiteral("victim.txt"))), QByteArray("keep"));
    QCOMPARE(fileBytes(tmp(QStringLiteral("cwd/regversioninfo.txt"))), QByteArray("Not Installed\r\n"));
    QVERIFY(!QFileInfo(tmp(QStringLiteral("cwd/regversioninfo.txt"))).isSymLink());
    m_win.reset();

    // A folder in the way of the dump: it cannot be created.
    QVERIFY(QFile::remove(tmp(QStringLiteral("cwd/regversioninfo.txt"))));
    // A folder under the dump's name makes creating the file fail; the window must then report the
    // path and show no rows.
    QVERIFY(QDir(tmp(QStringLiteral("cwd"))).mkdir(QStringLiteral("regversioninfo.txt")));
    TForm1 &w = window();
    QCOMPARE(texts(), QStringList{QStringLiteral("Cannot create file ") + tmp(QStringLiteral("cwd/regversioninfo.txt"))});
    QCOMPARE(w.produpd->topLevelItemCount(), 0);
    QVERIFY(!w.BtnFinish->isEnabled());

    // Commands on an empty list.
    m_messages.entries.clear();
    // Both boxes appear, so both commands ran on the empty list and each told why there was
    // nothing to do.
    w.BtnAccept->trigger();
    w.BtnExecute->trigger();
    QCOMPARE(texts(), (QStringList{QStringLiteral("There are no products to check."),
                                   QStringLiteral("You have no product(s) installed.")}));
    // With the list empty, Get Update and Install still end up enabled.
    QVERIFY(w.BtnExecute->isEnabled() && w.BtnFinish->isEnabled());
}

void TestTForm1::settingsDialogStoresPasswordsProtected()
{
    // An earlier installation stored the proxy password in the clear.
    m_store->writeString(Updater, QStringLiteral("pxa"), QStringLiteral("proxy.example:3128"));
    m_store->writeString(Updater, QStringLiteral("pxp"), QStringLiteral("old clear"));
    TForm1 &w = window();
    // Proxy values are read when the window is built, and the old clear password is taken as it
    // stands.
    QCOMPARE(w.ProxyAddress, QStringLiteral("proxy.example:3128"));
    QCOMPARE(w.ProxyPassword, QStringLiteral("old clear"));
    {
        TSettings dialog(*m_store, *m_protection);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Freshmoor - Settings"));
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("old clear"));
        QCOMPARE(dialog.Edit3->echoMode(), QLineEdit::Password);
        dialog.Edit2->setText(QStringLiteral("proxyuser"));
        // BtnStop leaves without saving: pxu stays absent although Edit2 was edited.
        dialog.BtnStop->click();
        QCOMPARE(m_store->readString(Updater, QStringLiteral("pxu")), std::nullopt);
    }
    {
        TSettings dialog(*m_store, *m_protection);
        dialog.Edit2->setText(QStringLiteral("proxyuser"));
        dialog.Edit3->setText(QStringLiteral("pr\u00f6xy pass"));
        dialog.EditHost->setText(QStringLiteral("ftp.example"));
        dialog.EditUser->setText(QStringLiteral("updates"));
        dialog.EditPassword->setText(QStringLiteral("server pass"));
        // Accepting stores the server and proxy settings; no password may then appear in
        // registry.ini as plain text.
        dialog.BtnAccept->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const QByteArray file = fileBytes(tmp(QStringLiteral("registry.ini")));
    QVERIFY(!file.contains("server pass"));
    // Only "xy pass" is searched for, since the stored form of the ö before it depends on how the
    // file is encoded.
    QVERIFY(!file.contains("xy pass"));
    QVERIFY(!file.contains("old clear"));
    QCOMPARE(m_store->readString(Updater, QStringLiteral("host")), QStringLiteral("ftp.example"));
    // The mask 0x0777 keeps QFileDevice's user, group and other bits and drops the owner bits, so
    // ReadUser plus WriteUser alone means group and others get nothing.
    QCOMPARE(QFileInfo(tmp(QStringLiteral("machine.key"))).permissions() & 0x0777,
             QFileDevice::ReadUser | QFileDevice::WriteUser);
    // A new dialog turns both protected passwords back into the texts that were typed.
    TSettings again(*m_store, *m_protection);
    QCOMPARE(again.Edit3->text(), QStringLiteral("pr\u00f6xy pass"));
    QCOMPARE(again.EditPassword->text(), QStringLiteral("server pass"));
    // Closing the dialog from the window reads the proxy values again.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TSettings *>(QApplication::activeModalWidget()))
            d->BtnStop->click();
    });
    w.BtnSettings->trigger();
    // After the dialog closes, the window holds the proxy user and password the second dialog
    // saved.
    QCOMPARE(w.ProxyUser, QStringLiteral("proxyuser"));
    QCOMPARE(w.ProxyPassword, QStringLiteral("pr\u00f6xy pass"));
}

void TestTForm1::checkComparesEachVersionFile()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}});
    product(QStringLiteral("Beta"), {{"version1", "2.0"}, {"f", "beta"}, {"p", "ver.txt"}});
    product(QStringLiteral("Gamma"), {{"version1", "3.0"}, {"f", "gamma"}, {"p", "ver.txt"}});
    product(QStringLiteral("Delta"), {{"f", "delta"}, {"p", "ver.txt"}});
    product(QStringLiteral("Epsilon"), {{"version1", "1.0"}, {"f", "eps"}}); // no version file: skipped
    product(QStringLiteral("Zeta"), {{"version1", "5.0"}, {"f", "zeta"}, {"p", "ver.txt"}});
    product(QStringLiteral("Eta"), {{"version1", "1.0"}, {"f", "eta"}, {"p", "ver.txt"}});
    product(QStringLiteral("Iota"), {{"version1", "1.0"}, {"f", "iota"}, {"p", "ver.txt"}});
    // The first line of each version file is the offered version and the second the package name;
    // Alpha's file has CR LF endings and an extra third line.
    serve(QStringLiteral("alpha"), QStringLiteral("ver.txt"), "2.0\r\nalpha-2.0.msi\r\nnotes\r\n");
    serve(QStringLiteral("beta"), QStringLiteral("ver.txt"), "2.0 \nbeta.msi\n");    // trailing blank differs
    // A first line of "html" must bring the generic "does not contains the correct information"
    // box and no offer.
    serve(QStringLiteral("gamma"), QStringLiteral("ver.txt"), "html\ngamma.msi\n");
    // Delta has no version1 and its file lacks a final line break; it is still offered with
    // delta.msi.
    serve(QStringLiteral("delta"), QStringLiteral("ver.txt"), "1.5\r\ndelta.msi");
    // Zeta offers its installed version, so no update is found.
    serve(QStringLiteral("zeta"), QStringLiteral("ver.txt"), "5.0\r\nzeta.msi\r\n");
    // A package name with folder parts is refused instead of being joined to the download folder.
    serve(QStringLiteral("eta"), QStringLiteral("ver.txt"), "9.0\r\n../../evil.msi\r\n");
    // A second line of blanks names no package, so Iota's update is refused.
    serve(QStringLiteral("iota"), QStringLiteral("ver.txt"), "9.0\r\n   \r\n");
    QVERIFY(startServer());

    TForm1 &w = window();
    w.BtnAccept->trigger();
    // The store lists the products by name.
    QCOMPARE(texts(), (QStringList{
                          QStringLiteral("An update is available for Alpha."),
                          QStringLiteral("An update is available for Beta."),
                          QStringLiteral("An update is available for Delta."),
                          QStringLiteral("The update file for Eta names the package \"../../evil.msi\", which is not "
                                         "a plain file name. The update is refused."),
                          QStringLiteral("Update File does not contains the correct information"),
                          QStringLiteral("The update file for Iota names no update package (its second line holds "
                                         "only blanks). The update is refused."),
                          QStringLiteral("No update is available for Zeta."),
                      }));
    // The indexes follow name order: 0 Alpha, 1 Beta, 2 Delta, 3 Epsilon, 4 Eta, 5 Gamma, 6 Iota,
    // 7 Zeta.
    const QList<Product> list = w.products();
    QCOMPARE(list[0].available, QStringLiteral("2.0")); // no CR from the text transfer
    QCOMPARE(list[0].package, QStringLiteral("alpha-2.0.msi"));
    QCOMPARE(list[1].available, QStringLiteral("2.0 "));
    QCOMPARE(list[2].package, QStringLiteral("delta.msi"));
    QCOMPARE(list[3].available, QString()); // Epsilon, skipped
    QCOMPARE(list[4].package, QString());   // Eta, refused
    QCOMPARE(list[5].available, QString()); // Gamma, "html"
    QCOMPARE(list[6].package, QString());   // Iota, blanks
    QCOMPARE(list[7].available, QStringLiteral("5.0"));
    // Every command is enabled again once the check has ended.
    for (QAction *b : {w.BtnAccept, w.BtnExecute, w.BtnFinish, w.BtnSettings, w.BtnNote, w.BtnExit, w.BtnHelp})
        QVERIFY(b->isEnabled());
    // The registry learns of the offers only through Get Update.
    QCOMPARE(m_store->readString(Updater + QStringLiteral("\\Alpha"), QStringLiteral("version2")), std::nullopt);

    // Every log-on ended with QUIT and a closed connection.
    QTRY_VERIFY(m_ftp->allClosed());
    const auto sessions = m_ftp->sessions();
    // Seven sessions, one for each product with a "p" value; Epsilon has none and opens no
    // session.
    QCOMPARE(sessions.size(), 7);
    for (const QStringList &s : sessions) {
        // Each session set the transfer type and retrieved its file before quitting.
        QVERIFY2(s.contains(QStringLiteral("TYPE")) && s.contains(QStringLiteral("RETR")), qPrintable(s.join(' ')));
        QCOMPARE(s.mid(s.size() - 2), (QStringList{QStringLiteral("QUIT"), QStringLiteral("CLOSED")}));
    }
}

void TestTForm1::checkReportsServerFailuresPerProduct()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}});
    // Beta's version file is not on the server, so its retrieval fails after Alpha's worked.
    product(QStringLiteral("Beta"), {{"version1", "1.0"}, {"f", "beta"}, {"p", "missing.txt"}});
    serve(QStringLiteral("alpha"), QStringLiteral("ver.txt"), "2.0\r\nalpha.msi\r\n");
    QVERIFY(startServer());

    // The version file of Alpha is never read as Beta's.
    window().BtnAccept->trigger();
    // Three boxes: Alpha's offer, then the server error and the failure for Beta.
    QCOMPARE(texts().size(), 3);
    QCOMPARE(texts()[0], QStringLiteral("An update is available for Alpha."));
    QVERIFY2(texts()[1].startsWith(QStringLiteral("An error has occurred. ")), qPrintable(texts()[1]));
    QCOMPARE(texts()[2], QStringLiteral("Unable to get update information for Beta"));
    QCOMPARE(window().products()[1].available, QString());
    // No wversion.txt is left in the program folder after the failed retrieval.
    QVERIFY(!QFile::exists(prog(QStringLiteral("wversion.txt"))));
    QTRY_VERIFY(m_ftp->allClosed());
    QCOMPARE(sessionNotEndedByQuit(), QString());
    QVERIFY(window().BtnAccept->isEnabled());

    // A refused log-on.
    m_messages.entries.clear();
    // Only the stored password changes; the host stays, so the server refuses each log-on.
    useServer(m_ftp->host(), QStringLiteral("wrong"));
    window().BtnAccept->trigger();
    // Four boxes, two per product: an error and the attach failure, Alpha's at 0 and 1, Beta's at
    // 2 and 3.
    QCOMPARE(texts().size(), 4);
    QVERIFY(texts()[0].startsWith(QStringLiteral("An error has occurred. ")));
    QCOMPARE(texts()[1], QStringLiteral("Unable to attach to update server for Alpha"));
    QCOMPARE(texts()[3], QStringLiteral("Unable to attach to update server for Beta"));
    QCOMPARE(window().products()[0].available, QStringLiteral("2.0")); // the last successful check stays
    // The refused log-ons ended with QUIT as well.
    QTRY_VERIFY(m_ftp->allClosed());
    QCOMPARE(sessionNotEndedByQuit(), QString());

    // A proxy that does not answer is used for the connection, so it fails too.
    m_messages.entries.clear();
    useServer(m_ftp->host());
    // Listening and then closing yields a local port that nothing listens on.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    // pxa routes the connection through that port, and a new window is built because proxy values
    // are read when a window is made.
    m_store->writeString(Updater, QStringLiteral("pxa"), QStringLiteral("127.0.0.1:%1").arg(deadPort));
    m_win.reset();
    window().BtnAccept->trigger();
    // value(1) gives an empty string instead of failing when fewer boxes were raised.
    QCOMPARE(texts().value(1), QStringLiteral("Unable to attach to update server for Alpha"));
}

void TestTForm1::checkTimesOutOnASilentServer()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}});
    QTcpServer silent; // accepts connections and never greets
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    useServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    // A timeout of "1" makes the wait for a greeting end quickly; the check must then report an
    // error and re-enable Check.
    m_store->writeString(Updater, QStringLiteral("timeout"), QStringLiteral("1"));
    TForm1 &w = window();
    w.BtnAccept->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY(texts()[0].startsWith(QStringLiteral("An error has occurred. ")));
    QCOMPARE(texts()[1], QStringLiteral("Unable to attach to update server for Alpha"));
    QVERIFY(w.BtnAccept->isEnabled());
}

void TestTForm1::checkCutsAVersionFilePastItsBound()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}});
    // The valid two lines are followed by 1 << 20, that is 1048576, blanks; the check must stop
    // past its bound and report failure instead of taking the offer.
    serve(QStringLiteral("alpha"), QStringLiteral("ver.txt"), "2.0\r\nalpha.msi\r\n" + QByteArray(1 << 20, ' '));
    QVERIFY(startServer());
    TForm1 &w = window();
    w.BtnAccept->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY2(texts()[0].startsWith(QStringLiteral("An error has occurred. ")), qPrintable(texts()[0]));
    QCOMPARE(texts()[1], QStringLiteral("Unable to get update information for Alpha"));
    QCOMPARE(w.products()[0].available, QString());
    // No wversion.txt is left behind after the cut read.
    QVERIFY(!QFile::exists(prog(QStringLiteral("wversion.txt"))));
    QTRY_VERIFY(m_ftp->allClosed());
    // The cut connection still ended with QUIT.
    QCOMPARE(sessionNotEndedByQuit(), QString());
}

void TestTForm1::anUnusableKeyFileIsNamedInsteadOfAnEmptyPassword()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}, {"fn", "alpha.msi"}});
    QTcpServer server; // no log-on may be tried with a password that could not be read
    QVERIFY(server.listen(QHostAddress::LocalHost));
    useServer(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    const QString key = tmp(QStringLiteral("machine.key"));
    // Mode 0644 gives the owner read and write and the group and others read; the window must
    // refuse such a key file and name it with its mode.
    QVERIFY(QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther));
    const QString problem = QStringLiteral("The stored password of the update server cannot be read. The key file %1 "
                                           "has mode 0644, so others may read or change it, and it is not used. Set "
                                           "its mode to 0600 (chmod 600 \"%1\").")
                                .arg(key);
    TForm1 &w = window();
    checkRow(0);
    // Both Check and Get Update are tried; each is enabled by hand first, since the window may
    // leave Get Update disabled.
    for (QAction *command : {w.BtnAccept, w.BtnExecute}) {
        m_messages.entries.clear();
        command->setEnabled(true);
        command->trigger();
        // The only box is the error naming the key file, and the window is idle again after it.
        QCOMPARE(texts(), QStringList{problem});
        QCOMPARE(m_messages.entries[0].kind, Messages::Kind::Error);
        QVERIFY(w.BtnAccept->isEnabled() && !w.running());
    }
    // No connection reached the listening server, so neither command tried to log on.
    QVERIFY(!server.hasPendingConnections());
    m_messages.entries.clear();
    TSettings dialog(*m_store, *m_protection);
    // Opening the settings dialog raises the same error.
    QCOMPARE(texts(), QStringList{problem});
}

void TestTForm1::closingDuringARunSaysSoAndClosesWhenItEnds_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after"); // the boxes after the question
    // A No lets the check go on until the silent server times out, adding its two boxes; a Yes
    // stops the run with no further box.
    QTest::newRow("check, let it end") << false << int(Messages::No)
                                       << QStringList{QStringLiteral("An error has occurred. "),
                                                      QStringLiteral("Unable to attach to update server for Alpha")};
    QTest::newRow("check, stop it") << false << int(Messages::Yes) << QStringList();
    QTest::newRow("download, stop it") << true << int(Messages::Yes) << QStringList();
}

void TestTForm1::closingDuringARunSaysSoAndClosesWhenItEnds()
{
    QFETCH(bool, download);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}, {"fn", "alpha.msi"},
                                      {"version2", "2.0"}});
    QTcpServer silent; // a server that never answers, as an unreachable one
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    useServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    // A short timeout bounds the No case, which waits for the silent server.
    m_store->writeString(Updater, QStringLiteral("timeout"), QStringLiteral("2"));
    TForm1 &w = window();
    // The window must be shown for close() and isVisible() to tell anything.
    w.show();
    checkRow(0);
    // The one answer, used for the question the close raises.
    m_messages.answers = {answer};
    bool closedDuringRun = false;
    // The timer fires 300 ms in, while trigger is still inside the run; the window must ask, stay
    // visible at that moment, and close once the run ends.
    QTimer::singleShot(300, &w, [&] {
        w.close(); // the close box or Alt+F4
        closedDuringRun = !w.isVisible();
    });
    QAction *command = download ? w.BtnExecute : w.BtnAccept;
    // Enabled by hand, since Get Update may start disabled.
    command->setEnabled(true);
    command->trigger();
    const QString question = download
        ? QStringLiteral("Freshmoor is still getting updates and closes when the download ends.  Do you want to stop "
                         "the download now?")
        : QStringLiteral("Freshmoor is still checking for updates and closes when the check ends.  Do you want to "
                         "stop the check now?");
    QStringList got = texts();
    // Error boxes carry detail from the connection after the prefix, so they are cut back to the
    // prefix before comparing.
    for (QString &text : got)
        if (text.startsWith(QStringLiteral("An error has occurred. ")))
            text = QStringLiteral("An error has occurred. ");
    QCOMPARE(got, QStringList{question} + after);
    QVERIFY(!closedDuringRun);
    QVERIFY(!w.isVisible()); // closed once the run ended
    QVERIFY(!w.running());
}

void TestTForm1::commandsDoNotOverlap()
{
    // Alpha's version file is missing and Beta's is served, so the run makes two sessions: a
    // failure for Alpha, then an offer for Beta.
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "missing.txt"}});
    product(QStringLiteral("Beta"), {{"version1", "1.0"}, {"f", "beta"}, {"p", "ver.txt"}});
    serve(QStringLiteral("beta"), QStringLiteral("ver.txt"), "2.0\r\nbeta.msi\r\n");
    QVERIFY(startServer());
    TForm1 &w = window();
    const QList<QAction *> buttons{w.BtnAccept, w.BtnExecute, w.BtnFinish, w.BtnSettings,
                                   w.BtnNote,   w.BtnExit,    w.BtnHelp};
    QStringList enabledDuringRun;
    // Records the name of every command that is enabled at the moment it is called.
    auto note = [&](const char *when) {
        for (QAction *b : buttons)
            if (b->isEnabled())
                enabledDuringRun << QLatin1String(when) + QLatin1Char(' ') + b->objectName();
    };
    // The window's own handlers run first: the error event must leave the buttons off.
    connect(w.getverFTP, &FtpClient::Error, &w, [&] { note("error"); });
    int nested = 0;
    // At each transfer start the handler calls Check and Get Update directly; nested reaching 2
    // shows it ran in both sessions.
    connect(w.getverFTP, &FtpClient::StartTransfer, &w, [&] {
        note("transfer");
        ++nested;
        w.BtnAcceptClick(); // a second Check, or a Get Update, while this one runs
        w.BtnExecuteClick();
    });
    w.BtnAccept->trigger();
    QCOMPARE(nested, 2);
    // No command was enabled at an error or a transfer start.
    QCOMPARE(enabledDuringRun, QStringList());
    // Three boxes, the error, Alpha's failure and Beta's offer, so the nested calls added none.
    QCOMPARE(texts().size(), 3);
    QCOMPARE(texts()[1], QStringLiteral("Unable to get update information for Alpha"));
    QCOMPARE(texts()[2], QStringLiteral("An update is available for Beta."));
    QTRY_VERIFY(m_ftp->allClosed());
    // Only two sessions, one per product, so neither nested call opened a connection.
    QCOMPARE(m_ftp->sessions().size(), 2);
    for (QAction *b : buttons)
        QVERIFY(b->isEnabled());
}

void TestTForm1::checkGetUpdateAndInstallEndToEnd()
{
    // 300000 bytes of 'a' and "end" make 300003 bytes, so a cut transfer shows in the missing
    // tail.
    const QByteArray alphaPackage = QByteArray(300000, 'a') + "end";
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"p", "ver.txt"}});
    product(QStringLiteral("Beta"), {{"version1", "1.0"}, {"f", "beta"}, {"p", "ver.txt"}});
    product(QStringLiteral("Gamma"), {{"version1", "1.0"}, {"f", "gamma"}, {"p", "ver.txt"}});
    serve(QStringLiteral("alpha"), QStringLiteral("ver.txt"), "2.0\r\nalpha.msi\r\n");
    // Alpha's package is signed; Beta's is not, and its 14 bytes hold CR, LF and a NUL to show the
    // binary transfer keeps every byte.
    serve(QStringLiteral("alpha"), QStringLiteral("alpha.msi"), alphaPackage, true);
    serve(QStringLiteral("beta"), QStringLiteral("ver.txt"), "2.0\nbeta.msi\n");
    serve(QStringLiteral("beta"), QStringLiteral("beta.msi"), QByteArray("beta\r\nbinary\n\x00\x01", 14), false);
    QVERIFY(startServer());

    TForm1 &w = window();
    // What the progress display showed at each step (the window's handler runs first).
    QStringList progress;
    // Takes "downloaded/total value/maximum" at each Transfer signal; the window's own handler
    // runs first, so the display is already updated.
    connect(w.getupdateFTP, &FtpClient::Transfer, &w, [&](qint64) {
        progress << w.DownloadedBytes->text() + QLatin1Char('/') + w.TotalBytes->text() + QLatin1Char(' ')
                + QString::number(w.ProgressBar->value()) + QLatin1Char('/') + QString::number(w.ProgressBar->maximum());
    });
    // Check finds the offers first, then Get Update fetches the ticked Alpha and Beta.
    w.BtnAccept->trigger();
    m_messages.entries.clear();
    checkRow(0);
    checkRow(1);
    w.BtnExecute->trigger();

    QCOMPARE(texts().size(), 3);
    QVERIFY(texts()[0].startsWith(QStringLiteral("An error has occurred. ")));
    // Beta's package arrives, but its missing signature raises an error; the last box still
    // invites Install, for Alpha.
    QCOMPARE(texts()[1], QStringLiteral("Unable to get the signature of the update for Beta"));
    QCOMPARE(texts()[2], QStringLiteral("Select \"Install\" to install the update."));
    QCOMPARE(fileBytes(prog(QStringLiteral("updrift/alpha.msi"))), alphaPackage);
    QVERIFY(QFile::exists(prog(QStringLiteral("updrift/alpha.msi.sig"))));
    QCOMPARE(fileBytes(prog(QStringLiteral("updrift/beta.msi"))), QByteArray("beta\r\nbinary\n\x00\x01", 14));
    QVERIFY(!QFile::exists(prog(QStringLiteral("updrift/beta.msi.sig"))));
    QVERIFY(!QFile::exists(prog(QStringLiteral("updrift/gamma.msi"))));
    QCOMPARE(w.products()[0].size, QString::number(alphaPackage.size()));
    QCOMPARE(w.products()[1].size, QStringLiteral("14"));
    const QString full = QString::number(alphaPackage.size());
    // After Alpha's last bytes both labels and the bar read 300003/300003.
    QVERIFY2(progress.contains(full + QLatin1Char('/') + full + QLatin1Char(' ') + full + QLatin1Char('/') + full),
             qPrintable(progress.join(QLatin1String(", "))));
    QVERIFY(progress.contains(QStringLiteral("14/14 14/14")));
    QVERIFY(progress.contains(QStringLiteral("64/0 0/1"))); // a signature, fetched with no listed total
    // Once done the bar is hidden and the total cleared.
    QVERIFY(!w.ProgressBar->isVisible() && w.TotalBytes->text().isEmpty());
    const QString alphaKey = Updater + QStringLiteral("\\Alpha");
    // Get Update records fn and version2 in the store for a downloaded product; Gamma, left
    // unticked, gets no fn.
    QCOMPARE(m_store->readString(alphaKey, QStringLiteral("fn")), QStringLiteral("alpha.msi"));
    QCOMPARE(m_store->readString(alphaKey, QStringLiteral("version2")), QStringLiteral("2.0"));
    QCOMPARE(m_store->readString(Updater + QStringLiteral("\\Gamma"), QStringLiteral("fn")), std::nullopt);
    QCOMPARE(w.windowTitle(), QStringLiteral("Brindlecote Freshmoor"));
    QVERIFY(w.BtnFinish->isEnabled() && w.BtnExecute->isEnabled());

    // Install: the signed package is opened; the one without a signature is refused.
    m_messages.entries.clear();
    // Any question without a queued answer is answered Yes.
    m_messages.defaultAnswer = Messages::Yes;
    row(1)->setCheckState(0, Qt::Unchecked);
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{InstallQuestion});
    // The bytes opened equal the download, and the opened file keeps the name alpha.msi.
    QCOMPARE(m_opened.contents, QList<QByteArray>{alphaPackage});
    QCOMPARE(QFileInfo(m_opened.urls[0].toLocalFile()).fileName(), QStringLiteral("alpha.msi"));
    m_messages.entries.clear();
    row(0)->setCheckState(0, Qt::Unchecked);
    checkRow(1);
    // Beta alone is refused for its missing signature, and no second URL is opened.
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("The update for Beta was not installed. The update package has no "
                                                 "signature. Please use \"Get Update\" again.")});
    QCOMPARE(m_opened.urls.size(), 1);
    QTRY_VERIFY(m_ftp->allClosed());
    QCOMPARE(sessionNotEndedByQuit(), QString());
}

void TestTForm1::getUpdateStopsWhenAPackageIsNotOnTheServer()
{
    // Only other.msi is in Alpha's folder, so the fetch fails at Alpha and Beta's package is not
    // fetched.
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"fn", "gone.msi"}});
    product(QStringLiteral("Beta"), {{"version1", "1.0"}, {"f", "beta"}, {"fn", "beta.msi"}});
    product(QStringLiteral("Gamma"), {{"version1", "1.0"}, {"f", "gamma"}});
    serve(QStringLiteral("alpha"), QStringLiteral("other.msi"), "x");
    serve(QStringLiteral("beta"), QStringLiteral("beta.msi"), "beta", true);
    QVERIFY(startServer());
    // A stale download under the final name is removed first.
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    // A stale file under Alpha's final name must be removed even though the download then fails.
    QVERIFY(putBytes(prog(QStringLiteral("updrift/gone.msi")), "stale"));

    TForm1 &w = window();
    // With nothing ticked the command only asks for a selection.
    w.BtnExecute->setEnabled(true);
    w.BtnExecute->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral(
                          "You need to first select a program by clicking in the checkbox to the left of the product name.")});
    m_messages.entries.clear();
    checkRow(0);
    checkRow(1);
    w.BtnExecute->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY(texts()[0].startsWith(QStringLiteral("An error has occurred. ")));
    QCOMPARE(texts()[1], QStringLiteral("Unable to locate update on server"));
    QVERIFY(!QFile::exists(prog(QStringLiteral("updrift/gone.msi"))));
    QVERIFY(!QFile::exists(prog(QStringLiteral("updrift/beta.msi")))); // the run ended at Alpha
    // The product keeps its fn after the failure.
    QCOMPARE(m_store->readString(Updater + QStringLiteral("\\Alpha"), QStringLiteral("fn")),
             QStringLiteral("gone.msi"));
    QVERIFY(w.BtnAccept->isEnabled());

    // A row without a package name never makes the download folder the target.
    m_messages.entries.clear();
    row(0)->setCheckState(0, Qt::Unchecked);
    row(1)->setCheckState(0, Qt::Unchecked);
    // Gamma has no fn, so its name is empty and must be refused; the download folder stays a
    // folder.
    checkRow(2);
    w.BtnExecute->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("The update package name \"\" for Gamma is not a plain file name. "
                                                 "Please run Check first.")});
    QVERIFY(QFileInfo(prog(QStringLiteral("updrift"))).isDir());

    // A file in the way of the download folder ends the run.
    m_messages.entries.clear();
    QVERIFY(QDir(prog(QStringLiteral("updrift"))).removeRecursively());
    // A plain file named updrift stands where the folder should be; creating it fails, the run
    // ends with that message and Get Update stays enabled.
    QVERIFY(putBytes(prog(QStringLiteral("updrift")), "in the way"));
    w.BtnExecute->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("Cannot create directory ") + prog(QStringLiteral("updrift"))});
    QVERIFY(w.BtnExecute->isEnabled());
}

void TestTForm1::getUpdateSkipsAPackageNameOfBlanks()
{
    // A name of blanks is refused for its own product; the next product is still fetched.
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"fn", "   "}, {"version2", "2.0"}});
    product(QStringLiteral("Beta"), {{"version1", "1.0"}, {"f", "beta"}, {"fn", "beta.msi"}, {"version2", "2.0"}});
    serve(QStringLiteral("beta"), QStringLiteral("beta.msi"), "beta", true);
    QVERIFY(startServer());
    TForm1 &w = window();
    checkRow(0);
    checkRow(1);
    // Enabled by hand, since the window may leave Get Update disabled.
    w.BtnExecute->setEnabled(true);
    w.BtnExecute->trigger();
    // Alpha's name of blanks is refused, Beta is still fetched and Install is offered.
    QCOMPARE(texts(), (QStringList{QStringLiteral("The update package name \"   \" for Alpha is not a plain file name. "
                                                  "Please run Check first."),
                                   QStringLiteral("Select \"Install\" to install the update.")}));
    QCOMPARE(fileBytes(prog(QStringLiteral("updrift/beta.msi"))), QByteArray("beta"));
}

void TestTForm1::getUpdateFailsCleanlyOnAServerFault_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("timeout"); // empty: the default
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("listedSize"); // empty: the listing itself failed
    // A server that lists without end is cut off, not read into memory until it stops.
    QTest::newRow("listing past its bound") << QStringList{QStringLiteral("biglist=16")} << QString()
                                            << QStringLiteral("Unable to locate update on server") << QString();
    // vanish and stall make the server misbehave over alpha.msi; in both the listing has already
    // told the size 5 of "alpha", which the product keeps.
    QTest::newRow("package vanishes") << QStringList{QStringLiteral("vanish=alpha.msi")} << QString()
                                      << QStringLiteral("Unable to get update file for Alpha") << QStringLiteral("5");
    // A stall needs the timeout of "1" for the wait to end.
    QTest::newRow("transfer stalls") << QStringList{QStringLiteral("stall=alpha.msi")} << QStringLiteral("1")
                                     << QStringLiteral("Unable to get update file for Alpha") << QStringLiteral("5");
}

void TestTForm1::getUpdateFailsCleanlyOnAServerFault()
{
    QFETCH(QStringList, options);
    QFETCH(QString, timeout);
    QFETCH(QString, failure);
    QFETCH(QString, listedSize);
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"fn", "alpha.msi"}, {"version2", "2.0"}});
    serve(QStringLiteral("alpha"), QStringLiteral("alpha.msi"), "alpha", true);
    QVERIFY(startServer(options));
    // An empty timeout keeps the value init wrote.
    if (!timeout.isEmpty())
        m_store->writeString(Updater, QStringLiteral("timeout"), timeout);
    TForm1 &w = window();
    checkRow(0);
    w.BtnExecute->setEnabled(true);
    w.BtnExecute->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY2(texts()[0].startsWith(QStringLiteral("An error has occurred. ")), qPrintable(texts()[0]));
    QCOMPARE(texts()[1], failure);
    // No file is left behind, and the product keeps its package name.
    QCOMPARE(QDir(prog(QStringLiteral("updrift"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The size is checked only where the listing itself worked.
    if (!listedSize.isEmpty())
        QCOMPARE(w.products()[0].size, listedSize);
    QCOMPARE(m_store->readString(Updater + QStringLiteral("\\Alpha"), QStringLiteral("fn")), QStringLiteral("alpha.msi"));
    QVERIFY(w.BtnExecute->isEnabled() && !w.running());
    QTRY_VERIFY(m_ftp->allClosed());
    QCOMPARE(sessionNotEndedByQuit(), QString());
}

void TestTForm1::getUpdateCutsATransferPastItsBound_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("signature"); // empty: a valid one
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("packageKept");
    const QString noPackage = QStringLiteral("Unable to get update file for Alpha");
    // With grow the package transfer must be cut whether or not SIZE is answered, leaving no file.
    QTest::newRow("package grows, no SIZE") << QStringList{QStringLiteral("grow=alpha.msi"), QStringLiteral("nosize=1")}
                                            << QByteArray() << noPackage << false;
    QTest::newRow("package grows, SIZE told") << QStringList{QStringLiteral("grow=alpha.msi")} << QByteArray()
                                              << noPackage << false;
    // A 1 << 20 byte signature is cut past its bound, while the 1000-byte package is kept.
    QTest::newRow("signature of 1 MiB") << QStringList{QStringLiteral("nosize=1")} << QByteArray(1 << 20, 's')
                                        << QStringLiteral("Unable to get the signature of the update for Alpha") << true;
}

void TestTForm1::getUpdateCutsATransferPastItsBound()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, signature);
    QFETCH(QString, failure);
    QFETCH(bool, packageKept);
    const QByteArray package(1000, 'p');
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"fn", "alpha.msi"}, {"version2", "2.0"}});
    // The package is signed only when the row gives no signature; otherwise the given bytes are
    // served as alpha.msi.sig.
    serve(QStringLiteral("alpha"), QStringLiteral("alpha.msi"), package, signature.isEmpty());
    if (!signature.isEmpty())
        serve(QStringLiteral("alpha"), QStringLiteral("alpha.msi.sig"), signature);
    QVERIFY(startServer(options));
    TForm1 &w = window();
    qint64 most = 0;
    // most keeps the largest byte count any Transfer signal reported.
    connect(w.getupdateFTP, &FtpClient::Transfer, &w, [&](qint64 bytes) { most = qMax(most, bytes); });
    checkRow(0);
    w.BtnExecute->setEnabled(true);
    w.BtnExecute->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY2(texts()[0].startsWith(QStringLiteral("An error has occurred. ")), qPrintable(texts()[0]));
    QCOMPARE(texts()[1], failure);
    // What arrived stopped near the bound, far short of the 1 MiB or 8 MiB the server had.
    QVERIFY2(most < 256 * 1024, qPrintable(QString::number(most)));
    // The package alone stays in the signature case; nothing stays otherwise.
    const QStringList kept = packageKept ? QStringList{QStringLiteral("alpha.msi")} : QStringList();
    QCOMPARE(QDir(prog(QStringLiteral("updrift"))).entryList(QDir::Files | QDir::Hidden), kept);
    // The server heard QUIT also where the transfer was cut.
    QTRY_VERIFY(m_ftp->allClosed());
    QCOMPARE(sessionNotEndedByQuit(), QString());
}

void TestTForm1::getUpdateOffersInstallOnlyForAVerifiedPackage_data()
{
    QTest::addColumn<QString>("signature"); // "valid", "none", "damaged", "other key"
    QTest::addColumn<QStringList>("expected");
    const QString ready = QStringLiteral("Select \"Install\" to install the update.");
    QTest::newRow("valid") << QStringLiteral("valid") << QStringList{ready};
    // A missing signature fails as a transfer; a damaged or foreign one downloads but fails
    // verification with a single box.
    QTest::newRow("none") << QStringLiteral("none") << QStringList{QStringLiteral("An error has occurred. "),
                                                                   QStringLiteral("Unable to get the signature of the "
                                                                                  "update for Alpha")};
    const QString invalid = QStringLiteral(
        "The update for Alpha cannot be installed. The update package's signature is not valid.");
    QTest::newRow("damaged") << QStringLiteral("damaged") << QStringList{invalid};
    QTest::newRow("other key") << QStringLiteral("other key") << QStringList{invalid};
}

void TestTForm1::getUpdateOffersInstallOnlyForAVerifiedPackage()
{
    QFETCH(QString, signature);
    QFETCH(QStringList, expected);
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"f", "alpha"}, {"fn", "alpha.msi"}, {"version2", "2.0"}});
    // Only "valid" signs with m_signer; "damaged" writes 64 'x' bytes, the right length, and
    // "other key" signs with a new PackageSigner.
    serve(QStringLiteral("alpha"), QStringLiteral("alpha.msi"), "package", signature == QLatin1String("valid"));
    const QString served = tmp(QStringLiteral("srv/tidewell/alpha/alpha.msi"));
    if (signature == QLatin1String("damaged"))
        QVERIFY(putBytes(served + QStringLiteral(".sig"), QByteArray(64, 'x')));
    else if (signature == QLatin1String("other key"))
        QVERIFY(PackageSigner().signFile(served));
    QVERIFY(startServer());
    TForm1 &w = window();
    checkRow(0);
    w.BtnExecute->setEnabled(true);
    w.BtnExecute->trigger();
    QStringList got = texts();
    if (!got.isEmpty() && got[0].startsWith(QStringLiteral("An error has occurred. ")))
        got[0] = QStringLiteral("An error has occurred. ");
    QCOMPARE(got, expected);
    // The package stays downloaded in every case; only the install offer depends on the signature.
    QCOMPARE(fileBytes(prog(QStringLiteral("updrift/alpha.msi"))), QByteArray("package"));
}

void TestTForm1::installChoosesExactlyOneProduct()
{
    // Alpha is installed at 1.0 and offers 1.0; Beta has only a package name and no file in the
    // download folder.
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "1.0"}, {"fn", "alpha.msi"}});
    product(QStringLiteral("Beta"), {{"fn", "beta.msi"}});
    TForm1 &w = window();
    row(0)->setText(2, QStringLiteral("1.0")); // as a check that found the installed version leaves it
    const QString latest = QStringLiteral(
        "You already have the latest version installed.  Do you want exit the installation? (recommended)");
    const QString notAvailable = QStringLiteral("The install file is not available. Please use \"Get Update\".");
    // Each case ticks rows, queues answers, triggers Install and compares the boxes: none ticked,
    // two ticked, Beta alone, then Alpha with Yes and with No to the latest-version question.
    const struct {
        QList<int> checked;
        QList<int> answers;
        QStringList texts;
    } cases[] = {
        {{}, {}, {QStringLiteral("Please click in the checkbox for the file you want to install.")}},
        {{0, 1}, {}, {QStringLiteral("You cannot install more than one product at a time.")}},
        {{1}, {}, {notAvailable}},
        {{0}, {Messages::Yes}, {latest}},
        {{0}, {Messages::No}, {latest, notAvailable}},
    };
    for (const auto &c : cases) {
        m_messages.entries.clear();
        m_messages.answers = c.answers;
        for (int i = 0; i < 2; ++i)
            row(i)->setCheckState(0, c.checked.contains(i) ? Qt::Checked : Qt::Unchecked);
        w.BtnFinish->trigger();
        QCOMPARE(texts(), c.texts);
    }
    // No case opens a file.
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(w.BtnFinish->isEnabled() && w.BtnAccept->isEnabled() && !w.BtnExecute->isEnabled());
}

void TestTForm1::installStartsAVerifiedPackageAfterAnUninstall()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "2.0"}, {"fn", "alpha.msi"},
                                      {"productcode", Code}});
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    QVERIFY(putBytes(prog(QStringLiteral("updrift/alpha.msi")), "package"));
    QVERIFY(m_signer->signFile(prog(QStringLiteral("updrift/alpha.msi"))));
    // The BRCT_FAKE_ENGINE program is copied into the system folder under the engine's file name,
    // where the window looks for it.
    QVERIFY(QFile::copy(QStringLiteral(BRCT_FAKE_ENGINE), tmp(QStringLiteral("sys/msiexec.exe"))));
    // A value under the uninstall key is what makes the window offer an uninstall.
    m_store->writeString(Installer::uninstallKey(Code), QStringLiteral("UninstallString"), QStringLiteral("x"));

    TForm1 &w = window();
    // Polls every 20 ms, at most 1500 times, that is 30000 ms, for the engine to remove the
    // registration.
    w.UninstallPollMilliseconds = 20;
    w.UninstallPolls = 1500;
    checkRow(0);
    // Yes to the uninstall offer, then Yes to the install question.
    m_messages.answers = {Messages::Yes, Messages::Yes};
    w.BtnFinish->trigger();
    QCOMPARE(texts(), (QStringList{UninstallOffer, QStringLiteral("Product was uninstalled successfully."),
                                   InstallQuestion}));
    // The engine got "/x" with the code and "/qn", one per line.
    QCOMPARE(fileBytes(tmp(QStringLiteral("engine.log"))), ("/x" + Code + "\n/qn\n").toUtf8());
    QCOMPARE(m_opened.contents, QList<QByteArray>{"package"});

    // Without a registration there is no offer; a No to the question starts nothing.
    m_messages.entries.clear();
    m_opened.clear();
    // The engine removed the registration, so no offer is made; No to the question.
    m_messages.answers = {Messages::No};
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{InstallQuestion});
    QVERIFY(m_opened.urls.isEmpty());

    // An empty or malformed product code never reaches the registrations or the engine.
    m_store->writeString(Installer::uninstallKey(QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
                         QStringLiteral("UninstallString"), QStringLiteral("x"));
    for (const QString &code : {QString(), QStringLiteral("{00000000-0000-0000-0000-000000000000} /i")}) {
        // Column 6 of the row is set as the product code the install reads.
        row(0)->setText(6, code);
        m_messages.entries.clear();
        m_messages.answers = {Messages::No};
        w.BtnFinish->trigger();
        QCOMPARE(texts(), QStringList{InstallQuestion});
    }
    // The log is unchanged, so neither bad code reached the engine.
    QCOMPARE(fileBytes(tmp(QStringLiteral("engine.log"))), ("/x" + Code + "\n/qn\n").toUtf8());
}

void TestTForm1::installStartsTheVerifiedBytesFromAPrivateCopy()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "2.0"}, {"fn", "alpha.msi"}});
    const QString package = prog(QStringLiteral("updrift/alpha.msi"));
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    QVERIFY(putBytes(package, "signed package"));
    QVERIFY(m_signer->signFile(package));
    TForm1 &w = window();
    checkRow(0);
    m_messages.defaultAnswer = Messages::Yes;
    // Another process replaces the download just after the check, as the opener starts.
    m_opened.swapPath = package;
    m_opened.swapBytes = "planted package";
    QStringList folders;
    // Each run restores the signed bytes, installs, and checks that the opened file holds them
    // despite the swap, under the name alpha.msi, and is not a link.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(putBytes(package, "signed package"));
        m_messages.entries.clear();
        w.BtnFinish->trigger();
        QCOMPARE(texts(), QStringList{InstallQuestion});
        QCOMPARE(m_opened.urls.size(), run + 1);
        QCOMPARE(m_opened.contents[run], QByteArray("signed package"));
        const QFileInfo copy(m_opened.urls[run].toLocalFile());
        QCOMPARE(copy.fileName(), QStringLiteral("alpha.msi"));
        QVERIFY(!copy.isSymLink());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(copy.absolutePath()).constData(), &st), 0);
        // st_mode & 07777 keeps the permission and special bits, so 0700 also rules out setuid,
        // setgid and sticky.
        QCOMPARE(int(st.st_mode & 07777), 0700);
        // The copy's folder is owned by the effective user.
        QCOMPARE(st.st_uid, ::geteuid());
        folders << copy.absolutePath();
    }
    QVERIFY(folders[0] != folders[1]); // a fresh folder for every start
}

void TestTForm1::installRefusesAPackageWithoutAValidSignature_data()
{
    QTest::addColumn<QByteArray>("signature"); // "<none>": no signature file
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray("<none>") << false << QStringLiteral("The update package has no signature.");
    QTest::newRow("damaged") << QByteArray(64, 'x') << false
                             << QStringLiteral("The update package's signature is not valid.");
    QTest::newRow("other key") << QByteArray() << true << QStringLiteral("The update package's signature is not valid.");
    // "short" is 5 bytes, not the 64 of an Ed25519 signature.
    QTest::newRow("wrong length") << QByteArray("short") << false
                                  << QStringLiteral("The update package's signature is not valid.");
}

void TestTForm1::installRefusesAPackageWithoutAValidSignature()
{
    QFETCH(QByteArray, signature);
    QFETCH(bool, otherKey);
    QFETCH(QString, reason);
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "2.0"}, {"fn", "alpha.msi"},
                                      {"productcode", Code}});
    const QString package = prog(QStringLiteral("updrift/alpha.msi"));
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    QVERIFY(putBytes(package, "package"));
    if (otherKey)
        QVERIFY(PackageSigner().signFile(package));
    else if (signature != "<none>")
        QVERIFY(putBytes(package + QStringLiteral(".sig"), signature));
    // The engine is present and the registration exists, so an uninstall before the refusal would
    // show in engine.log.
    QVERIFY(QFile::copy(QStringLiteral(BRCT_FAKE_ENGINE), tmp(QStringLiteral("sys/msiexec.exe"))));
    m_store->writeString(Installer::uninstallKey(Code), QStringLiteral("UninstallString"), QStringLiteral("x"));

    TForm1 &w = window();
    checkRow(0);
    // Every question is answered Yes, so only the signature check can stop the install.
    m_messages.defaultAnswer = Messages::Yes;
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("The update for Alpha was not installed. ") + reason
                                  + QStringLiteral(" Please use \"Get Update\" again.")});
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(!QFile::exists(tmp(QStringLiteral("engine.log")))); // nothing uninstalled
    // The registration is still in place.
    QVERIFY(m_store->keyExists(Installer::uninstallKey(Code)));
}

void TestTForm1::installReportsAnUninstallThatDoesNotFinish()
{
    product(QStringLiteral("Alpha"), {{"version1", "1.0"}, {"version2", "2.0"}, {"fn", "alpha.msi"},
                                      {"productcode", Code}});
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    QVERIFY(putBytes(prog(QStringLiteral("updrift/alpha.msi")), "package"));
    QVERIFY(m_signer->signFile(prog(QStringLiteral("updrift/alpha.msi"))));
    m_store->writeString(Installer::uninstallKey(Code), QStringLiteral("UninstallString"), QStringLiteral("x"));
    TForm1 &w = window();
    // 1 ms times 3 polls keeps the failing wait short.
    w.UninstallPollMilliseconds = 1;
    w.UninstallPolls = 3;
    checkRow(0);

    // A system folder that is not there.
    m_messages.defaultAnswer = Messages::Yes;
    // A system folder that does not exist is reported before any uninstall offer.
    m_store->writeString(Updater, QStringLiteral("systemfolder"), tmp(QStringLiteral("nowhere")));
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("The system folder %1 cannot be found.").arg(tmp(QStringLiteral("nowhere")))});
    m_store->writeString(Updater, QStringLiteral("systemfolder"), tmp(QStringLiteral("sys")));

    // No engine in the system folder.
    m_messages.entries.clear();
    // The folder exists but holds no engine; the offer is made, then the missing engine is
    // reported.
    w.BtnFinish->trigger();
    QCOMPARE(texts(), (QStringList{UninstallOffer, QStringLiteral(
                                       "Could not locate the Windows Installer Engine. Please uninstall product using "
                                       "the Add/Remove Programs icon in the Windows Control Panel ")}));

    // An engine that leaves the registration in place.
    m_messages.entries.clear();
    // With KEEP set the engine leaves the registration, so the polls run out; the failure is
    // reported, yet the question is asked and the package opened.
    qputenv("UPDRIFT_TEST_ENGINE_KEEP", "1");
    QVERIFY(QFile::copy(QStringLiteral(BRCT_FAKE_ENGINE), tmp(QStringLiteral("sys/msiexec.exe"))));
    w.BtnFinish->trigger();
    QCOMPARE(texts(), (QStringList{UninstallOffer, QStringLiteral("Product was not uninstalled successfully."),
                                   InstallQuestion}));
    QCOMPARE(m_opened.urls.size(), 1);

    // An empty uninstall string.
    m_messages.entries.clear();
    // An empty uninstall string is reported after the offer.
    m_store->writeString(Installer::uninstallKey(Code), QStringLiteral("UninstallString"), QString());
    w.BtnFinish->trigger();
    QCOMPARE(texts(), (QStringList{UninstallOffer, QStringLiteral(
                                       "Could not read uninstall string from registry. Please uninstall product using "
                                       "the Add/Remove Programs icon in the Windows Control Panel.")}));
}

void TestTForm1::installNeverUpdatesTheUpdaterItself()
{
    // A product bearing the updater's own name must be refused, with the path of its package named
    // instead of opened.
    product(QStringLiteral("Freshmoor"), {{"version1", "1.0"}, {"version2", "1.1"}, {"fn", "fm.msi"}});
    QVERIFY(QDir().mkpath(prog(QStringLiteral("updrift"))));
    QVERIFY(putBytes(prog(QStringLiteral("updrift/fm.msi")), "package"));
    QVERIFY(m_signer->signFile(prog(QStringLiteral("updrift/fm.msi"))));
    TForm1 &w = window();
    checkRow(0);
    m_messages.defaultAnswer = Messages::Yes;
    w.BtnFinish->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("Freshmoor needs to first be closed before upgrading.\n\r"
                                                 "First, close Freshmoor and then run the installation \n\r"
                                                 "file named fm.msi\n\rlocated at ")
                                  + prog(QStringLiteral("updrift/fm.msi"))});
    QVERIFY(m_opened.urls.isEmpty());
}

void TestTForm1::helpAndAboutBoxes()
{
    // Help pages are copied from the source tree into the program folder, where the help window
    // opens them.
    const QString shipped = qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/data/help/updrift.hlp/");
    QVERIFY(QDir().mkpath(prog(QStringLiteral("help/updrift.hlp"))));
    for (const char *page : {"1.html", "2.html", "index.html"})
        QVERIFY(QFile::copy(shipped + QLatin1String(page), prog(QStringLiteral("help/updrift.hlp/")) + QLatin1String(page)));
    TForm1 &w = window();
    // The window's help opens page 1, and the settings dialog's help moves the same help window to
    // page 2.
    w.BtnHelp->trigger();
    QVERIFY(HelpWindow::existing());
    QCOMPARE(HelpWindow::existing()->currentPage(), prog(QStringLiteral("help/updrift.hlp/1.html")));
    TSettings dialog(*m_store, *m_protection);
    dialog.BtnHelp->click();
    QCOMPARE(HelpWindow::existing()->currentPage(), prog(QStringLiteral("help/updrift.hlp/2.html")));
    HelpWindow::existing()->close();

    w.BtnNote->trigger();
    // BtnNote shows the about box as an Information box.
    QCOMPARE(texts(), QStringList{QStringLiteral("Brindlecote Freshmoor\nVersion 1.1")});
    QCOMPARE(m_messages.entries[0].kind, Messages::Kind::Information);
    // Exit hides the window.
    w.BtnExit->trigger();
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TestTForm1)
#include "test_tform1.moc"
