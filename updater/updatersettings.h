#pragma once
// The updater's own values under \SOFTWARE\BRCT\Updater: the proxy (pxa, pxu, pxp),
// the update server (host, user, password), and how it reaches the system. Passwords
// are stored protected; a value stored in the clear by an earlier installation is read.
#include <QString>

class DataProtection;
class FtpClient;
class SettingsStore;

struct ServerSettings {
    QString proxyAddress, proxyUser, proxyPassword;
    QString host, user, password;
    int timeoutSeconds = 30;
    // Why a stored password could not be read (it reads as empty then), and how to mend it.
    QString problem;

    // Sets the proxy, the server, its log-on and the timeout of every transfer of `ftp`.
    void applyTo(FtpClient &ftp) const;
};

class UpdaterSettings {
public:
    static const QString Key; // "\SOFTWARE\BRCT\Updater"

    UpdaterSettings(SettingsStore &store, const DataProtection &protection);

    // Missing or unreadable values read as empty (the timeout as its default).
    ServerSettings read() const;
    // Writes all six values (the key created when missing). Throws SettingsError when
    // the store cannot be written, ProtectionError when a password cannot be protected
    // (that password is then not written).
    void write(const ServerSettings &settings);

    // Where the installer engine is looked for; "/usr/bin" unless set.
    QString systemFolder() const;
    // The public key that update packages are checked against; "updrift.pem" in the
    // program folder unless "publickey" names another file.
    QString publicKeyPath(const QString &programFolder) const;

private:
    QString value(const QString &name) const;
    QString password(const QString &name, const QString &what, QString &problem) const;

    SettingsStore &m_store;
    const DataProtection &m_protection;
};
