/*
 * Verifies a file against a detached Ed25519 signature with OpenSSL. It loads the PEM public key,
 * then the signature, then the data, and each failing stage returns its own Result. The OpenSSL
 * and stdio handles sit in unique_ptrs with the deleters below, so every early return frees them.
 */
#include "platform/signaturecheck.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdDeleter {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

// Ed25519 signatures are 64 bytes. Up to four times that is read, so a Base64 form (88 characters
// plus a line end) fits in one read.
constexpr int SignatureSize = 64;

} // namespace

SignatureCheck::Result SignatureCheck::verify(const QString &filePath, const QString &signaturePath) const
{
    QByteArray unused;
    return verify(filePath, signaturePath, unused);
}

SignatureCheck::Result SignatureCheck::verify(const QString &filePath, const QString &signaturePath,
                                              QByteArray &verified) const
{
    // Cleared first, because only a Valid result fills it; any other result leaves the caller an
    // empty array, not stale bytes.
    verified.clear();
    std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(QFile::encodeName(m_keyPath).constData(), "rb"));
    if (!keyFile)
        return Result::NoKey;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr));
    // A readable PEM key of another algorithm also counts as NoKey, not as an invalid signature.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return Result::NoKey;

    QFile sigFile(signaturePath);
    if (!sigFile.open(QIODevice::ReadOnly))
        return Result::NoSignature;
    QByteArray signature = sigFile.read(4 * SignatureSize);
    // Exactly 64 bytes are taken as raw. Any other length, e.g. 89 bytes of Base64 with a newline,
    // is trimmed and must decode to exactly 64 bytes, else Invalid.
    if (signature.size() != SignatureSize) {
        const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != SignatureSize)
            return Result::Invalid;
        signature = decoded.decoded;
    }

    QFile data(filePath);
    if (!data.open(QIODevice::ReadOnly))
        return Result::Unreadable;
    // Ed25519 signs the whole message in one pass, so the package is read whole.
    const QByteArray bytes = data.readAll();
    if (data.error() != QFileDevice::NoError)
        return Result::Unreadable;

    std::unique_ptr<EVP_MD_CTX, MdDeleter> ctx(EVP_MD_CTX_new());
    // A context or init failure is reported as NoKey, since the key is the only input init takes.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Result::NoKey;
    const int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                    size_t(signature.size()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                    size_t(bytes.size()));
    if (rc != 1)
        return Result::Invalid;
    verified = bytes;
    return Result::Valid;
}

QString SignatureCheck::describe(Result result)
{
    switch (result) {
    case Result::Valid: return QString();
    case Result::NoKey: return QStringLiteral("The public key for checking update packages is missing or unusable.");
    case Result::NoSignature: return QStringLiteral("The update package has no signature.");
    case Result::Invalid: return QStringLiteral("The update package's signature is not valid.");
    case Result::Unreadable: return QStringLiteral("The update package cannot be read.");
    }
    return QString();
}
