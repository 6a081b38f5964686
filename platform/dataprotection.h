#pragma once
// Secrets kept in the settings store (passwords) are stored encrypted (AES-256-GCM)
// with a machine key kept in a file that only its owner may read (mode 0600),
// beside the settings file. A protected value carries a prefix, so a value that an
// earlier installation stored in the clear is still read as it is.
#include <QString>

#include <optional>
#include <stdexcept>

class ProtectionError : public std::runtime_error {
public:
    explicit ProtectionError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class DataProtection {
public:
    // The key file beside the settings store's file.
    static QString defaultKeyPath();

    explicit DataProtection(const QString &keyPath = defaultKeyPath());

    // The stored form of `clear`; creates the key file when missing. An empty text
    // stays empty. Throws ProtectionError when the key cannot be made or read.
    QString protect(const QString &clear) const;
    // The clear text of a stored value: protected values are decrypted, others are
    // returned as they are. nullopt when a protected value cannot be decrypted
    // (another machine's key, a damaged value, a key file open to others); `problem`, when
    // given, then says why and how to mend it.
    std::optional<QString> unprotect(const QString &stored, QString *problem = nullptr) const;

    static bool isProtected(const QString &stored);

private:
    // The key; when it cannot be used: throws ProtectionError if `create`, else returns empty
    // with the reason in `problem`.
    QByteArray key(bool create, QString *problem) const;

    QString m_keyPath;
};
