#pragma once
// Check: fetch each product's version file from the update server and compare its
// version with the installed one.
#include "updater/product.h"
#include "updater/updatersettings.h"

#include <QList>
#include <QStringList>

class FtpClient;
class Messages;
class UpdaterView;

struct CheckReport {
    QStringList updates;   // products with a version other than the installed one
    QStringList current;   // products whose installed version is the one offered
    QStringList failed;    // products whose version file could not be fetched or used
    bool empty = false;    // there were no products
};

class UpdateCheck {
public:
    UpdateCheck(FtpClient &ftp, Messages &messages, UpdaterView &view);

    // Updates sub-items 1 and 4 of each product checked successfully.
    CheckReport run(QList<Product> &products, const ServerSettings &server, const QString &programFolder);

private:
    bool fetch(const Product &product, const ServerSettings &server, const QString &localFile);

    FtpClient &m_ftp;
    Messages &m_messages;
    UpdaterView &m_view;
};
