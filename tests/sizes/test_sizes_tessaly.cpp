// Every window of the explorer program at its first size shows its texts whole.
#include "tests/sizes/sizecheck.h"

#include "explorer/builder/spellcheckdialog.h"
#include "explorer/builder/thesaurusdialog.h"
#include "explorer/builder/tkbform.h"
#include "explorer/common/aboutbox.h"
#include "explorer/common/elidinglabel.h"
#include "explorer/common/loadform.h"
#include "explorer/common/upbf.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/contentsindex/tedprofdlg.h"
#include "explorer/contentsindex/tmetaidxform.h"
#include "explorer/contentsindex/tmidxsettings.h"
#include "explorer/packages/tform1.h"
#include "explorer/packages/tpass.h"
#include "explorer/packages/tunpakdlg.h"
#include "explorer/search/tmetasrchform.h"
#include "explorer/settings/tsettingsfrm.h"
#include "explorer/verify/tkvform1.h"
#include "explorer/verify/tkvprerepform.h"
#include "explorer/verify/tpoledit.h"
#include "explorer/vocabulary/tsbld.h"
#include "explorer/vocabulary/tsrchfrm.h"
#include "explorer/vocabulary/tsrchfrm2.h"
#include "explorer/vocabulary/tstm.h"
#include "explorer/vocabulary/tsubjtree.h"
#include "explorer/window/startup.h"
#include "explorer/window/texpform.h"
#include "platform/help.h"
#include "platform/helpwindow.h"
#include "platform/messages.h"
#include "platform/spelling.h"

#include <QLineEdit>
#include <QTemporaryDir>

using Factory = std::function<QWidget *()>;
// Registers the factory type so QTest data columns can hold it; each row builds its window only
// when its test runs.
Q_DECLARE_METATYPE(Factory)

class TestSizesTessaly : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary folder must exist before its paths are handed out.
        QVERIFY(m_registry.isValid());
        // Settings written while the windows open go to a file in the temporary folder.
        qputenv("BRCT_REGISTRY", m_registry.filePath(QStringLiteral("registry.ini")).toUtf8());
        // The program folder points at the build output, with a trailing slash.
        qputenv("BRCT_PROGRAM_FOLDER", qgetenv("BRCT_BIN_DIR") + "/");
        // The test font is set before any window is built, so every window measures with it.
        useTestFont();
        createLongLivedWindows();
        // The user dictionary lives in the temporary folder. The spelling and thesaurus rows
        // borrow these objects by reference, so they are built here to outlive each dialog.
        m_checker = std::make_unique<SpellChecker>(SpellChecker::defaultAffixPath(), SpellChecker::defaultDictionaryPath(),
                                                   m_registry.filePath(QStringLiteral("user.dic")));
        m_thesaurus = std::make_unique<Thesaurus>(Thesaurus::defaultIndexPath(), Thesaurus::defaultDataPath());
    }
    void cleanupTestCase() { destroyLongLivedWindows(); }

    void windowsShowTheirTexts_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("explorer") << Factory([] { return new TexpForm; });
        QTest::newRow("builder") << Factory([] { return new TkbForm; });
        QTest::newRow("search") << Factory([] { return new TmetaSrchForm; });
        QTest::newRow("verify") << Factory([] { return new TKVForm1; });
        QTest::newRow("verify report choice") << Factory([] { return new TkvPreRepForm; });
        QTest::newRow("rule-base editor") << Factory([] { return new Tpoledit; });
        QTest::newRow("contents index") << Factory([] { return new TmetaIdxForm; });
        // Rows that capture this pass fixture members, which outlive the windows made from them.
        QTest::newRow("contents output settings") << Factory([this] { return new Tmidxsettings(m_indexOptions); });
        QTest::newRow("index profile tags") << Factory([] { return new Tedprofdlg; });
        QTest::newRow("settings") << Factory([] { return new TsettingsFrm; });
        QTest::newRow("about") << Factory([] { return new TAboutBox; });
        QTest::newRow("wait") << Factory([] { return new Tloadform; });
        QTest::newRow("progress") << Factory([] { return new Tupbf; });
        QTest::newRow("package reader") << Factory([] { return new TForm1; });
        QTest::newRow("package password") << Factory([] { return new Tpass; });
        QTest::newRow("package selection") << Factory([] { return new Tunpakdlg; });
        QTest::newRow("subject selector builder") << Factory([] { return new TSbld; });
        QTest::newRow("subject tree manager") << Factory([] { return new Tstm; });
        QTest::newRow("subject tree") << Factory([this] { return new Tsubjtree(&m_subject); });
        QTest::newRow("value list editor") << Factory([] { return new TSrchFrm; });
        QTest::newRow("lookup list editor") << Factory([] { return new TSrchFrm2; });
        QTest::newRow("spelling") << Factory([this] {
            return new SpellCheckDialog(*m_checker, QStringLiteral("Teh quarterly reprot"));
        });
        QTest::newRow("thesaurus") << Factory([this] { return new ThesaurusDialog(*m_thesaurus, QStringLiteral("report")); });
        // The help window is one shared instance that showHelp creates. It is hidden so that
        // cutTextsAtFirstSize shows it again, and this test never deletes it.
        QTest::newRow("help") << Factory([] {
            showHelp(QStringLiteral("fscout.hlp"), 1);
            HelpWindow *help = HelpWindow::existing();
            help->hide();
            return static_cast<QWidget *>(help);
        });
    }

    void windowsShowTheirTexts()
    {
        QFETCH(Factory, make);
        QWidget *window = make();
        // The data tag names the screenshot file when screenshots are enabled.
        const QStringList cut = cutTextsAtFirstSize(window, QString::fromLatin1(QTest::currentDataTag()));
        // Every window except the shared help window belongs to this test and is deleted before
        // the result is checked, so a failure does not leave it behind.
        if (window != HelpWindow::existing())
            delete window;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

    void progressLineKeepsBothEndsOfALongPath()
    {
        Tupbf window;
        // The window must fit its texts both before and after the long status.
        QVERIFY(cutTextsAtFirstSize(&window, QStringLiteral("progress")).isEmpty());
        const int width = window.width();
        // This status is far wider than the window. The label must elide the middle and keep both
        // ends, without widening the window.
        const QString text = QStringLiteral("Opening Document: /home/someone/Shared Documents/")
            + QStringLiteral("Department of Long Folder Names/").repeated(6) + QStringLiteral("quarterly report.doc");
        // A temporary UpbfProgress on this window sets the status line.
        UpbfProgress(&window, nullptr).setStatus(text);
        QVERIFY(cutTextsAtFirstSize(&window, QStringLiteral("progress with a long path")).isEmpty());
        const auto *line = qobject_cast<ElidingLabel *>(window.StaticText1);
        QVERIFY(line);
        // The label keeps the full text; only shownText is shortened.
        QCOMPARE(line->text(), text);
        const QString shown = line->shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("Opening Document: /home")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("/quarterly report.doc")), qPrintable(shown));
        // The shortened text fits inside the label's content rectangle.
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
        QCOMPARE(window.width(), width);
    }

    void messageBoxesShowTheirTitles_data()
    {
        // Kinds are passed as int so that QTest can hold them without a registered type.
        QTest::addColumn<int>("kind");
        QTest::newRow("information") << int(Messages::Kind::Information);
        QTest::newRow("warning") << int(Messages::Kind::Warning);
        QTest::newRow("error") << int(Messages::Kind::Error);
        QTest::newRow("confirmation") << int(Messages::Kind::Confirmation);
    }

    void messageBoxesShowTheirTitles()
    {
        QFETCH(int, kind);
        QtMessages messages;
        // ask runs the modal box. The timer queued in cutTextsOfMessageBox checks the box and
        // closes it, and then ask returns.
        const QStringList cut = cutTextsOfMessageBox(
            [&] { messages.ask(Messages::Kind(kind), QStringLiteral("Done."), Messages::Ok); },
            QStringLiteral("message ") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

private:
    // Holds the registry file and user dictionary for the whole run; the folder is removed when
    // the fixture is destroyed.
    QTemporaryDir m_registry;
    // These members outlive the windows built from them in the data rows.
    IndexOutputSettings m_indexOptions;
    QLineEdit m_subject;
    std::unique_ptr<SpellChecker> m_checker;
    std::unique_ptr<Thesaurus> m_thesaurus;
};

QTEST_MAIN(TestSizesTessaly)
#include "test_sizes_tessaly.moc"
