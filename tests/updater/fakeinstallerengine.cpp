// Stands in for the installer engine in the updater's tests. Logs its arguments, one a
// line, to $UPDRIFT_TEST_ENGINE_LOG; given "/x<code>", removes that product's uninstall
// registration from the settings store, unless $UPDRIFT_TEST_ENGINE_KEEP is set.
#include "platform/installer.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QFile log(qEnvironmentVariable("UPDRIFT_TEST_ENGINE_LOG"));
    if (log.open(QIODevice::Append))
        log.write((args.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    log.close();
    if (!qEnvironmentVariableIsSet("UPDRIFT_TEST_ENGINE_KEEP") && !args.isEmpty() && args[0].startsWith(QLatin1String("/x"))) {
        SettingsStore store;
        store.deleteKey(Installer::uninstallKey(args[0].mid(2)));
    }
    return 0;
}
