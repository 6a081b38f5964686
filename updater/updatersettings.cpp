/*
 * Reads and writes the updater's values in the settings store under one key, passes passwords
 * through DataProtection, and copies a ServerSettings onto an FtpClient. A missing value or a
 * SettingsError reads as an empty string. A password that cannot be unprotected also reads as
 * empty and leaves a message in ServerSettings::problem.
 */
#include "updater/updatersettings.h"

#include "platform/dataprotection.h"
#include "platform/ftpclient.h"
#include "platform/settingsstore.h"

const QString UpdaterSettings::Key = QStringLiteral("\\SOFTWARE\\BRCT\\Updater");

UpdaterSettings::UpdaterSettings(SettingsStore &store, const DataProtection &protection)
    : m_store(store), m_protection(protection)
{
}

QString UpdaterSettings::value(const QString &name) const
{
    try {
        return m_store.readString(Key, name).value_or(QString());
    } catch (const SettingsError &) {
        return QString();
    }
}

// Only the first failure is kept in problem; read asks for the server password before the proxy
// one, so the server password's message wins when both fail.
QString UpdaterSettings::password(const QString &name, const QString &what, QString &problem) const
{
    QString why;
    const std::optional<QString> clear = m_protection.unprotect(value(name), &why);
    if (!clear && problem.isEmpty())
        problem = QStringLiteral("The stored %1 cannot be read. %2").arg(what, why);
    return clear.value_or(QString());
}

ServerSettings UpdaterSettings::read() const
{
    ServerSettings s;
    s.proxyAddress = value(QStringLiteral("pxa"));
    s.proxyUser = value(QStringLiteral("pxu"));
    s.password = password(QStringLiteral("password"), QStringLiteral("password of the update server"), s.problem);
    s.proxyPassword = password(QStringLiteral("pxp"), QStringLiteral("proxy password"), s.problem);
    s.host = value(QStringLiteral("host"));
    s.user = value(QStringLiteral("user"));
    bool ok = false;
    // A missing, non-numeric, zero or negative timeout keeps the default of 30, while "45" gives
    // 45.
    const int timeout = value(QStringLiteral("timeout")).toInt(&ok);
    if (ok && timeout > 0)
        s.timeoutSeconds = timeout;
    return s;
}

void UpdaterSettings::write(const ServerSettings &s)
{
    // The four plain values are written before either password, so when protect throws they are
    // already stored; a throw for pxp also leaves "password" unwritten.
    RegistryKey key(m_store, Key);
    key.writeString(QStringLiteral("pxa"), s.proxyAddress);
    key.writeString(QStringLiteral("pxu"), s.proxyUser);
    key.writeString(QStringLiteral("host"), s.host);
    key.writeString(QStringLiteral("user"), s.user);
    // Each password is protected before anything of it is written.
    key.writeString(QStringLiteral("pxp"), m_protection.protect(s.proxyPassword));
    key.writeString(QStringLiteral("password"), m_protection.protect(s.password));
}

QString UpdaterSettings::systemFolder() const
{
    const QString folder = value(QStringLiteral("systemfolder"));
    return folder.isEmpty() ? QStringLiteral("/usr/bin") : folder;
}

QString UpdaterSettings::publicKeyPath(const QString &programFolder) const
{
    const QString named = value(QStringLiteral("publickey"));
    // Joined without a separator, as with the other paths built from the program folder.
    return named.isEmpty() ? programFolder + QStringLiteral("updrift.pem") : named;
}

void ServerSettings::applyTo(FtpClient &ftp) const
{
    ftp.ProxyAddress = proxyAddress;
    ftp.ProxyUser = proxyUser;
    ftp.ProxyPassword = proxyPassword;
    ftp.User = user;
    ftp.Password = password;
    ftp.RemoteHost = host;
    ftp.TimeoutSeconds = timeoutSeconds;
}
