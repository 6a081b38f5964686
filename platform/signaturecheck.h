#pragma once
// Checks a file against its detached Ed25519 signature (the 64 signature bytes,
// raw or in Base64) with a public key in a PEM file.
#include <QString>

class SignatureCheck {
public:
    enum class Result { Valid, NoKey, NoSignature, Invalid, Unreadable };

    explicit SignatureCheck(const QString &publicKeyPath) : m_keyPath(publicKeyPath) {}

    Result verify(const QString &filePath, const QString &signaturePath) const;
    // As verify(); when Valid, `verified` holds the very bytes the signature was checked on,
    // so they can be used without reading the file again.
    Result verify(const QString &filePath, const QString &signaturePath, QByteArray &verified) const;
    // A sentence for a result other than Valid.
    static QString describe(Result result);

private:
    QString m_keyPath;
};
