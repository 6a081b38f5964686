// The builder's side of the vocabularies: its options in the settings store and the
// growth of a lookup list when focus leaves its combo.
#include "explorer/shared/buildersettings.h"
#include "explorer/builder/tkbform.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "vocabtestutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {
// Settings key the builder form reads its options from; init deletes it, so each test starts with
// no stored option.
const QString Key = QStringLiteral("\\Software\\BRCT\\KOVAMSO");
}

// Each test builds a TkbForm over an emptied key and a new program folder; rec takes every
// message, so a test can assert that none was shown.
class TestVocabBuilder : public QObject {
    Q_OBJECT
    QTemporaryDir m_registry;
    std::unique_ptr<ProgramFolderFixture> pf;
    RecordingMessages rec;

    // Sends FocusOut straight to the combo, so the form's focus-out handling runs without a shown
    // window; the reason chooses whether a typed name is added.
    void leave(QComboBox *combo, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(combo, &out);
    }

private slots:
    void initTestCase()
    {
        qputenv("BRCT_REGISTRY", m_registry.filePath(QStringLiteral("registry.ini")).toUtf8());
        setAppMessages(&rec);
    }
    void cleanupTestCase() { setAppMessages(nullptr); }
    void init()
    {
        appSettings().deleteKey(Key);
        // A new fixture means a new temporary program folder, so lists written by one test do not
        // reach the next.
        pf = std::make_unique<ProgramFolderFixture>();
        rec.entries.clear();
    }

    void aFreshBuilderCreatesOnlyLlistAndPvocab()
    {
        {
            // The form lives in its own block so the store is read only after the form is gone.
            TkbForm form;
            QVERIFY(!form.CheckBox2->isChecked() && !form.CheckBox3->isChecked() && !form.CheckBox4->isChecked());
            QVERIFY(!form.rblank->isChecked());
            QCOMPARE(CurrentVocabulary, QStringLiteral("default"));
            QCOMPARE(LookupListAppend, QStringLiteral("1"));
            QCOMPARE(form.Edit7->currentText(), QStringLiteral("en-us"));
        }
        QStringList names = appSettings().valueNames(Key);
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, (QStringList{QStringLiteral("llist"), QStringLiteral("pvocab")}));
        QCOMPARE(appSettings().readString(Key, QStringLiteral("pvocab")), QStringLiteral("default"));
    }

    void presentOptionsAreAppliedAndKept()
    {
        appSettings().writeString(Key, QStringLiteral("multiline"), QStringLiteral("1"));
        appSettings().writeString(Key, QStringLiteral("rblank"), QStringLiteral("1"));
        appSettings().writeString(Key, QStringLiteral("pvocab"), QStringLiteral("geo"));
        {
            TkbForm form;
            QVERIFY(form.CheckBox3->isChecked());
            // A stored multiline of 1 ticks CheckBox3 and makes the grid rows 28 pixels high.
            QCOMPARE(form.grid1->verticalHeader()->defaultSectionSize(), 28);
            QVERIFY(form.rblank->isChecked());
            QCOMPARE(CurrentVocabulary, QStringLiteral("geo"));
            // Unticked here, rblank reads 0 once the form is gone, while multiline, never touched,
            // keeps its 1.
            form.rblank->setChecked(false);
        }
        QCOMPARE(appSettings().readString(Key, QStringLiteral("rblank")), QStringLiteral("0"));
        QCOMPARE(appSettings().readString(Key, QStringLiteral("multiline")), QStringLiteral("1"));
    }

    void leavingACompanyAddsANewNameToItsList()
    {
        pf->write(QStringLiteral("lists/company.txt"), "Zeta\r\nacme\r\n");
        TkbForm form;
        QCOMPARE(form.Edit6->count(), 2);
        // ACME differs from acme only in case, and the file stays as it was: no duplicate is
        // added.
        form.Edit6->setEditText(QStringLiteral("ACME"));
        leave(form.Edit6);
        QCOMPARE(pf->read(QStringLiteral("lists/company.txt")), QByteArray("Zeta\r\nacme\r\n"));
        form.Edit6->setEditText(QStringLiteral("Bet"));
        // Another window taking the focus is no move to another field: the half-typed
        // value is not added.
        leave(form.Edit6, Qt::ActiveWindowFocusReason);
        QCOMPARE(pf->read(QStringLiteral("lists/company.txt")), QByteArray("Zeta\r\nacme\r\n"));
        form.Edit6->setEditText(QStringLiteral("Beta"));
        leave(form.Edit6, Qt::MouseFocusReason);
        // A mouse focus change counts as leaving the field: Beta goes in and the file is rewritten
        // sorted without regard to case.
        QCOMPARE(pf->read(QStringLiteral("lists/company.txt")), QByteArray("acme\r\nBeta\r\nZeta\r\n"));
        QVERIFY(rec.entries.isEmpty());
    }

    void withLlistZeroNothingIsAdded()
    {
        appSettings().writeString(Key, QStringLiteral("llist"), QStringLiteral("0"));
        TkbForm form;
        form.edit3->setEditText(QStringLiteral("Medical"));
        leave(form.edit3);
        // The fixture reads a file it cannot open as <missing>: with llist 0 no category file is
        // made.
        QCOMPARE(pf->read(QStringLiteral("lists/category.txt")), QByteArray("<missing>"));
        QCOMPARE(form.edit3->count(), 0);
    }
};

QTEST_MAIN(TestVocabBuilder)
#include "test_vocabbuilder.moc"
