/*
 * Runs the Get Update step: each checked product has its offered package and version recorded in
 * the settings store. Its package is then located by a long listing of its server folder and
 * downloaded in binary mode into the download folder, followed by its .sig file. The pair is then
 * checked against the public key. A DirList connection made for each product picks up the listed
 * size, which becomes the expected download size and also updates the product's row. A failure
 * tied to one product adds it to a report list and the loop moves on. No products, no checked
 * product, a folder that cannot be created or a package not found on the server end the whole run
 * through report.stop.
 */
#include "updater/updatedownload.h"

#include "platform/ftpclient.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "platform/signaturecheck.h"
#include "updater/updaterview.h"
#include "updater/versionfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
const QString AppCaption = QStringLiteral("Brindlecote Freshmoor");
}

UpdateDownload::UpdateDownload(FtpClient &ftp, Messages &messages, SettingsStore &store, UpdaterView &view)
    : m_ftp(ftp), m_messages(messages), m_store(store), m_view(view)
{
}

// Concatenated directly, so "/opt/fm/" gives "/opt/fm/updrift"; UpdateInstall::packagePath builds
// on this same value, so both steps agree on where packages live.
QString UpdateDownload::downloadFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("updrift");
}

DownloadReport UpdateDownload::run(QList<Product> &products, const ServerSettings &server,
                                   const QString &programFolder, const QString &publicKeyPath)
{
    DownloadReport report;
    if (products.isEmpty()) {
        m_messages.warning(QStringLiteral("You have no product(s) installed."));
        report.stop = DownloadReport::Stop::NoProducts;
        return report;
    }
    // Tested up front so that nothing is written to the store when no product is selected.
    if (std::none_of(products.cbegin(), products.cend(), [](const Product &p) { return p.checked; })) {
        m_messages.warning(QStringLiteral(
            "You need to first select a program by clicking in the checkbox to the left of the product name."));
        report.stop = DownloadReport::Stop::NoneChecked;
        return report;
    }

    const QString folder = downloadFolder(programFolder);
    for (int row = 0; row < products.size(); ++row) {
        if (m_view.stopRequested())
            break;
        Product &product = products[row];
        if (!product.checked)
            continue;
        // The offer is recorded before the download, whether or not it succeeds.
        try {
            RegistryKey key(m_store, UpdaterSettings::Key + QLatin1Char('\\') + product.name);
            key.writeString(QStringLiteral("fn"), product.package);
            key.writeString(QStringLiteral("version2"), product.available);
        } catch (const SettingsError &) {
            // A store failure is only warned about; the download itself goes on.
            m_messages.warning(QStringLiteral("Could not open registry key"));
        }

        // Failing to create the folder ends the whole run, since no later product could be saved
        // there either.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            m_messages.error(QStringLiteral("Cannot create directory ") + folder);
            report.stop = DownloadReport::Stop::NoFolder;
            return report;
        }
        // An empty or path-like name would make the folder itself, or a file outside it, the target.
        if (!VersionFile::isBareFileName(product.package)) {
            m_messages.error(QStringLiteral("The update package name \"%1\" for %2 is not a plain file name. "
                                            "Please run Check first.")
                                 .arg(product.package, product.name));
            report.failed << product.name;
            continue;
        }
        const QString localFile = folder + QLatin1Char('/') + product.package;
        const QString localSignature = localFile + QStringLiteral(".sig");
        // Earlier copies of the package and its signature are removed, so a failed transfer cannot
        // leave an old pair that later passes as this one.
        QFile::remove(localFile);
        QFile::remove(localSignature);

        // Every transfer field is set again for each product, because the signature fetch below
        // rewrites RemoteFile, LocalFile, ExpectedSize and MaximumSize.
        server.applyTo(m_ftp);
        m_ftp.LocalFile = localFile;
        m_ftp.RemotePath = product.serverFolder();
        m_ftp.RemoteFile = product.package;
        m_ftp.Mode = FtpClient::TransferMode::Binary;
        m_ftp.ExpectedSize = -1;
        m_ftp.MaximumSize = -1;

        // Phase 0 while the folder is listed, 1 while the package is fetched.
        m_view.setTransferState(row, 0);
        m_view.showProgress();
        qint64 listedSize = -1;
        // Each non-directory entry the listing reports overwrites listedSize, so when several
        // files are listed the last one's size is used; listedSize stays -1 when only folders, or
        // nothing, are listed.
        const auto listed = QObject::connect(&m_ftp, &FtpClient::DirList,
                                             [&](const QString &, const QDateTime &, qint64 size, bool isDir) {
                                                 if (isDir)
                                                     return;
                                                 listedSize = size;
                                                 product.size = QString::number(size);
                                                 m_view.setDownloadTotal(size);
                                                 m_view.productChanged(row);
                                             });
        bool found = true;
        try {
            m_ftp.logon();
            m_ftp.listDirectoryLong();
        } catch (const FtpError &) {
            found = false;
        }
        // Dropped right after the listing, so a listing for a later product cannot write into this
        // product's captured row and reference.
        QObject::disconnect(listed);
        // Not finding the package ends the whole run, not just this product, unless a stop was
        // requested, which only leaves the loop.
        if (!found || listedSize < 0) {
            m_ftp.logoff();
            if (m_view.stopRequested())
                break;
            m_view.setCaption(AppCaption);
            m_messages.error(QStringLiteral("Unable to locate update on server"));
            m_view.hideProgress();
            m_view.setBusyCursor(false);
            m_view.setTransferState(row, 0);
            report.stop = DownloadReport::Stop::NotOnServer;
            return report;
        }
        m_view.setTransferState(row, 1);

        m_view.setCaption(QStringLiteral("Getting update for ") + product.name + QStringLiteral("."));
        m_ftp.ExpectedSize = listedSize;
        try {
            m_ftp.download();
            m_view.hideProgress();
        } catch (const FtpError &) {
            // The session is closed here only on failure; on success it stays open for the
            // signature fetch.
            m_ftp.logoff();
            if (!m_view.stopRequested())
                m_messages.error(QStringLiteral("Unable to get update file for ") + product.name);
            m_view.hideProgress();
            report.failed << product.name;
            continue;
        }

        // The signature travels beside the package; Install refuses a package without one.
        m_ftp.RemoteFile = product.package + QStringLiteral(".sig");
        m_ftp.LocalFile = localSignature;
        m_ftp.ExpectedSize = -1;
        m_ftp.MaximumSize = MaxSignatureSize;
        bool signatureFetched = true;
        try {
            m_ftp.download();
        } catch (const FtpError &) {
            signatureFetched = false;
        }
        m_view.hideProgress();
        m_ftp.logoff();
        // The stop test comes after the log-off, so the session is closed before the loop is left.
        if (m_view.stopRequested())
            break;
        if (!signatureFetched) {
            report.withoutSignature << product.name;
            m_messages.error(QStringLiteral("Unable to get the signature of the update for ") + product.name);
            continue;
        }
        // Install checks it again; only a package that passes now is said to be ready.
        const SignatureCheck::Result checked = SignatureCheck(publicKeyPath).verify(localFile, localSignature);
        // Any result other than Valid puts the product in unverified, and both files stay in the
        // download folder.
        if (checked == SignatureCheck::Result::Valid) {
            report.downloaded << product.name;
        } else {
            report.unverified << product.name;
            m_messages.error(QStringLiteral("The update for %1 cannot be installed. %2")
                                 .arg(product.name, SignatureCheck::describe(checked)));
        }
    }
    // Reached once the loop ends, whether it ran out or was stopped; the early returns above set
    // their own transfer state instead.
    m_view.setTransferState(-1, 0);
    // The Install prompt appears only when at least one package passed its signature check and no
    // stop was requested.
    if (!report.downloaded.isEmpty() && !m_view.stopRequested())
        m_messages.ask(Messages::Kind::Confirmation, QStringLiteral("Select \"Install\" to install the update."),
                       Messages::Ok);
    return report;
}
