/*
 * Runs the Check step: for each product that names a version file, a fresh copy of that file is
 * downloaded into one shared local file, read, parsed, and its version compared with the installed
 * one. run owns the loop and the outcome for each product, while fetch owns one log-on, download
 * and log-off using the server settings. A product with no version file, and every product after a
 * stop request, lands in no list of the CheckReport; each other product lands in exactly one. A
 * refused product gets an error message and the loop moves on to the next.
 */
#include "updater/updatecheck.h"

#include "platform/ftpclient.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "updater/updaterview.h"
#include "updater/versionfile.h"

#include <QFile>

namespace {
// Two short lines and perhaps some notes: anything larger is not a version file.
constexpr qint64 MaxVersionFileSize = 64 * 1024;
} // namespace

UpdateCheck::UpdateCheck(FtpClient &ftp, Messages &messages, UpdaterView &view)
    : m_ftp(ftp), m_messages(messages), m_view(view)
{
}

// Every transfer field is set here rather than relied on, so nothing left by an earlier transfer
// on the same client carries over into this one.
bool UpdateCheck::fetch(const Product &product, const ServerSettings &server, const QString &localFile)
{
    server.applyTo(m_ftp);
    m_ftp.LocalFile = localFile;
    m_ftp.RemotePath = product.serverFolder();
    m_ftp.RemoteFile = product.versionFile;
    m_ftp.Mode = FtpClient::TransferMode::Ascii;
    m_ftp.ExpectedSize = -1;
    m_ftp.MaximumSize = MaxVersionFileSize;

    m_view.setBusyCursor(false);
    try {
        m_ftp.logon();
    } catch (const FtpError &) {
        // A failure after a stop request is taken as the user's doing and passes without a
        // message; run still counts the product as failed.
        if (m_view.stopRequested())
            return false;
        m_messages.error(QStringLiteral("Unable to attach to update server for ") + product.name);
        return false;
    }
    try {
        m_ftp.download();
    } catch (const FtpError &) {
        // The log-on succeeded, so the session is closed before reporting, on failure just as on
        // success.
        m_ftp.logoff();
        if (m_view.stopRequested())
            return false;
        m_messages.error(QStringLiteral("Unable to get update information for ") + product.name);
        return false;
    }
    m_ftp.logoff();
    return true;
}

// Changes the caller's list in place: a product whose version file is usable gets its available
// version and package name filled in.
CheckReport UpdateCheck::run(QList<Product> &products, const ServerSettings &server, const QString &programFolder)
{
    CheckReport report;
    // An empty list sets report.empty and warns once; no file is touched and no server is
    // contacted.
    if (products.isEmpty()) {
        report.empty = true;
        m_messages.warning(QStringLiteral("There are no products to check."));
        return report;
    }
    // The folder is joined without a separator, so "/opt/fm/" gives "/opt/fm/wversion.txt" while
    // "/opt/fm" would give "/opt/fmwversion.txt".
    const QString localFile = programFolder + QStringLiteral("wversion.txt");
    for (int row = 0; row < products.size(); ++row) {
        if (m_view.stopRequested())
            break;
        Product &product = products[row];
        if (product.versionFile.isEmpty())
            continue;
        // The last product's version file must never stand in for this one's.
        if (QFile::exists(localFile) && !QFile::remove(localFile)) {
            m_messages.error(QStringLiteral("Unable to get update file for ") + product.name);
            report.failed << product.name;
            continue;
        }
        // The name comes from the store; still it may only name a file in the product's folder.
        if (!VersionFile::isBareFileName(product.versionFile)) {
            m_messages.error(QStringLiteral("Unable to get update information for ") + product.name);
            report.failed << product.name;
            continue;
        }
        if (!fetch(product, server, localFile)) {
            report.failed << product.name;
            continue;
        }
        // A successful transfer is not taken as proof that the file is there; the file was removed
        // before the fetch, so only this check stops a read of a missing file.
        if (!QFile::exists(localFile)) {
            m_messages.error(QStringLiteral("Unable to get update file for ") + product.name);
            report.failed << product.name;
            continue;
        }
        QString text;
        try {
            text = readTextFile(localFile);
        } catch (const FileError &) {
            m_messages.error(QStringLiteral("Unable to get update file for ") + product.name);
            report.failed << product.name;
            continue;
        }
        VersionFile::Problem problem;
        const VersionFile version = VersionFile::parse(text, problem);
        // The three problems are tested one by one; any other Problem value falls through to the
        // version comparison.
        if (problem == VersionFile::Problem::WrongContent) {
            m_messages.error(QStringLiteral("Update File does not contains the correct information"));
            report.failed << product.name;
            continue;
        }
        if (problem == VersionFile::Problem::BlankPackageName) {
            m_messages.error(QStringLiteral("The update file for %1 names no update package (its second line holds "
                                            "only blanks). The update is refused.")
                                 .arg(product.name));
            report.failed << product.name;
            continue;
        }
        if (problem == VersionFile::Problem::UnsafePackageName) {
            m_messages.error(QStringLiteral("The update file for %1 names the package \"%2\", which is not a plain "
                                            "file name. The update is refused.")
                                 .arg(product.name, version.package));
            report.failed << product.name;
            continue;
        }
        // Only a usable version file changes the product, and its row is redrawn before the
        // message appears.
        product.available = version.version;
        product.package = version.package;
        m_view.productChanged(row);
        // Any difference counts as an update, not only a higher version: installed "2.1" against
        // offered "2.0" still lands in report.updates.
        if (version.version != product.current) {
            m_messages.information(QStringLiteral("An update is available for ") + product.name + QStringLiteral("."));
            report.updates << product.name;
        } else {
            m_messages.information(QStringLiteral("No update is available for ") + product.name + QStringLiteral("."));
            report.current << product.name;
        }
    }
    m_view.setBusyCursor(false);
    return report;
}
