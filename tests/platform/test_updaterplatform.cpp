// The platform pieces of the updater: listings, protected secrets, signatures, product codes.
#include "platform/dataprotection.h"
#include "platform/ftpclient.h"
#include "platform/installer.h"
#include "platform/signaturecheck.h"
#include "testfiles.h"
#include "updater/packagesigning.h" // the tests' own signer

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// parseListLine returns false for lines that are not entries: the "total" header, an empty line,
// or a size that is not a number. A name may hold spaces, and a link's name stops before " -> ". A
// line with no group column still parses. In month-day-year lines, with a two- or four-digit year,
// <DIR> marks a folder of size 0. Every accepted line must give a valid time, whether it shows a
// clock time or a year.
TEST(FtpListing, ParsesUnixAndDosLinesAndRefusesOthers)
{
    const struct {
        const char *line;
        bool ok;
        const char *name;
        qint64 size;
        bool isDir;
    } cases[] = {
        {"-rw-r--r--   1 owner    group      300003 Dec 17 08:26 alpha.msi", true, "alpha.msi", 300003, false},
        {"-rw-r--r--   1 owner    group      12 Jan  3  2024 two words.msi", true, "two words.msi", 12, false},
        {"drwxr-xr-x   2 owner    group        4096 Dec 17 08:26 sub", true, "sub", 4096, true},
        {"lrwxrwxrwx   1 owner    group          9 Dec 17 08:26 link.msi -> alpha.msi", true, "link.msi", 9, false},
        {"-rw-r--r--   1 ftp           5 Dec 17 08:26 nogroup.msi", true, "nogroup.msi", 5, false},
        {"12-17-26  08:26AM               123456 dos.msi", true, "dos.msi", 123456, false},
        {"12-17-2026  08:26PM       <DIR>          folder", true, "folder", 0, true},
        {"total 8", false, "", -1, false},
        {"", false, "", -1, false},
        {"-rw-r--r--   1 owner group notanumber Dec 17 08:26 x", false, "", -1, false},
    };
    for (const auto &c : cases) {
        FtpClient::Entry e;
        // The entry is checked only when parsing succeeded.
        EXPECT_EQ(FtpClient::parseListLine(QString::fromLatin1(c.line), e), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(e.name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
        EXPECT_EQ(e.isDir, c.isDir) << c.line;
        EXPECT_TRUE(e.time.isValid()) << c.line;
    }
}

// The first protect creates the key file. The stored value must be recognised by isProtected, must
// hide the clear text, and must turn back into the secret.
TEST(DataProtection, RoundTripsReadsClearValuesAndKeepsItsKeyPrivate)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("machine.key");
    DataProtection protection(keyPath);
    const QString secret = QString::fromUtf8("p\xc3\xa4ss w\xc3\xb6rd:with=odd&chars");
    const QString stored = protection.protect(secret);
    EXPECT_TRUE(DataProtection::isProtected(stored));
    EXPECT_FALSE(stored.contains("ss w"));
    EXPECT_NE(stored, protection.protect(secret)); // a fresh nonce each time
    EXPECT_EQ(protection.unprotect(stored), secret);
    // A mask of 0x0777 keeps QFileDevice's user (0x0100–0x0400), group (0x0010–0x0040) and other
    // (0x0001–0x0004) bits, so the result must be exactly 0x0600: owner read and write, nothing
    // for group or others.
    EXPECT_EQ(QFileInfo(keyPath).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFileInfo(keyPath).size(), 32);

    // Values an earlier installation stored in the clear, and empty values.
    EXPECT_EQ(protection.unprotect("plain old"), QString("plain old"));
    // Empty stays empty both ways rather than becoming a protected empty value.
    EXPECT_EQ(protection.protect(QString()), QString());
    EXPECT_EQ(protection.unprotect(QString()), QString());

    // A damaged value, another machine's key, a key others can read: no clear text.
    QString damaged = stored;
    // Swaps the third-last character between 'A' and 'B', so it changes whatever it was.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(protection.unprotect(damaged), std::nullopt);
    // The protected prefix decides: a body that is not Base64 gives nullopt, not the raw string as
    // a clear value would.
    EXPECT_EQ(protection.unprotect("protected:v1:not base64!"), std::nullopt);
    EXPECT_EQ(DataProtection(dir.filePath("other.key")).unprotect(stored), std::nullopt);
    // A key readable by others is refused both ways: unprotect gives nullopt and protect throws
    // ProtectionError.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_EQ(protection.unprotect(stored), std::nullopt);
    EXPECT_THROW(protection.protect("x"), ProtectionError);
    // Mode 0600 makes the same key usable again, so the refusal came from the mode alone.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(protection.unprotect(stored), secret);

    // A key file that is a link is never followed.
    ASSERT_TRUE(QFile::link(keyPath, dir.filePath("link.key")));
    EXPECT_EQ(DataProtection(dir.filePath("link.key")).unprotect(stored), std::nullopt);
}

// Each unusable key file makes unprotect give nullopt and fill the problem text with a message
// that names the file and what to do. protect must throw ProtectionError with the same text. Any
// group or other bit, read or write, refuses the key, and the message repeats the mode in octal.
TEST(DataProtection, AKeyThatCannotBeUsedIsNamedWithItsMend)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("machine.key");
    const QString stored = DataProtection(keyPath).protect("secret");
    // Keeps the key bytes, so each mode case can recreate a correct key under a different mode.
    const QByteArray key = fileBytes(keyPath);
    const QString chmod = QString(" Set its mode to 0600 (chmod 600 \"%1\").").arg(keyPath);
    const struct {
        const char *what;
        int mode;        // of a key file of the right bytes; -1: the setup below
        const char *setup; // "missing", "link", "folder", "short"
        QString problem;
    } cases[] = {
        {"open to all", 0644, "", QString("The key file %1 has mode 0644, so others may read or change it, and it is "
                                          "not used.").arg(keyPath) + chmod},
        {"open to the group", 0640, "", QString("The key file %1 has mode 0640, so others may read or change it, and "
                                                "it is not used.").arg(keyPath) + chmod},
        {"others may write", 0602, "", QString("The key file %1 has mode 0602, so others may read or change it, and "
                                               "it is not used.").arg(keyPath) + chmod},
        {"missing", -1, "missing", QString("The key file %1 is missing, so the stored passwords cannot be read. Enter "
                                           "them again in Settings.").arg(keyPath)},
        {"link", -1, "link", QString("The key file %1 is a link; it must be a plain file of mode 0600.").arg(keyPath)},
        {"folder", -1, "folder", QString("The key file %1 is not a plain file; it must be a file of mode 0600.").arg(keyPath)},
        {"short", -1, "short", QString("The key file %1 is damaged (it must hold 32 bytes). Enter the passwords again "
                                       "in Settings.").arg(keyPath)},
    };
    for (const auto &c : cases) {
        // Both removals run every time because the last case may have left a file or a folder
        // there; the one with nothing to remove just fails.
        QFile::remove(keyPath);
        QDir(dir.path()).rmdir("machine.key");
        const QString setup = QString::fromLatin1(c.setup);
        if (c.mode >= 0) {
            ASSERT_TRUE(putBytes(keyPath, key));
            ASSERT_EQ(::chmod(QFile::encodeName(keyPath).constData(), mode_t(c.mode)), 0);
        } else if (setup == "link") {
            ASSERT_TRUE(putBytes(dir.filePath("real.key"), key));
            ASSERT_TRUE(QFile::link(dir.filePath("real.key"), keyPath));
        } else if (setup == "folder") {
            ASSERT_TRUE(QDir(dir.path()).mkdir("machine.key"));
        } else if (setup == "short") {
            // Ten bytes with mode 0600, so only the length is wrong.
            ASSERT_TRUE(putBytes(keyPath, key.left(10)));
            ASSERT_TRUE(QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QString problem;
        EXPECT_EQ(DataProtection(keyPath).unprotect(stored, &problem), std::nullopt) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        // A missing key is left out here because protect then makes a new key instead of failing,
        // as the last part shows.
        if (setup != "missing") {
            try {
                DataProtection(keyPath).protect("x");
                ADD_FAILURE() << c.what << ": a value was protected with an unusable key";
            } catch (const ProtectionError &e) {
                EXPECT_EQ(e.text(), c.problem) << c.what;
            }
        }
    }
    // A key of its own, readable only by its owner, but not the one the value was stored with.
    QFile::remove(keyPath);
    QDir(dir.path()).rmdir("machine.key");
    // The new key is well formed and private, so this failure has its own message, apart from the
    // key problems above.
    DataProtection fresh(keyPath);
    fresh.protect("make a key");
    QString problem;
    EXPECT_EQ(fresh.unprotect(stored, &problem), std::nullopt);
    EXPECT_EQ(problem, QString("It was stored with another key than the one in %1, or it is damaged. Enter it again "
                               "in Settings.").arg(keyPath));
}

// verify checks the package against its .sig file with the public key written by the tests'
// signer. Valid needs the exact package bytes and a signature by that key, raw or as Base64 text
// with a trailing newline. A changed byte, another signer or a truncated signature give Invalid.
// No .sig gives NoSignature, and a missing key or a file that is not a key gives NoKey.
TEST(SignatureCheck, AcceptsOnlyTheSignatureOfThePackageByTheKey)
{
    QTemporaryDir dir;
    PackageSigner signer, other;
    ASSERT_TRUE(signer.valid() && other.valid());
    const QString key = dir.filePath("updrift.pem");
    ASSERT_TRUE(signer.writePublicKey(key));
    const QString package = dir.filePath("p.msi");
    const QByteArray bytes = QByteArray(100000, 'p') + "tail";
    ASSERT_TRUE(putBytes(package, bytes));
    const QByteArray good = signer.sign(bytes);
    QByteArray tampered = bytes;
    tampered[5] = 'q';

    using R = SignatureCheck::Result;
    const struct {
        const char *what;
        QByteArray packageBytes;
        QByteArray signature; // "<none>": no signature file
        QString keyPath;
        R result;
    } cases[] = {
        {"valid", bytes, good, key, R::Valid},
        {"valid in Base64", bytes, good.toBase64() + "\n", key, R::Valid},
        {"changed package", tampered, good, key, R::Invalid},
        {"other signer", bytes, other.sign(bytes), key, R::Invalid},
        {"truncated", bytes, good.left(63), key, R::Invalid},
        {"no signature", bytes, "<none>", key, R::NoSignature},
        {"no key", bytes, good, dir.filePath("missing.pem"), R::NoKey},
        {"key not a key", bytes, good, package, R::NoKey},
    };
    for (const auto &c : cases) {
        // The package is rewritten and the .sig removed each round, so no case sees the previous
        // case's files.
        ASSERT_TRUE(putBytes(package, c.packageBytes));
        QFile::remove(package + ".sig");
        if (c.signature != "<none>") {
            ASSERT_TRUE(putBytes(package + ".sig", c.signature));
        }
        EXPECT_EQ(SignatureCheck(c.keyPath).verify(package, package + ".sig"), c.result) << c.what;
        if (c.result != R::Valid) {
            EXPECT_FALSE(SignatureCheck::describe(c.result).isEmpty());
        }
    }
}

// isProductCode accepts only the braced 8-4-4-4-12 hex form, in either letter case. No braces,
// trailing arguments, a non-hex letter or path pieces fail, and startUninstall returns false for
// such a code.
TEST(Installer, ProductCodesAreWellFormedGuidsOnly)
{
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"{12345678-9ABC-DEF0-1234-56789abcdef0}", true},
        {"", false},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0", false},
        {"{12345678-9ABC-DEF0-1234-56789ABCDEF0} /qb", false},
        {"{..\\..\\Run}", false},
        {"{12345678-9ABC-DEF0-1234-56789ABCDEFG}", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Installer::isProductCode(QString::fromLatin1(c.text)), c.ok) << c.text;
    EXPECT_FALSE(Installer::startUninstall("/nonexistent", "not a code"));
    // uninstallKey only appends the code to the fixed uninstall registry path; "{X}" is not a
    // well-formed code and is still accepted.
    EXPECT_EQ(Installer::uninstallKey("{X}"), "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{X}");
}

// Points XDG_RUNTIME_DIR at a temporary folder so the test can see what staging makes. Empty, ".",
// "..", names with either slash and a name with a NUL inside must each give an empty path, an
// error and nothing on disk. A plain name gives a path ending in that name.
TEST(Installer, StagingRefusesANameThatIsNoPlainFileName)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Built with QChar(0) because a char literal would end at the NUL.
    const QString names[] = {QString(), ".", "..", "a/b.msi", "..\\b.msi", QStringLiteral("a") + QChar(0) + "b.msi"};
    for (const QString &name : names) {
        QString error;
        EXPECT_TRUE(Installer::stagePackage("bytes", name, error).isEmpty()) << qPrintable(name);
        EXPECT_TRUE(error.contains("is not a plain file name")) << qPrintable(error);
    }
    // Nothing was made for any of them; a plain name is staged.
    EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QString error;
    const QString staged = Installer::stagePackage("bytes", "pkg.msi", error);
    ASSERT_FALSE(staged.isEmpty()) << qPrintable(error);
    EXPECT_EQ(QFileInfo(staged).fileName(), "pkg.msi");
}
