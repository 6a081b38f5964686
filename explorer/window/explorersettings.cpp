#include "explorer/window/explorersettings.h"

#include "platform/settingsstore.h"

const QString ExplorerSettings::keyPath = QStringLiteral("\\Software\\BRCT\\Tessaly");

void ExplorerSettings::load(SettingsStore &store)
{
    RegistryKey key(store, keyPath);
    m_read.clear();
    // A value of another type (an integer left by hand or by another tool) is read as
    // its text: stopping at it would leave the later values unread.
    auto read = [&](const char *name, QString *setting) -> std::optional<QString> {
        const QString valueName = QString::fromLatin1(name);
        std::optional<QString> value = key.readText(valueName);
        if (value) {
            m_read.insert(valueName, *value);
            if (setting)
                *setting = *value;
        }
        return value;
    };
    read("epath", &epath);
    read("loc", &loc);
    read("ltext", &ltext);
    read("vs", &vs);
    read("keeppath", &keeppath);
    read("bpath", &bpath);
    keepFolderNames = keeppath == QLatin1String("1");
    const std::optional<QString> showDialog = read("meshowfsdir", nullptr);
    showFileDialog = showDialog ? *showDialog == QLatin1String("1") : true;
}

void ExplorerSettings::save(SettingsStore &store) const
{
    RegistryKey key(store, keyPath);
    // Only what the load read, and only when it changed: an unchanged value keeps its
    // type, and a value the load never saw is not overwritten with an empty text.
    auto writeIfChanged = [&](const char *name, const QString &setting) {
        const QString valueName = QString::fromLatin1(name);
        const auto it = m_read.constFind(valueName);
        if (it != m_read.cend() && *it != setting && key.valueExists(valueName))
            key.writeString(valueName, setting);
    };
    writeIfChanged("epath", epath);
    writeIfChanged("loc", loc);
    writeIfChanged("ltext", ltext);
    writeIfChanged("vs", vs);
    writeIfChanged("keeppath", keeppath);
    const QString show = showFileDialog ? QStringLiteral("1") : QStringLiteral("0");
    const QString meshowfsdir = QStringLiteral("meshowfsdir");
    if (m_read.value(meshowfsdir) != show || !key.valueExists(meshowfsdir))
        key.writeString(meshowfsdir, show);
}
