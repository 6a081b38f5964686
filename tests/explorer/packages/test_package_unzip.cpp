// The unzip step on archives made here with libzip: hostile member names, archives
// that expand too far, existing files, and the AES methods where the library has them.
#include "packagetestfiles.h"

#include "explorer/packages/unpackarchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lists the plain, hidden and system files directly inside folder, sorted by name, leaving out
// subfolders and the dot entries; the tests use it to prove that no file was written, or that
// exactly the expected names were.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each case gets a fresh root holding only the archive and an empty a/b target, so a member that
// escapes the target shows up as an extra file in root or in root/a.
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
        // The target sits two levels deep so that a member climbing up twice, such as
        // "../../x.doc", would land in root itself, where the root listing below would see it.
        const QString folder = root.filePath("a/b");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString zip = root.filePath("m.zip");
        ASSERT_TRUE(makeZip(zip, {{c.name, "content"}}));
        QString message;
        int code = 0;
        // Only the folder of the second argument decides where members go; for the kept names the
        // folder holds just the member afterwards, so "ignored.doc" is never created.
        const bool ok = UnpackArchive(zip, folder + "/ignored.doc", QString(), message, code);
        EXPECT_EQ(ok, !c.refused) << c.name.constData() << " " << message.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"m.zip"}) << c.name.constData();
        // "a/../../y.doc" resolved from a/b walks a/b/a, then a/b, then a, so it would become
        // root/a/y.doc; this check catches that case.
        EXPECT_TRUE(entriesOf(root.filePath("a")).isEmpty());
        if (c.refused) {
            // The first line names the member and why, never the password.
            EXPECT_EQ(code, UnpackRefused);
            // For example "../../x.doc" must give a message beginning "../../x.doc: refused, ".
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.name) + ": refused, ")) << message.toStdString();
            EXPECT_FALSE(message.contains("password")) << message.toStdString();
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
    // Keeps the archive under 100 KiB, so the 17 MiB expansion is more than 170 times the archive
    // size.
    ASSERT_LT(QFileInfo(zip).size(), 100 * 1024);
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("out/x.doc"), QString(), message, code));
    EXPECT_EQ(code, UnpackTooLarge);
    // 17825795 is 17 * 1024 * 1024 = 17825792 plus the 3 bytes of "abc", so the reported size
    // covers both members, not only the large one.
    EXPECT_TRUE(message.startsWith("Decompression unsuccessful.\r\nThe archive would expand to 17825795 bytes"))
        << message.toStdString();
    // No member file may appear beside the archive, although the small member would fit on its
    // own.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"bomb.zip"});

    // Only the member count is tightened. The archive would also fail on size, yet UnpackTooMany
    // is expected, so the count is checked first.
    UnpackLimits few;
    few.maxMembers = 1;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("x.doc"), QString(), message, code, few));
    EXPECT_EQ(code, UnpackTooMany);
}

TEST(UnpackArchive, ExistingFilesAreKeptAndMembersTakeTheNextFreeName)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("two.zip");
    // Stored folders are dropped, so two members may ask for one name.
    ASSERT_TRUE(makeZip(zip, {{"keep.doc", "new"}, {"fresh.doc", "fresh"}, {"a/same", "1"}, {"b/same", "2"}}));
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    // keep.doc and keep1.doc are both taken, so the member keep.doc skips past them and lands as
    // keep2.doc.
    ASSERT_TRUE(putBytes(folder + "/keep.doc", "old"));
    ASSERT_TRUE(putBytes(folder + "/keep1.doc", "older"));
    // A dangling symlink counts as taken: the member goes to fresh1.doc, and nothing is written
    // through the link, so "nowhere" never appears.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), folder + "/fresh.doc"));
    QString message;
    int code = 0;
    UnpackReport report;
    // {} keeps the default limits; the report collects, for each written file, the path it asked
    // for and the path it got.
    EXPECT_TRUE(UnpackArchive(zip, folder + "/x.doc", QString(), message, code, {}, &report)) << message.toStdString();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileBytes(folder + "/keep.doc"), "old");
    EXPECT_EQ(fileBytes(folder + "/keep1.doc"), "older");
    EXPECT_EQ(fileBytes(folder + "/keep2.doc"), "new");
    EXPECT_TRUE(QFileInfo(folder + "/fresh.doc").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_EQ(fileBytes(folder + "/fresh1.doc"), "fresh");
    // a/same and b/same both flatten to "same". The first keeps the name and the second gets
    // "same1", with the number appended because there is no extension.
    EXPECT_EQ(fileBytes(folder + "/same"), "1");
    EXPECT_EQ(fileBytes(folder + "/same1"), "2");
    EXPECT_EQ(entriesOf(folder),
              QStringList({"fresh.doc", "fresh1.doc", "keep.doc", "keep1.doc", "keep2.doc", "same", "same1"}));
    // Four members give four report entries in archive order, so the first entry is keep.doc.
    ASSERT_EQ(report.files.size(), 4);
    EXPECT_EQ(report.files[0].wanted, folder + "/keep.doc");
    EXPECT_EQ(report.files[0].path, folder + "/keep2.doc");
    // bytesWritten counts only the member contents, 3 + 5 + 1 + 1 = 10; the files that were
    // already there are not included.
    EXPECT_EQ(report.bytesWritten, 3 + 5 + 1 + 1);
    // Builds the notice from the bare file names of wanted and path.
    EXPECT_EQ(StagedFiles::renamedLine(report.files[0]), "A file named keep.doc exists already; written as keep2.doc instead.");
}

TEST(UnpackArchive, ManyMembersAllLandWhole)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("many.zip");
    QList<ZipMember> members;
    // More than one batch: earlier members are synced while later ones are written.
    for (int i = 0; i < 520; ++i)
        members << ZipMember{"m" + QByteArray::number(i) + ".txt", QByteArray(i, 'a' + i % 26)};
    ASSERT_TRUE(makeZip(zip, members));
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString message;
    int code = 0;
    ASSERT_TRUE(UnpackArchive(zip, folder + "/x", QString(), message, code)) << message.toStdString();
    // Exactly 520 regular files means only the members remain.
    EXPECT_EQ(entriesOf(folder).size(), 520); // no temporary left beside them
    for (const ZipMember &m : members)
        EXPECT_EQ(fileBytes(folder + "/" + QString::fromUtf8(m.name)), m.data);
}

TEST(UnpackArchive, BoundOverAWholePackage)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("z.zip");
    ASSERT_TRUE(makeZip(zip, {{"a.doc", QByteArray(1000, 'a')}, {"b.doc", QByteArray(1000, 'b')}}));
    const struct {
        qint64 budget;
        bool ok;
    } cases[] = {{-1, true}, {2000, true}, {1999, false}, {0, false}};
    for (const auto &c : cases) {
        // Each budget gets its own folder, so the file counts of one case cannot leak into the
        // next.
        const QString folder = dir.filePath("out" + QString::number(c.budget));
        ASSERT_TRUE(QDir().mkpath(folder));
        UnpackLimits limits;
        limits.budget = c.budget;
        QString message;
        int code = 0;
        UnpackReport report;
        EXPECT_EQ(UnpackArchive(zip, folder + "/x", QString(), message, code, limits, &report), c.ok) << c.budget;
        // On failure nothing is kept, not even a.doc, which alone would fit under 1999, and
        // bytesWritten stays 0.
        EXPECT_EQ(entriesOf(folder).size(), c.ok ? 2 : 0) << c.budget;
        EXPECT_EQ(report.bytesWritten, c.ok ? 2000 : 0);
        if (!c.ok) {
            EXPECT_EQ(code, UnpackTooLarge);
            EXPECT_TRUE(message.contains("left of the limit for one extraction of the package")) << message.toStdString();
        }
    }
}

TEST(UnpackArchive, NotAnArchive)
{
    QTemporaryDir dir;
    const QString notZip = dir.filePath("n.zip");
    ASSERT_TRUE(putBytes(notZip, "this is no zip archive at all"));
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(notZip, dir.filePath("x.doc"), QString(), message, code));
    // A file that is not an archive reports libzip's own ZIP_ER_NOZIP as the code, below the usual
    // "Decompression unsuccessful." first line.
    EXPECT_EQ(code, ZIP_ER_NOZIP);
    EXPECT_EQ(message, "Decompression unsuccessful.\r\nNot a zip archive");
}

TEST(UnpackArchive, AesMembersWhereTheLibraryHasThem)
{
    // Skips the test when libzip cannot encrypt with AES-256.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip built without AES";
    QTemporaryDir dir;
    const QString zip = dir.filePath("aes.zip");
    const QByteArray document = fileBytes(fixture("sample.doc"));
    // The third member field asks makeZip to encrypt; the test expects "secret" to open it.
    ASSERT_TRUE(makeZip(zip, {{"sample.doc", document, true}}));
    QString message;
    int code = 0;
    EXPECT_FALSE(UnpackArchive(zip, dir.filePath("out.doc"), "wrong", message, code));
    // A wrong password reports -1 rather than a libzip error code, and no file is left behind.
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sample.doc")));
    // The member lands under its own name, sample.doc, in the folder of the given path.
    EXPECT_TRUE(UnpackArchive(zip, dir.filePath("out.doc"), "secret", message, code)) << message.toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("sample.doc")), document);
}
