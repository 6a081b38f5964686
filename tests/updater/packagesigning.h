/*
 * Generates a fresh Ed25519 key pair in memory for each PackageSigner through OpenSSL, so two
 * signers sign with different keys. writePublicKey stores the public half as a PEM file for the
 * code under test to check against, while sign and signFile make the detached raw signatures;
 * signFile writes them next to the file with ".sig" added. Callers check valid() before using a
 * signer, since the constructor cannot report a failed key generation.
 */
#pragma once
// Ed25519 keys and detached signatures for the updater's tests, made with OpenSSL.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

class PackageSigner {
public:
    PackageSigner()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        // The key is generated only when the context exists and keygen init returned 1; on any
        // failure key stays null, so m_key holds null and valid() returns false.
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1)
            EVP_PKEY_keygen(ctx.get(), &key);
        m_key.reset(key);
    }

    bool valid() const { return m_key != nullptr; }

    // The public key as a PEM file.
    bool writePublicKey(const QString &path) const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        if (!bio || PEM_write_bio_PUBKEY(bio.get(), m_key.get()) != 1)
            return false;
        char *data = nullptr;
        // BIO_get_mem_data points data into the BIO's own buffer and returns its length; the bytes
        // are copied into the QByteArray before bio frees that buffer on return.
        const long n = BIO_get_mem_data(bio.get(), &data);
        return put(path, QByteArray(data, int(n)));
    }

    QByteArray sign(const QByteArray &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Ed25519 signatures are 64 bytes, so the buffer is sized ahead; EVP_DigestSign signs the
        // message in one call with no separate digest and writes the length it used back into len.
        QByteArray sig(64, '\0');
        size_t len = size_t(sig.size());
        if (!md || EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(sig.data()), &len,
                              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
            return QByteArray();
        // An empty result is the failure case, which signFile checks before writing anything.
        return sig.left(int(len));
    }

    // Writes `path` + ".sig" for the file at `path`.
    bool signFile(const QString &path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray sig = sign(f.readAll());
        // When signing fails no ".sig" file is written, so a test sees a missing signature rather
        // than an empty one.
        return !sig.isEmpty() && put(path + QStringLiteral(".sig"), sig);
    }

    static bool put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // Counts as success only when the open worked and every byte was written; a short write
        // returns false.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private:
    // Deleter for the unique_ptr, so the key is freed with EVP_PKEY_free when the signer goes.
    struct KeyFree {
        void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};
