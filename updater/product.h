#pragma once
// One row of the updater's product list: the product's registry values as the list
// shows them, and whether the row is checked.
#include <QString>

struct Product {
    QString name;        // the sub-key name, the row's caption
    QString current;     // sub-item 0: version1, or "Not Installed"
    QString available;   // sub-item 1
    QString folder;      // sub-item 2: f, the folder on the server
    QString versionFile; // sub-item 3: p
    QString package;     // sub-item 4
    QString productCode; // sub-item 5
    QString size;        // sub-item 6: bytes, from the server listing
    bool checked = false;

    // The product's folder on the update server.
    QString serverFolder() const { return QStringLiteral("tidewell/") + folder + QStringLiteral("/"); }
};
