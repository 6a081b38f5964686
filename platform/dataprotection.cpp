/*
 * Encrypts and decrypts stored secrets with AES-256-GCM under a 32-byte key that is read from one
 * key file, or first created there. protect() asks key() to create a missing key and throws on any
 * trouble. unprotect() asks key() only to read, and turns every failure into nullopt with a
 * reason. A stored value is the prefix followed by base64 of nonce, cipher text and tag, so a
 * 5-byte secret becomes 12 + 5 + 16 = 33 raw bytes. Values without the prefix pass through
 * unprotect() unchanged.
 */
#include "platform/dataprotection.h"

#include "platform/settingsstore.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// isProtected() looks only at this prefix; unprotect() decodes whatever follows it.
const QString Prefix = QStringLiteral("protected:v1:");
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads exactly `size` bytes and retries reads that a signal interrupted. It then demands end of
// file, so a 33-byte key file fails just as a 31-byte one does. A read error or an early end
// returns false.
bool readExactly(int fd, char *out, int size)
{
    int got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += int(n);
    }
    char extra;
    return ::read(fd, &extra, 1) == 0;
}

} // namespace

QString DataProtection::defaultKeyPath()
{
    return QFileInfo(SettingsStore::defaultPath()).absolutePath() + QStringLiteral("/machine.key");
}

DataProtection::DataProtection(const QString &keyPath) : m_keyPath(keyPath) {}

bool DataProtection::isProtected(const QString &stored)
{
    return stored.startsWith(Prefix);
}

namespace {
QString modeText(mode_t mode)
{
    // Prints the permission bits in octal, zero-padded to three digits after a leading 0: st_mode
    // 0100644 masks to 0644 and prints as "0644".
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}
} // namespace

QByteArray DataProtection::key(bool create, QString *problem) const
{
    const QByteArray path = QFile::encodeName(m_keyPath);
    const QString mend = QStringLiteral(" Set its mode to 0600 (chmod 600 \"%1\").").arg(m_keyPath);
    // Every refusal names the file and says how to mend it; `create` makes it an exception.
    const auto refuse = [&](const QString &why) {
        if (create)
            throw ProtectionError(why);
        if (problem)
            *problem = why;
        return QByteArray();
    };
    // O_NOFOLLOW makes opening a symbolic link fail with ELOOP, which is reported below; the
    // descriptor closes when `f` leaves scope.
    FdCloser f{::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    // Only protect() passes create = true and so makes a key; unprotect() reports a missing file
    // instead.
    if (f.fd < 0 && errno == ENOENT && create) {
        QByteArray fresh(KeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), KeySize) != 1)
            throw ProtectionError(QStringLiteral("Cannot make a key for %1").arg(m_keyPath));
        // The key is written to a side file first and then linked into place, so the final name
        // never shows a partly written key. A stale side file is removed first; if one reappears
        // before the open, O_EXCL fails and the call throws.
        const QString tmp = m_keyPath + QStringLiteral(".new");
        const QByteArray tmpPath = QFile::encodeName(tmp);
        ::unlink(tmpPath.constData());
        FdCloser w{::open(tmpPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (w.fd < 0 || ::write(w.fd, fresh.constData(), KeySize) != KeySize || ::fsync(w.fd) != 0)
            throw ProtectionError(QStringLiteral("Cannot create the key file %1").arg(m_keyPath));
        // link() never replaces a key another process made meanwhile; that one is used.
        const bool linked = ::link(tmpPath.constData(), path.constData()) == 0;
        ::unlink(tmpPath.constData());
        if (linked)
            return fresh;
        // The existing file is opened instead and passes the same checks as any other; if this
        // open fails, refuse() throws because `create` is set.
        f.fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    struct stat st {};
    if (f.fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return refuse(QStringLiteral("The key file %1 is missing, so the stored passwords cannot be read. "
                                         "Enter them again in Settings.").arg(m_keyPath));
        if (error == ELOOP)
            return refuse(QStringLiteral("The key file %1 is a link; it must be a plain file of mode 0600.")
                              .arg(m_keyPath));
        // On EACCES the mode is read with lstat, without opening the file, so the message can show
        // it, for example "its mode is 0200".
        if (error == EACCES && ::lstat(path.constData(), &st) == 0)
            return refuse(QStringLiteral("The key file %1 cannot be read: its mode is %2.").arg(m_keyPath, modeText(st.st_mode))
                          + mend);
        return refuse(QStringLiteral("Cannot read the key file %1").arg(m_keyPath));
    }
    // A key others can read or change protects nothing; it is not used.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("The key file %1 is not a plain file; it must be a file of mode 0600.").arg(m_keyPath));
    // Owner and mode come from fstat on the opened descriptor, so they describe the very file that
    // is then read.
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("The key file %1 belongs to another user; it must be your own file, of mode 0600.")
                          .arg(m_keyPath));
    // Any group or other bit refuses the key: 0600 and 0400 pass, 0640 does not.
    if ((st.st_mode & 077) != 0)
        return refuse(QStringLiteral("The key file %1 has mode %2, so others may read or change it, and it is not "
                                     "used.").arg(m_keyPath, modeText(st.st_mode))
                      + mend);
    QByteArray bytes(KeySize, '\0');
    if (!readExactly(f.fd, bytes.data(), KeySize))
        return refuse(QStringLiteral("The key file %1 is damaged (it must hold %2 bytes). Enter the passwords again "
                                     "in Settings.").arg(m_keyPath).arg(KeySize));
    return bytes;
}

QString DataProtection::protect(const QString &clear) const
{
    // An empty secret is stored as empty and never creates the key file.
    if (clear.isEmpty())
        return QString();
    // Throws when the key is missing and cannot be made, or when it exists but is unusable.
    const QByteArray k = key(true, nullptr);
    const QByteArray plain = clear.toUtf8();
    // Each call draws a fresh random nonce, so protecting the same text twice gives two different
    // stored values.
    QByteArray nonce(NonceSize, '\0');
    // The GCM cipher text is as long as the plain text, and the tag is written straight after it
    // into the last TagSize bytes.
    QByteArray out(plain.size() + TagSize, '\0');
    int len = 0, tail = 0;
    Cipher ctx(EVP_CIPHER_CTX_new());
    auto u = [](QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); };
    // Each step runs only when the one before returned 1; the nonce length is set before the key
    // and nonce are supplied.
    const bool ok = ctx && RAND_bytes(u(nonce), NonceSize) == 1
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(k.constData()),
                              u(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), u(out), &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), u(out) + len, &tail) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, u(out) + len + tail) == 1;
    if (!ok)
        throw ProtectionError(QStringLiteral("Cannot protect a value."));
    // Nonce first, then cipher text, then tag; unprotect() splits them back apart by their fixed
    // sizes.
    return Prefix + QString::fromLatin1((nonce + out).toBase64());
}

std::optional<QString> DataProtection::unprotect(const QString &stored, QString *problem) const
{
    // Values stored in the clear come back unchanged.
    if (!isProtected(stored))
        return stored;
    // When key() returns empty it has already written the reason into `problem`.
    const QByteArray k = key(false, problem);
    if (k.isEmpty())
        return std::nullopt;
    const auto undecodable = [&] {
        if (problem)
            *problem = QStringLiteral("It was stored with another key than the one in %1, or it is damaged. Enter it "
                                      "again in Settings.").arg(m_keyPath);
        return std::nullopt;
    };
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &raw = decoded.decoded;
    // Decoding stops at the first base64 error. At least 28 bytes, nonce plus tag, are needed; an
    // empty cipher text is allowed.
    if (!decoded || raw.size() < NonceSize + TagSize)
        return undecodable();
    QByteArray nonce = raw.left(NonceSize);
    QByteArray cipher = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    QByteArray tag = raw.right(TagSize);
    // One byte more than the cipher text, so the buffer is never empty, even when the cipher text
    // is.
    QByteArray plain(cipher.size() + 1, '\0');
    int len = 0, tail = 0;
    Cipher ctx(EVP_CIPHER_CTX_new());
    auto u = [](QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); };
    // The tag is set before the final step, which checks it; a different key or any changed byte
    // makes that step fail, and the value counts as undecodable.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(k.constData()),
                              u(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), u(plain), &len, u(cipher), int(cipher.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, u(tag)) == 1
        && EVP_DecryptFinal_ex(ctx.get(), u(plain) + len, &tail) == 1;
    if (!ok)
        return undecodable();
    // Keeps only the bytes written, which drops the spare byte.
    plain.truncate(len + tail);
    return QString::fromUtf8(plain);
}
