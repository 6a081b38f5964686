// The unzip step on archives made here with libzip: hostile member names, archives
// that expand too far, existing files, and the AES methods where the library has them.
#include "packagetestfiles.h"

#include "explorer/packages/unpackarchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

struct Member {
    QByteArray name;
    QByteArray data;
    bool aes = false;
};

// Writes a zip archive of `members`; AES members get the password "secret".
bool makeZip(const QString &path, const QList<Member> &members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const Member &m : members) {
        zip_source_t *source = zip_source_buffer(archive, m.data.constData(), zip_uint64_t(m.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, m.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (m.aes && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret") != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(UnpackArchive, HostileMemberNamesAreRefused)
{
    const struct {
        QByteArray name;
        bool refused;
    } cases[] = {
        {"../../x.doc", true}, {"/abs.doc", true}, {"a/../../y.doc", true}, {"C:\\evil.doc", true},
        {"..\\..\\z.doc", true}, {"sub/dir/kept.doc", false}, {"plain.doc", false},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        const QString folder = root.filePath("a/b");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString zip = root.filePath("m.zip");
        ASSERT_TRUE(makeZip(zip, {{c.name, "content"}}));
        QString message;
        int code = 0;
        const bool ok = UnpackArchive(zip, folder + "/ignored.doc", QString(), message, code);
        EXPECT_EQ(ok, !c.refused) << c.name.constData() << " " << message.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"m.zip"}) << c.name.constData();
        EXPECT_TRUE(entriesOf(root.filePath("a")).isEmpty());
        if (c.refused) {
            EXPECT_EQ(code, -1);
            EXPECT_TRUE(message.startsWith("Skipped File. Incorrect password, file not compressed, or other error "
                                           "encountered.\r\n" + QString::fromUtf8(c.name) + ": refused, "))
                << message.toStdString();
            EXPECT_TRUE(entriesOf(folder).isEmpty());
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(message, "Successfully unpacked " + zip);
            // Stored folders are not kept.
            EXPECT_EQ(entriesOf(folder), QStringList{QFileInfo(QString::fromUtf8(c.name)).fileName()});
        }
    }
}

TEST(UnpackArchive, ArchivesThatExpandTooFarWriteNothing)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("bomb.zip");
    // 17 MiB of zeros pack into a few KiB: past 100 times the archive and past the 16 MiB floor.
    ASSERT_TRUE(makeZip(zip, {{"small.doc", "abc"}, {"zeros.doc", QByteArray(17 * 1024 * 1024, '\0')}}));
    ASSERT_LT(QFileInfo(zip).size(), 100 * 1024);
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("out/x.doc"), QString(), message, code));
    EXPECT_EQ(code, UnpackTooLarge);
    EXPECT_TRUE(message.startsWith("Decompression unsuccessful.\r\nThe archive would expand to 17825795 bytes"))
        << message.toStdString();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"bomb.zip"});

    UnpackLimits few;
    few.maxMembers = 1;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("x.doc"), QString(), message, code, few));
    EXPECT_EQ(code, UnpackTooMany);
}

TEST(UnpackArchive, ExistingFilesAreNotOverwritten)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("two.zip");
    ASSERT_TRUE(makeZip(zip, {{"keep.doc", "new"}, {"fresh.doc", "fresh"}}));
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(putBytes(folder + "/keep.doc", "old"));
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(zip, folder + "/x.doc", QString(), message, code));
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(message.endsWith("\r\nkeep.doc: a file of that name exists already")) << message.toStdString();
    EXPECT_EQ(fileBytes(folder + "/keep.doc"), "old");
    EXPECT_EQ(fileBytes(folder + "/fresh.doc"), "fresh");
    EXPECT_EQ(entriesOf(folder), QStringList({"fresh.doc", "keep.doc"}));
}

TEST(UnpackArchive, NotAnArchive)
{
    QTemporaryDir dir;
    const QString notZip = dir.filePath("n.zip");
    ASSERT_TRUE(putBytes(notZip, "this is no zip archive at all"));
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(notZip, dir.filePath("x.doc"), QString(), message, code));
    EXPECT_EQ(code, ZIP_ER_NOZIP);
    EXPECT_EQ(message, "Decompression unsuccessful.\r\nNot a zip archive");
}

TEST(UnpackArchive, AesMembersWhereTheLibraryHasThem)
{
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip built without AES";
    QTemporaryDir dir;
    const QString zip = dir.filePath("aes.zip");
    const QByteArray document = fileBytes(fixture("sample.doc"));
    ASSERT_TRUE(makeZip(zip, {{"sample.doc", document, true}}));
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("out.doc"), "wrong", message, code));
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sample.doc")));
    EXPECT_TRUE(UnpackArchive(zip, dir.filePath("out.doc"), "secret", message, code)) << message.toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("sample.doc")), document);
}
