/*
 * Reads the updater's products from the settings store and writes the start-up file of their
 * installed versions. read first makes sure the updater key exists. It then builds one Product per
 * sub-key from that sub-key's named values, and integer values become text. writeVersionInfo uses
 * only each product's current text. It writes that text to a temporary file in the target folder,
 * then renames that file over regversioninfo.txt.
 */
#include "updater/productcatalog.h"

#include "platform/settingsstore.h"
#include "platform/textfile.h"
#include "updater/updatersettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

const QString ProductCatalog::NotInstalled = QStringLiteral("Not Installed");

namespace {
// The stored type picks the reading. A string is used as it is, and an integer becomes decimal
// text. A missing value, or a read that returns nothing, gives an empty string.
QString readValue(SettingsStore &store, const QString &key, const QString &name)
{
    switch (store.valueType(key, name)) {
    case SettingsStore::Type::String: return store.readString(key, name).value_or(QString());
    case SettingsStore::Type::Integer: return QString::number(store.readInteger(key, name).value_or(0));
    case SettingsStore::Type::None: break;
    }
    return QString();
}
} // namespace

QList<Product> ProductCatalog::read(SettingsStore &store)
{
    QList<Product> products;
    try {
        store.createKey(UpdaterSettings::Key);
    } catch (const SettingsError &) {
        // A store that cannot be written may still be read.
    }
    try {
        for (const QString &name : store.subKeyNames(UpdaterSettings::Key)) {
            const QString key = UpdaterSettings::Key + QLatin1Char('\\') + name;
            Product p;
            p.name = name;
            const QString version1 = readValue(store, key, QStringLiteral("version1"));
            p.current = version1.isEmpty() ? NotInstalled : version1;
            // version2 is read only when version1 is empty, so the available field of an installed
            // product always starts empty here.
            p.available = version1.isEmpty() ? readValue(store, key, QStringLiteral("version2")) : QString();
            p.folder = readValue(store, key, QStringLiteral("f"));
            p.versionFile = readValue(store, key, QStringLiteral("p"));
            p.package = readValue(store, key, QStringLiteral("fn"));
            p.productCode = readValue(store, key, QStringLiteral("productcode"));
            products << p;
        }
    } catch (const SettingsError &) {
        // Any read error throws away the products gathered so far, so a caller gets all the
        // sub-keys or none.
        return {};
    }
    return products;
}

void ProductCatalog::writeVersionInfo(const QString &folder, const QList<Product> &products)
{
    QStringList lines;
    for (const Product &p : products)
        lines << p.current;
    const QByteArray bytes = joinLinesCrLf(lines);
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("regversioninfo.txt"));
    const FileError failure(QStringLiteral("Cannot create file ") + path);

    // The temporary file is created in the target folder, so rename stays on one file system and
    // swaps the file in a single step. If the folder does not exist, open fails and FileError is
    // thrown.
    QTemporaryFile tmp(QDir(folder).absoluteFilePath(QStringLiteral(".regversioninfo.txt.XXXXXX")));
    // fsync puts the new bytes on disk before the name is switched to them.
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0)
        throw failure;
    tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther);
    // rename() replaces a symbolic link itself rather than the file it points to.
    if (::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw failure;
    // Auto-remove is turned off only after a rename succeeds. On every failure path the temporary
    // file is still deleted when tmp goes out of scope.
    tmp.setAutoRemove(false);
}
