// The windows of the list builder, the profile builder and the updater at their first sizes
// show their texts whole.
#include "tests/sizes/sizecheck.h"

#include "listbuilder/tselectfileform.h"
#include "platform/dataprotection.h"
#include "platform/settingsstore.h"
#include "profilebuilder/tmapedit.h"
#include "updater/tform1.h"
#include "updater/tsettings.h"

#include <QTemporaryDir>

using Factory = std::function<QWidget *()>;
// Registers the factory type with Qt's meta-type system so that QTest can carry it as a data
// column in windowsShowTheirTexts_data.
Q_DECLARE_METATYPE(Factory)

class TestSizesTools : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every row, so the store and key file it sets up are shared by all windows
    // built later.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useTestFont();
        // The registry file and program folder are named through environment variables, so each
        // window built later reads the store written below inside the temporary folder.
        qputenv("BRCT_REGISTRY", m_dir.filePath(QStringLiteral("registry.ini")).toUtf8());
        qputenv("BRCT_PROGRAM_FOLDER", qgetenv("BRCT_BIN_DIR") + "/");
        // Both objects live until the test object is destroyed, which matters because the updater
        // windows keep references to them.
        m_store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("registry.ini")));
        m_protection = std::make_unique<DataProtection>(m_dir.filePath(QStringLiteral("machine.key")));
        // One product, so that the updater's list has a row under its captions.
        const QString product = QStringLiteral("\\SOFTWARE\\BRCT\\Updater\\Alpha");
        // The key is created before its values are written; with no product the updater's list
        // would show only its captions.
        m_store->createKey(product);
        m_store->writeString(product, QStringLiteral("version1"), QStringLiteral("1.0"));
        m_store->writeString(product, QStringLiteral("f"), QStringLiteral("alpha"));
    }

    void windowsShowTheirTexts_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("list builder") << Factory([] { return new TSelectFileForm; });
        QTest::newRow("profile builder") << Factory([] { return new Tmapedit; });
        // The lambda captures this and is called only from windowsShowTheirTexts, after
        // initTestCase has filled m_store and m_protection.
        QTest::newRow("updater") << Factory([this] { return new TForm1(*m_store, *m_protection); });
        QTest::newRow("updater settings") << Factory([this] { return new TSettings(*m_store, *m_protection); });
    }

    void windowsShowTheirTexts()
    {
        QFETCH(Factory, make);
        // The unique_ptr deletes the window at the end of each row, even when QVERIFY2 returns
        // early.
        std::unique_ptr<QWidget> window(make());
        // The data tag names the window in the report; the texts that were cut come back one per
        // entry, and an empty list means none was cut.
        const QStringList cut = cutTextsAtFirstSize(window.get(), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<DataProtection> m_protection;
};

QTEST_MAIN(TestSizesTools)
#include "test_sizes_tools.moc"
