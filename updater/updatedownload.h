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
    QStringList downloaded;    // package and signature in place
    QStringList withoutSignature; // package in place, its signature could not be fetched
    QStringList failed;        // no package in place
};

class UpdateDownload {
public:
    UpdateDownload(FtpClient &ftp, Messages &messages, SettingsStore &store, UpdaterView &view);

    // The folder packages are downloaded into: program folder + "updrift".
    static QString downloadFolder(const QString &programFolder);

    DownloadReport run(QList<Product> &products, const ServerSettings &server, const QString &programFolder);

private:
    FtpClient &m_ftp;
    Messages &m_messages;
    SettingsStore &m_store;
    UpdaterView &m_view;
};
