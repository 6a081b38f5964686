/*
 * Runs the Install step for exactly one checked product. After the selection, version and
 * package-file checks, it verifies the package signature and may offer a silent uninstall of the
 * installed version through its uninstall registration and the installer engine. It then asks once
 * more and starts a staged copy of the verified bytes. signatureValid runs twice, before anything
 * is removed and again right before the start, and the bytes from the second call are the ones
 * staged. Early returns keep the default Stopped outcome unless they set another, and the
 * uninstall result is recorded without stopping the install.
 */
#include "updater/updateinstall.h"

#include "platform/installer.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/signaturecheck.h"
#include "updater/updatedownload.h"
#include "updater/updaterview.h"
#include "updater/versionfile.h"

#include <QFileInfo>
#include <QThread>

UpdateInstall::UpdateInstall(Messages &messages, SettingsStore &store, UpdaterView &view)
    : m_messages(messages), m_store(store), m_view(view)
{
}

// Built on UpdateDownload::downloadFolder, so Install looks exactly where Get Update wrote.
QString UpdateInstall::packagePath(const QString &programFolder, const QString &package)
{
    return UpdateDownload::downloadFolder(programFolder) + QLatin1Char('/') + package;
}

bool UpdateInstall::isSelf(const QString &productName)
{
    // An exact, case-sensitive match of two spellings; "freshmoor" is not taken as the updater
    // itself.
    return productName == QLatin1String("Freshmoor") || productName == QLatin1String("Fresh Moor");
}

// verify fills verified, and the caller stages whatever it holds, so the bytes started are the
// ones this check covered; on failure the reason is shown and the user is sent back to Get Update.
bool UpdateInstall::signatureValid(const Product &product, const QString &path, const InstallOptions &options,
                                   QByteArray &verified)
{
    const SignatureCheck check(options.publicKeyPath);
    const SignatureCheck::Result result = check.verify(path, path + QStringLiteral(".sig"), verified);
    if (result == SignatureCheck::Result::Valid)
        return true;
    m_messages.error(QStringLiteral("The update for %1 was not installed. %2 Please use \"Get Update\" again.")
                         .arg(product.name, SignatureCheck::describe(result)));
    return false;
}

bool UpdateInstall::waitForUninstall(const QString &productCode, const InstallOptions &options)
{
    const QString key = Installer::uninstallKey(productCode);
    // With the defaults, 360 polls of 500 ms wait up to 180 seconds, and events are let run
    // between polls.
    for (int n = 0; n < options.polls; ++n) {
        if (!m_store.keyExists(key))
            return true;
        QThread::msleep(static_cast<unsigned long>(options.pollMilliseconds));
        m_view.letEventsRun();
    }
    // A last look after the final sleep, so a removal during the last interval still counts; with
    // polls of 0 this is the only look.
    return !m_store.keyExists(key);
}

InstallReport UpdateInstall::run(const QList<Product> &products, const InstallOptions &options)
{
    InstallReport report;
    const Product *candidate = nullptr;
    int checked = 0;
    // Counts the checked products while remembering the first; more than one is refused below
    // rather than installing only the first.
    for (const Product &p : products) {
        if (!p.checked)
            continue;
        if (++checked == 1)
            candidate = &p;
    }
    if (checked == 0) {
        m_messages.warning(QStringLiteral("Please click in the checkbox for the file you want to install."));
        return report;
    }
    if (checked > 1) {
        m_messages.warning(QStringLiteral("You cannot install more than one product at a time."));
        return report;
    }
    const Product &product = *candidate;
    // The user gets this choice only when the versions match; confirming returns with the default
    // Stopped outcome.
    if (product.current == product.available
        && m_messages.confirm(QStringLiteral("You already have the latest version installed.  Do you want exit the "
                                             "installation? (recommended)")))
        return report;

    const QString path = packagePath(options.programFolder, product.package);
    // The bare-name test keeps a path-like package name from pointing outside the download folder;
    // a missing file sends the user back to Get Update.
    if (!VersionFile::isBareFileName(product.package) || !QFileInfo(path).isFile()) {
        m_messages.error(QStringLiteral("The install file is not available. Please use \"Get Update\"."));
        return report;
    }
    // For the updater's own product nothing is started: the user is told where the package lies
    // and the outcome is SelfUpdate.
    if (isSelf(product.name)) {
        const QString breakLine = QStringLiteral("\n\r");
        m_messages.information(QStringLiteral("Freshmoor needs to first be closed before upgrading.") + breakLine
                               + QStringLiteral("First, close Freshmoor and then run the installation ") + breakLine
                               + QStringLiteral("file named ") + product.package + breakLine
                               + QStringLiteral("located at ") + path);
        report.outcome = InstallReport::Outcome::SelfUpdate;
        return report;
    }
    // Checked before the signature, since the uninstall below looks for the installer engine in
    // this folder.
    if (!QFileInfo(options.systemFolder).isDir()) {
        m_messages.error(QStringLiteral("The system folder %1 cannot be found.").arg(options.systemFolder));
        return report;
    }
    // Nothing is removed for a package that could not be installed afterwards.
    QByteArray verified;
    if (!signatureValid(product, path, options, verified)) {
        report.outcome = InstallReport::Outcome::Refused;
        return report;
    }

    // Only a well-formed product code names a registration; an empty one never opens the parent key.
    const QString uninstallKey = Installer::uninstallKey(product.productCode);
    // All three must hold; with no registration, or when the user declines, the run skips straight
    // to the install question.
    if (Installer::isProductCode(product.productCode) && m_store.keyExists(uninstallKey)
        && m_messages.confirm(QStringLiteral("It is recommended that you uninstall before proceding.  Do you want "
                                             "perform a silent uninstallation? (recommended)"))) {
        QString uninstallString;
        try {
            uninstallString = m_store.readString(uninstallKey, QStringLiteral("UninstallString")).value_or(QString());
        } catch (const SettingsError &) {
        }
        // A read failure and an empty value are treated alike, and the run ends rather than
        // installing over the old version.
        if (uninstallString.isEmpty()) {
            m_messages.error(QStringLiteral("Could not read uninstall string from registry. Please uninstall product "
                                            "using the Add/Remove Programs icon in the Windows Control Panel."));
            return report;
        }
        if (!QFileInfo(Installer::enginePath(options.systemFolder)).isFile()) {
            m_messages.error(QStringLiteral("Could not locate the Windows Installer Engine. Please uninstall product "
                                            "using the Add/Remove Programs icon in the Windows Control Panel "));
            return report;
        }
        m_view.setBusyCursor(true);
        // The two flags are kept apart: an uninstall that started but whose registration is still
        // there after the wait counts as not uninstalled.
        report.uninstallStarted = Installer::startUninstall(options.systemFolder, product.productCode);
        report.uninstalled = waitForUninstall(product.productCode, options);
        m_view.setBusyCursor(false);
        // Either way the run goes on to the install question.
        if (report.uninstalled)
            m_messages.information(QStringLiteral("Product was uninstalled successfully."));
        else
            m_messages.error(QStringLiteral("Product was not uninstalled successfully."));
    }

    const QString question = QStringLiteral("%1 %2").arg(
        QStringLiteral("Information:"), QStringLiteral("Would you like to install the update now?  Make sure that ")
                                            + product.name + QStringLiteral(" is closed before updating"));
    // Only an explicit No declines; any other answer goes ahead.
    if (m_messages.ask(Messages::Kind::Confirmation, question, Messages::Yes | Messages::No) == Messages::No) {
        report.outcome = InstallReport::Outcome::Declined;
        return report;
    }
    // Checked again: the package may have been replaced during the wait.
    if (!signatureValid(product, path, options, verified)) {
        report.outcome = InstallReport::Outcome::Refused;
        return report;
    }
    // The bytes just checked are started, from a copy nobody else can change, never the
    // download itself, which may be replaced between the check and the start.
    QString error;
    const QString staged = Installer::stagePackage(verified, product.package, error);
    // An empty path means staging failed, and error then holds the reason shown to the user.
    if (staged.isEmpty()) {
        m_messages.error(QStringLiteral("The update for %1 was not installed. %2").arg(product.name, error));
        report.outcome = InstallReport::Outcome::NotStarted;
        return report;
    }
    // The outcome reflects only what startPackage reports.
    report.outcome = Installer::startPackage(staged) ? InstallReport::Outcome::Started
                                                     : InstallReport::Outcome::NotStarted;
    return report;
}
