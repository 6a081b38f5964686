/*
 * Edits the proxy and update-server log-on settings in a dialog with two tab pages, filled from
 * UpdaterSettings when the dialog is built. The password boxes are masked. Ok reads the stored
 * settings again and replaces only the six edited fields, so any other ServerSettings values keep
 * what the store holds. Cancel closes without writing anything.
 */
#include "updater/tsettings.h"

#include "platform/dataprotection.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "updater/updatersettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TSettings::TSettings(SettingsStore &store, const DataProtection &protection, QWidget *parent)
    : QDialog(parent), m_store(store), m_protection(protection)
{
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("Freshmoor - Settings"));
    // Builds a named line edit, masked when it holds a password.
    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", false);
    Edit3 = edit("Edit3", true);
    EditHost = edit("EditHost", false);
    EditUser = edit("EditUser", false);
    EditPassword = edit("EditPassword", true);

    Pages = new QTabWidget(this);
    // The pages are built without a parent; addTab gives them the tab widget as parent.
    auto *proxy = new QWidget;
    auto *proxyForm = new QFormLayout(proxy);
    proxyForm->addRow(QStringLiteral("Proxy &Server Address"), Edit1);
    proxyForm->addRow(QStringLiteral("&User Name"), Edit2);
    proxyForm->addRow(QStringLiteral("&Password"), Edit3);
    Pages->addTab(proxy, QStringLiteral("Proxy"));
    auto *server = new QWidget;
    auto *serverForm = new QFormLayout(server);
    serverForm->addRow(QStringLiteral("Update Server &Host"), EditHost);
    serverForm->addRow(QStringLiteral("FTP User &Name"), EditUser);
    serverForm->addRow(QStringLiteral("FTP Pass&word"), EditPassword);
    Pages->addTab(server, QStringLiteral("Update Server"));

    // Auto-default is off on every button, so Enter in any edit presses only Ok, the default
    // button, rather than a focused Help or Cancel.
    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BtnHelp = button("BtnHelp", QStringLiteral("&Help"), QStringLiteral("Select this button to open the help"));
    BtnAccept = button("BtnAccept", QStringLiteral("&Ok"), QStringLiteral("Accept changes and exit"));
    BtnStop = button("BtnStop", QStringLiteral("&Cancel"), QStringLiteral("Cancel without saving changes"));
    BtnAccept->setDefault(true);
    connect(BtnHelp, &QPushButton::clicked, this, &TSettings::BtnHelpClick);
    connect(BtnAccept, &QPushButton::clicked, this, &TSettings::BtnAcceptClick);
    connect(BtnStop, &QPushButton::clicked, this, &TSettings::BtnStopClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnAccept);
    buttons->addWidget(BtnStop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    // The size is the layout's preferred size, but never smaller than 300 by 164.
    setFixedSize(sizeHint().expandedTo(QSize(300, 164)));
    // FormCreate fills the edits, so it must run after they are created.
    FormCreate();
}

void TSettings::FormCreate()
{
    // When a password cannot be read, the other fields are still filled and the problem is shown
    // once.
    const ServerSettings s = UpdaterSettings(m_store, m_protection).read();
    Edit1->setText(s.proxyAddress);
    Edit2->setText(s.proxyUser);
    Edit3->setText(s.proxyPassword);
    EditHost->setText(s.host);
    EditUser->setText(s.user);
    EditPassword->setText(s.password);
    // Empty password boxes would otherwise look like passwords never set.
    if (!s.problem.isEmpty())
        appMessages().error(s.problem);
}

// Opens topic 2 of the same help file whose topic 1 the main window opens.
void TSettings::BtnHelpClick()
{
    showHelp(QStringLiteral("updrift.hlp"), 2, this);
}

void TSettings::BtnAcceptClick()
{
    UpdaterSettings settings(m_store, m_protection);
    // Reading the stored settings first keeps every field this dialog does not show.
    ServerSettings s = settings.read();
    s.proxyAddress = Edit1->text();
    s.proxyUser = Edit2->text();
    s.proxyPassword = Edit3->text();
    // Only the host is trimmed; user names and passwords keep any spaces as typed.
    s.host = EditHost->text().trimmed();
    s.user = EditUser->text();
    s.password = EditPassword->text();
    try {
        // The dialog closes after a failed write as well. A store error passes silently, while a
        // protection error is shown.
        settings.write(s);
    } catch (const SettingsError &) {
        // A store that cannot be written keeps its values; the dialog closes all the same.
    } catch (const ProtectionError &e) {
        appMessages().error(e.text() + QStringLiteral(" The passwords were not saved."));
    }
    accept();
}

void TSettings::BtnStopClick()
{
    // Nothing is written; the main window still rereads its proxy values afterwards.
    reject();
}
