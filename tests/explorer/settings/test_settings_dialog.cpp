// The settings dialog over a temporary program folder and registry: what it shows, what
// "&Update" writes, the rule-base editor round trip, template browsing and help contexts.
#include "explorer/settings/tsettingsfrm.h"
#include "explorer/shared/rulebase.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Each slot builds a fresh TsettingsFrm against the temporary program folder and registry file set
// up once in initTestCase, and init empties both the registry and the recorded messages first, so
// no slot sees what an earlier one stored.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        // Both variables are set before RuleBase::filePath is called in the loop below, so the
        // rule-base files are created in the temporary folder the dialog later lists.
        qputenv("BRCT_PROGRAM_FOLDER", (m_program.path() + QStringLiteral("/")).toUtf8());
        m_registry = m_program.filePath(QStringLiteral("registry.ini"));
        qputenv("BRCT_REGISTRY", m_registry.toUtf8());
        // Application messages go to m_messages, so tests can compare their kinds and texts;
        // cleanupTestCase unhooks the recorder before the member is destroyed.
        setAppMessages(&m_messages);
        QDir(m_program.path()).mkpath(QStringLiteral("Required"));
        // These two empty rule-base files are the two items scname offers and the names a typed
        // schema is checked against.
        for (const char *name : {"Office", "Legal"})
            QFile(RuleBase::filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    }
    void cleanupTestCase() { setAppMessages(nullptr); }
    void init()
    {
        // Only the registry file is removed; the rule-base files and the templates folder the
        // dialog creates stay for the later slots.
        QFile::remove(m_registry);
        m_messages.entries.clear();
    }

    // With an empty registry the dialog shows the defaults below and raises no message; an empty
    // scname text over two items means no schema is preselected.
    void nothingStoredShowsTheDefaults()
    {
        TsettingsFrm dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("KOVA Builder Office Settings"));
        // The templates folder exists once a dialog has been built, which
        // templateBrowsingAndRefusedPaths needs in order to create page.htm inside it.
        QVERIFY(QDir(m_program.filePath(QStringLiteral("templates"))).exists());
        QCOMPARE(dialog.PageControl1->currentIndex(), 0);
        QCOMPARE(dialog.bPathEdit->text(), QStringLiteral("/"));
        QVERIFY(dialog.cbLoc->isChecked());
        QVERIFY(dialog.rbtb->isChecked());
        QCOMPARE(dialog.rgVS->checkedId(), 1);
        QVERIFY(dialog.singleIndex->isChecked());
        QCOMPARE(dialog.columns->value(), 2);
        QCOMPARE(dialog.subDirectory->text(), QStringLiteral("meta_ndx"));
        QCOMPARE(dialog.indexFile->text(), QStringLiteral("metaindex"));
        QVERIFY(!dialog.useTemplates->isChecked());
        QVERIFY(dialog.sptEdit->text().isEmpty());
        QVERIFY(!dialog.autoSize->isChecked() && !dialog.multiLine->isChecked() && !dialog.protectName->isChecked());
        QCOMPARE(dialog.scname->currentText(), QString());
        QCOMPARE(dialog.scname->count(), 2);
        QVERIFY(m_messages.entries.isEmpty());

        // Close writes nothing; Update writes the defaults and the picked rule base.
        dialog.Button1Click();
        // pname is one of the values Update writes, so its absence shows that Button1Click stored
        // nothing.
        QVERIFY(!SettingsStore(m_registry).valueExists(RuleBase::keyPath, QStringLiteral("pname")));
        dialog.scname->setEditText(QStringLiteral("Legal"));
        // The rgVS button id is the number stored under "vs", so id 4 is expected as "4" below.
        dialog.rgVS->button(4)->setChecked(true);
        dialog.Button2Click();
        QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Settings have been updated.")});
        SettingsStore store(m_registry);
        // Legal has a rule-base file, so the typed name is accepted and stored as the schema.
        QCOMPARE(store.readString(RuleBase::keyPath, QStringLiteral("schema")), std::optional<QString>(QStringLiteral("Legal")));
        QCOMPARE(store.readString(SettingsValues::explorerKey, QStringLiteral("vs")), std::optional<QString>(QStringLiteral("4")));
        // Controls left untouched are still written, with their default values.
        QCOMPARE(store.readString(SettingsValues::explorerKey, QStringLiteral("loc")), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(store.readString(SettingsValues::indexKey, QStringLiteral("nc")), std::optional<QString>(QStringLiteral("2")));
    }

    // A stored "nc" that is no number is reported when the dialog opens and shown as the default
    // 2, yet Update writes the stored text back unless the user set the spin box first, even when
    // the rule editor ran in between.
    void aColumnsValueThatIsNoNumberIsKeptUntilTheUserChangesIt()
    {
        // What the user does before "&Update", and what "nc" holds afterwards.
        const struct {
            const char *name;
            // What is done to the dialog before Button2Click.
            std::function<void(TsettingsFrm &)> act;
            // The text "nc" must hold after the update.
            const char *stored;
        } cases[] = {
            {"untouched", [](TsettingsFrm &) {}, "many"},
            {"set to 4", [](TsettingsFrm &d) { d.columns->setValue(4); }, "4"},
            {"set to 4, then rules edited",
             [](TsettingsFrm &d) {
                 d.columns->setValue(4);
                 // A no-op editRules hook lets Button4Click run without the real editor, and the
                 // reload it triggers must not lose the columns value the user set.
                 d.editRules = [](QWidget *) {};
                 d.Button4Click();
             },
             "4"},
        };
        for (const auto &c : cases) {
            QFile::remove(m_registry);
            m_messages.entries.clear();
            {
                // The store goes out of scope at the end of the block, before the dialog opens the
                // same file.
                SettingsStore store(m_registry);
                store.writeString(SettingsValues::indexKey, QStringLiteral("nc"), QStringLiteral("many"));
                // usetemplates is stored as well, to show that the values after the failing one
                // are still read.
                store.writeString(SettingsValues::indexKey, QStringLiteral("usetemplates"), QStringLiteral("1"));
            }
            TsettingsFrm dialog;
            // The bad value is reported while the dialog is built, quoting the text found.
            QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("'many' is not a valid integer value")});
            QCOMPARE(dialog.columns->value(), 2);
            QVERIFY(dialog.useTemplates->isChecked());
            c.act(dialog);
            // The load message is dropped so that only Update's own message is compared.
            m_messages.entries.clear();
            dialog.Button2Click();
            QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Settings have been updated.")});
            QVERIFY2(SettingsStore(m_registry).readString(SettingsValues::indexKey, QStringLiteral("nc"))
                         == std::optional<QString>(QString::fromLatin1(c.stored)),
                     c.name);
        }
    }

    // Update warns and leaves the stored schema unchanged when the typed name has no rule-base
    // file, or is empty while a schema is stored; an existing name, or an empty name with nothing
    // stored, gives the plain confirmation.
    void aSchemaThatIsNotSavedIsNamed()
    {
        // The stored schema, the combo's text, and the line the update shows about it.
        const struct {
            // The schema written before the dialog opens; empty writes none.
            const char *stored;
            // The text put into scname before Update.
            const char *typed;
            const char *says; // empty: "Settings have been updated."
        } cases[] = {
            {"", "Missing", "Default Schema \"Missing\" was not saved: there is no rule base of that name in "},
            {"Office", "Missing", "Default Schema \"Missing\" was not saved: there is no rule base of that name in "},
            {"Office", "", "Default Schema was not saved: no name is given, so \"Office\" stays the default schema."},
            {"Office", "Legal", ""},
            {"", "", ""},
        };
        for (const auto &c : cases) {
            QFile::remove(m_registry);
            m_messages.entries.clear();
            // An empty stored name skips the write, so the dialog opens with no schema value at
            // all.
            if (*c.stored)
                SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("schema"), QString::fromLatin1(c.stored));
            TsettingsFrm dialog;
            dialog.scname->setEditText(QString::fromLatin1(c.typed));
            dialog.Button2Click();
            const QString typed = QString::fromLatin1(c.typed);
            // Each Update shows exactly one message, whether a warning or the confirmation.
            QCOMPARE(m_messages.entries.size(), 1);
            if (*c.says) {
                QCOMPARE(m_messages.entries.first().kind, Messages::Kind::Warning);
                const QString text = m_messages.entries.first().text;
                // A warning begins with the confirmation line and CRLF, then lists what was not
                // saved; the expected text stops before the folder the message names, so it is
                // matched with contains.
                QVERIFY2(text.startsWith(QStringLiteral("Settings have been updated, except:\r\n")), qPrintable(text));
                QVERIFY2(text.contains(QString::fromLatin1(c.says)), qPrintable(text));
            } else {
                QCOMPARE(m_messages.texts(), QStringList {QStringLiteral("Settings have been updated.")});
            }
            const std::optional<QString> schema = SettingsStore(m_registry).readString(RuleBase::keyPath, QStringLiteral("schema"));
            // Among the typed names only Legal has a rule-base file, so the stored schema becomes
            // Legal there and otherwise stays as stored; for example stored Office with typed
            // Missing leaves Office.
            QCOMPARE(schema.value_or(QString()), QString::fromLatin1(typed == QStringLiteral("Legal") ? "Legal" : c.stored));
        }
    }

    // Button4Click calls the editRules hook and then reads the rule-base values back from the
    // store, so the dialog shows what the editor wrote and not the unsaved unchecking of autoSize.
    void editRulesShowsWhatTheEditorLeft()
    {
        SettingsStore(m_registry).writeString(RuleBase::keyPath, QStringLiteral("autosize"), QStringLiteral("1"));
        TsettingsFrm dialog;
        QVERIFY(dialog.autoSize->isChecked());
        dialog.scname->setEditText(QStringLiteral("Office"));
        dialog.autoSize->setChecked(false);
        int ran = 0;
        // Whatever this hook writes to the store is what the dialog must show once Button4Click
        // returns.
        dialog.editRules = [&](QWidget *) {
            ++ran;
            SettingsStore store(m_registry);
            store.writeString(RuleBase::keyPath, QStringLiteral("schema"), QStringLiteral("Legal"));
            store.writeString(RuleBase::keyPath, QStringLiteral("pname"), QStringLiteral("1"));
        };
        dialog.Button4Click();
        QCOMPARE(ran, 1);
        QCOMPARE(dialog.scname->currentText(), QStringLiteral("Legal"));
        // The reload selects the existing Legal item instead of adding a third one.
        QCOMPARE(dialog.scname->count(), 2);
        QVERIFY(dialog.autoSize->isChecked()); // read again because it exists
        QVERIFY(dialog.protectName->isChecked());
    }

    // Both template browse buttons go through the chooseFiles hook with a FileChoice giving the
    // folder, the preselected file and the default suffix, and the path it returns fills the
    // matching edit; a template path with a parent step then makes Update fail.
    void templateBrowsingAndRefusedPaths()
    {
        const QString current = m_program.filePath(QStringLiteral("templates/page.htm"));
        QFile(current).open(QIODevice::WriteOnly);
        TsettingsFrm dialog;
        QList<FileChoice> asked;
        dialog.chooseFiles = [&](QWidget *, const FileChoice &c) {
            asked << c;
            return QStringList {QStringLiteral("/srv/templates/chosen.html")};
        };
        dialog.sptEdit->setText(current);
        dialog.sptEditButtonClick();
        dialog.mptdEditButtonClick();
        QCOMPARE(asked.size(), 2);
        // Folder, file name and suffix come from the current sptEdit path, page.htm inside the
        // templates folder.
        QCOMPARE(asked.at(0).folder, m_program.path() + QStringLiteral("/templates"));
        QCOMPARE(asked.at(0).fileName, QStringLiteral("page.htm"));
        QCOMPARE(asked.at(0).defaultSuffix, QStringLiteral("htm"));
        QCOMPARE(asked.at(1).fileName, QString()); // nothing to preselect
        QCOMPARE(dialog.sptEdit->text(), QStringLiteral("/srv/templates/chosen.html"));
        QCOMPARE(dialog.mptdEdit->text(), QStringLiteral("/srv/templates/chosen.html"));

        // A parent step in mptc makes Update report a single error instead of the confirmation.
        dialog.mptcEdit->setText(QStringLiteral("/srv/templates/../../etc/page.htm"));
        dialog.Button2Click();
        QCOMPARE(m_messages.entries.size(), 1);
        QCOMPARE(m_messages.entries.at(0).kind, Messages::Kind::Error);
        // The registry was emptied in init, so the missing mptc shows the refused Update stored
        // nothing for it.
        QVERIFY(!SettingsStore(m_registry).valueExists(SettingsValues::indexKey, QStringLiteral("mptc")));
    }

    // The context changes with the inner BuilderPages tab on page 1 (403 against 7404), so every
    // case sets both tab indexes before asking.
    void helpFollowsTheActiveTab()
    {
        TsettingsFrm dialog;
        const struct {
            int page, inner, context;
        } cases[] = {{0, 0, 7741}, {1, 0, 403}, {1, 1, 7404}, {2, 1, 7744}};
        for (const auto &c : cases) {
            dialog.PageControl1->setCurrentIndex(c.page);
            dialog.BuilderPages->setCurrentIndex(c.inner);
            QCOMPARE(dialog.helpContext(), c.context);
        }
    }

private:
    // Holds the program folder, the registry file and the rule bases for the whole run, and is
    // deleted with the test object.
    QTemporaryDir m_program;
    QString m_registry;
    // Records each message's kind and text; texts() returns the texts alone.
    RecordingMessages m_messages;
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
