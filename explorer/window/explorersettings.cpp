#include "explorer/window/explorersettings.h"

#include "platform/settingsstore.h"

const QString ExplorerSettings::keyPath = QStringLiteral("\\Software\\BRCT\\Tessaly");

void ExplorerSettings::load(SettingsStore &store)
{
    RegistryKey key(store, keyPath);
    auto read = [&key](const char *name, QString &setting) {
        if (const std::optional<QString> value = key.readString(QString::fromLatin1(name)))
            setting = *value;
    };
    read("epath", epath);
    read("loc", loc);
    read("ltext", ltext);
    read("vs", vs);
    read("keeppath", keeppath);
    read("bpath", bpath);
    keepFolderNames = keeppath == QLatin1String("1");
    const std::optional<QString> showDialog = key.readString(QStringLiteral("meshowfsdir"));
    showFileDialog = showDialog ? *showDialog == QLatin1String("1") : true;
}

void ExplorerSettings::save(SettingsStore &store) const
{
    RegistryKey key(store, keyPath);
    auto writeIfPresent = [&key](const char *name, const QString &setting) {
        const QString valueName = QString::fromLatin1(name);
        if (key.valueExists(valueName))
            key.writeString(valueName, setting);
    };
    writeIfPresent("epath", epath);
    writeIfPresent("loc", loc);
    writeIfPresent("ltext", ltext);
    writeIfPresent("vs", vs);
    writeIfPresent("keeppath", keeppath);
    key.writeString(QStringLiteral("meshowfsdir"), showFileDialog ? QStringLiteral("1") : QStringLiteral("0"));
}
