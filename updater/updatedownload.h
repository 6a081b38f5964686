#pragma once
// Get Update: for each checked product, record the offered package in the store, find
// it on the update server and download it, with its signature, into the download folder.
#include "updater/product.h"
#include "updater/updatersettings.h"

#include <QList>
#include <QStringList>

class FtpClient;
class Messages;
class SettingsStore;
class UpdaterView;

struct DownloadReport {
    enum class Stop { None, NoProducts, NoneChecked, NoFolder, NotOnServer };
    Stop stop = Stop::None;
    QStringList downloaded;    // package and a valid signature in place
    QStringList withoutSignature; // package in place, its signature could not be fetched
    QStringList unverified;    // package and signature in place, the signature does not check out
    QStringList failed;        // no package in place
};

class UpdateDownload {
public:
    UpdateDownload(FtpClient &ftp, Messages &messages, SettingsStore &store, UpdaterView &view);

    // The folder packages are downloaded into: program folder + "updrift".
    static QString downloadFolder(const QString &programFolder);

    // Each package's signature is checked against the key at `publicKeyPath` once both are in.
    DownloadReport run(QList<Product> &products, const ServerSettings &server, const QString &programFolder,
                       const QString &publicKeyPath);

    // The most a signature file may take: a Base64 signature with room to spare.
    static constexpr qint64 MaxSignatureSize = 4096;

private:
    FtpClient &m_ftp;
    Messages &m_messages;
    SettingsStore &m_store;
    UpdaterView &m_view;
};
