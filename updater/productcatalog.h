#pragma once
// The products that take part in updating: one sub-key of \SOFTWARE\BRCT\Updater
// each, and the start-up dump of their installed versions.
#include "updater/product.h"

#include <QList>

class SettingsStore;

class ProductCatalog {
public:
    static const QString NotInstalled; // "Not Installed"

    // The products in the store's order, none checked. A key that cannot be read
    // gives an empty list; a value that cannot be read is empty.
    static QList<Product> read(SettingsStore &store);

    // Writes "regversioninfo.txt" into `folder`: each product's current version, CR LF
    // after each. The file is replaced through a temporary file and a rename, so a link
    // planted under its name is replaced, never followed. Throws FileError("Cannot
    // create file " + path).
    static void writeVersionInfo(const QString &folder, const QList<Product> &products);
};
