// What a commit writes, and where: only the file that was read, through a temporary file of
// ours that is checked before it replaces the document.
#include "platform/owntemporary.h"
#include "platform/propertystore/compoundfile.h"
#include "platform/propertystore/olecontainer.h"
#include "platform/propertystore/propertyset.h"
#include "platform/propertystore/propertyvalue.h"
#include "platform/propertystore/propertystore.h"
#include "oletree.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <linux/loop.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

QString copyFixture(const QString &name, const QString &target)
{
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(fixture(name), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

std::unique_ptr<PropertyDocument> open(const QString &path)
{
    return createPropertyReader()->getdocumentproperties(path);
}

QStringList folderEntries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Commits a first title, runs `between`, makes the `second` change and commits it: a commit
// that must be refused when `refused`, its change then discarded.
void commitTwice(PropertyDocument &doc, const std::function<void()> &between, const std::function<void()> &second,
                 bool refused)
{
    doc.setBuiltIn("Title", "First");
    doc.commit();
    between();
    second();
    if (refused) {
        EXPECT_THROW(doc.commit(), PropertyError);
        doc.discard();
    } else {
        doc.commit();
    }
}

// As a copy tool does: new bytes of the same size, then the old access and modification
// times put back. Only the change time, which no program can set, tells.
void rewriteInPlaceKeepingTimes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    ASSERT_EQ(::stat(native.constData(), &before), 0);
    QByteArray bytes = fileBytes(path);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // The clock the file system stamps with may not have moved yet: a real copy takes longer.
    struct stat after {};
    do {
        ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        ASSERT_EQ(::stat(native.constData(), &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec
             && ::usleep(2000) == 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(PropertyStoreCommit, WritesOnlyTheFileThatWasRead)
{
    const struct {
        const char *what;
        std::function<void(const QString &path, const QString &other)> meanwhile;
        bool written;
    } cases[] = {
        {"nothing happens", [](const QString &, const QString &) {}, true},
        {"the link is pointed at another document",
         [](const QString &path, const QString &other) {
             QFile::remove(path);
             ASSERT_TRUE(QFile::link(other, path));
         },
         false},
        {"a copy is renamed over the document",
         [](const QString &path, const QString &) {
             const QString copy = path + ".copy";
             ASSERT_TRUE(QFile::copy(path, copy));
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(QFile::symLinkTarget(path)).constData()), 0);
         },
         false},
        {"the document grows",
         [](const QString &path, const QString &) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         },
         false},
        {"rewritten in place at the same size, its times put back",
         [](const QString &path, const QString &) { rewriteInPlaceKeepingTimes(path); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString first = copyFixture("sample.doc", dir.filePath("first.doc"));
        const QString second = copyFixture("sample.xls", dir.filePath("second.xls"));
        const QString link = dir.filePath("current.doc");
        ASSERT_TRUE(QFile::link(first, link));
        auto doc = open(link);
        doc->setBuiltIn("Title", "Changed");
        c.meanwhile(link, second);
        const QByteArray firstBefore = fileBytes(first), secondBefore = fileBytes(second);
        if (c.written) {
            EXPECT_NO_THROW(doc->commit());
            EXPECT_EQ(open(first)->builtIn("Title"), "Changed");
        } else {
            EXPECT_THROW(doc->commit(), PropertyError);
            doc->discard();
            EXPECT_EQ(fileBytes(first), firstBefore);
        }
        EXPECT_EQ(fileBytes(second), secondBefore);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(folderEntries(dir).filter(".~brct").size(), 0);
    }
}

TEST(PropertyStoreCommit, OneDocumentCommittedTwice)
{
    const struct {
        const char *what;
        bool changedBetween; // by another program, after the first commit
    } cases[] = {{"both commits land", false}, {"the file changed after the first commit", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFixture("sample.ppt", dir.filePath("twice.ppt"));
        auto doc = open(path);
        commitTwice(
            *doc,
            [&] {
                if (c.changedBetween) {
                    auto other = open(path);
                    other->setBuiltIn("Subject", "Theirs");
                    other->commit();
                }
            },
            [&] { doc->addCustom("Second", "2"); }, c.changedBetween);
        doc.reset();
        const auto back = open(path);
        EXPECT_EQ(back->builtIn("Title"), "First");
        EXPECT_EQ(back->hasCustom("Second"), !c.changedBetween);
        EXPECT_EQ(back->builtIn("Subject"), c.changedBetween ? "Theirs" : "Sample subject");
        EXPECT_EQ(back->customValue("Ratio"), "3.5");
    }
}

TEST(PropertyStoreCommit, ParsesOnlyItsOwnBytesAfterACommit)
{
    // After a commit the document parses its streams again: the unchanged one from bytes it
    // owns, never from the file's bytes that a later commit lets go (AddressSanitizer sees it).
    const struct {
        const char *what;
        bool readOnlyAtSecond; // the second commit is refused, and the change discarded
    } cases[] = {{"set, commit, set, commit", false}, {"set, commit, set, a refused commit, discard", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFixture("sample.doc", dir.filePath("twice.doc"));
        auto doc = open(path);
        commitTwice(
            *doc,
            [&] {
                if (c.readOnlyAtSecond)
                    QFile::setPermissions(path, QFile::ReadOwner);
            },
            [&] { doc->setBuiltIn("Title", "Second"); }, c.readOnlyAtSecond);
        EXPECT_EQ(doc->builtIn("Title"), c.readOnlyAtSecond ? "First" : "Second");
        EXPECT_EQ(doc->customValue("Description"), "A sample document for the property store");
        doc.reset();
        const auto back = open(path);
        EXPECT_EQ(back->builtIn("Title"), c.readOnlyAtSecond ? "First" : "Second");
        EXPECT_EQ(back->customValue("Description"), "A sample document for the property store");
    }
}

TEST(PropertyStoreCommit, TemporaryNameIsOursAndOfFixedLength)
{
    const QString shortName = OwnTemporary::fileNameFor("a.doc");
    const QString longName = OwnTemporary::fileNameFor(QString(251, u'n') + ".doc");
    EXPECT_TRUE(shortName.startsWith(".~brct-"));
    EXPECT_EQ(shortName.size(), longName.size());
    EXPECT_NE(shortName, longName);
    EXPECT_EQ(shortName, OwnTemporary::fileNameFor("a.doc"));
}

TEST(PropertyStoreCommit, TemporaryFiles)
{
    const struct {
        const char *what;
        QString name;
        bool staleTemporary; // left by a commit that was killed
        bool saveUnderWay;   // another commit of the document holds its temporary
        bool written;
    } cases[] = {
        {"plain", "plain.doc", false, false, true},
        {"name of 255 bytes", QString(251, u'n') + ".doc", false, false, true},
        {"name of 255 bytes in UTF-8", QString(125, u'é') + "x.doc", false, false, true},
        {"stale temporary of a killed commit", "stale.doc", true, false, true},
        {"another save under way", "busy.doc", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFixture("sample.doc", dir.filePath(c.name));
        ASSERT_TRUE(QFile::exists(path));
        const QString temporary = dir.filePath(OwnTemporary::fileNameFor(c.name));
        if (c.staleTemporary) {
            ASSERT_TRUE(putBytes(temporary, QByteArray(70000, 'x')));
        }
        OwnTemporary held;
        if (c.saveUnderWay) {
            ASSERT_EQ(held.open(path), 0);
        }
        const QByteArray before = fileBytes(path);
        auto doc = open(path);
        doc->addCustom("Reviewer", "Kim");
        if (c.written) {
            doc->commit();
            EXPECT_EQ(open(path)->customValue("Reviewer"), "Kim");
            EXPECT_EQ(folderEntries(dir), QStringList{c.name});
        } else {
            EXPECT_THROW(doc->commit(), PropertyError);
            doc->discard();
            EXPECT_EQ(fileBytes(path), before);
            EXPECT_TRUE(QFile::exists(temporary)); // the other save's file is left alone
        }
    }
}

// Points the descriptor open on `path` at /dev/full, whose every write fails as a full disk's does.
bool fillDiskUnder(const QString &path)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link);
        if (n <= 0 || QByteArray(link, n) != target)
            continue;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const bool swapped = full >= 0 && ::dup2(full, fd.toInt()) >= 0;
        if (full >= 0)
            ::close(full);
        return swapped;
    }
    return false;
}

// A write that fails is reported by its own cause, on both ways of writing a document, not by
// a later symptom: when the disk is full from the start (every write fails), and when it fills
// up during the write (a limit on the file's size stands for that: the write that reaches it
// stops short, and the next one fails).
TEST(PropertyStoreCommit, AFailedWriteIsReportedByItsFirstCause)
{
    enum Failure { FullDisk, FillsUp };
    const struct {
        const char *what;
        Failure failure;
        bool withoutPropertyStreams; // they are added: libgsf lays the file out anew
    } cases[] = {
        {"full disk, patched over its own sectors", FullDisk, false},
        {"full disk, laid out anew by libgsf", FullDisk, true},
        {"fills up while patched over its own sectors", FillsUp, false},
        {"fills up while libgsf lays it out anew", FillsUp, true},
    };
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("full.doc");
        auto tree = readOleTree(fixture("sample.doc"));
        if (c.withoutPropertyStreams) {
            tree.erase(QString::fromLatin1(CompoundFile::summaryStreamName()));
            tree.erase(QString::fromLatin1(CompoundFile::documentSummaryStreamName()));
        }
        tree[QStringLiteral("Data")] = OleNode{false, {}, QByteArray(3 * 1024 * 1024, 'd')};
        writeOleTree(path, tree);
        const QByteArray before = fileBytes(path);
        bool failing = false;
        CompoundFile::setCommitHook([&](const QString &temporary) {
            if (c.failure == FullDisk) {
                failing = fillDiskUnder(temporary);
            } else {
                struct rlimit small = limit;
                small.rlim_cur = 1024 * 1024; // a third of the document
                failing = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
            }
        });
        auto doc = open(path);
        doc->setBuiltIn("Title", "Never written");
        try {
            doc->commit();
            ADD_FAILURE() << "written all the same";
        } catch (const PropertyError &e) {
            const QString expected = QString::fromLocal8Bit(std::strerror(c.failure == FullDisk ? ENOSPC : EFBIG));
            EXPECT_TRUE(e.text().contains(expected)) << e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CompoundFile::setCommitHook(nullptr);
        EXPECT_TRUE(failing);
        doc->discard();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(folderEntries(dir), QStringList{"full.doc"});
    }
    std::signal(SIGXFSZ, previousSignal);
}

// A small ext4 file system in an image file, on a loop device, mounted on a fresh folder and
// gone with the object. A tmpfs will not do: once full, every later write to it fails too, so
// the last error seen is the right one even where the first was lost.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes)
    {
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"));
        if (mkfs.isEmpty()) // not on the PATH of a user who is not root
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {"/usr/sbin", "/sbin"});
        if (mkfs.isEmpty()) {
            m_unavailable = "mkfs.ext4 is not installed (e2fsprogs)";
            return;
        }
        const QString image = m_imageDir.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        if (!m_imageDir.isValid() || !m_mountDir.isValid() || !file.open(QIODevice::WriteOnly)
            || !file.resize(qint64(kilobytes) * 1024)) {
            m_unavailable = "cannot make a disk image: "
                + (m_imageDir.isValid() ? file.errorString() : m_imageDir.errorString()).toStdString();
            return;
        }
        file.close();
        if (QProcess::execute(mkfs, {"-q", "-F", image}) != 0) {
            m_unavailable = "mkfs.ext4 failed";
            return;
        }
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int backing = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
        int err = control < 0 || backing < 0 ? errno : EBUSY;
        // Another process may take the free device first: then ask again.
        for (int attempt = 0; control >= 0 && backing >= 0 && err == EBUSY && attempt < 10; ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            const QByteArray device = "/dev/loop" + QByteArray::number(number);
            const int loop = number < 0 ? -1 : ::open(device.constData(), O_RDWR | O_CLOEXEC);
            if (loop < 0) {
                err = errno;
                break;
            }
            err = ::ioctl(loop, LOOP_SET_FD, backing) == 0 ? 0 : errno;
            if (err == 0) {
                // Autoclear: the device lets the image go once unmounted, or now if the mount fails.
                struct loop_info64 info {};
                info.lo_flags = LO_FLAGS_AUTOCLEAR;
                if (::ioctl(loop, LOOP_SET_STATUS64, &info) != 0
                    || ::mount(device.constData(), QFile::encodeName(m_mountDir.path()).constData(), "ext4",
                               MS_NOSUID | MS_NODEV, nullptr)
                           != 0)
                    err = errno;
                if (err != 0)
                    ::ioctl(loop, LOOP_CLR_FD, 0);
            }
            ::close(loop);
        }
        if (control >= 0)
            ::close(control);
        if (backing >= 0)
            ::close(backing);
        m_mounted = err == 0;
        if (!m_mounted)
            m_unavailable = std::string("cannot mount a disk image here (needs root, or CAP_SYS_ADMIN and loop devices): ")
                + std::strerror(err);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountDir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    // Why there is no disk; empty when there is one.
    const std::string &unavailable() const { return m_unavailable; }
    QString path() const { return m_mountDir.path(); }

private:
    // Next to the build, not in a temporary folder that may itself be in memory.
    QTemporaryDir m_imageDir{qEnvironmentVariable("BRCT_BIN_DIR", QDir::tempPath()) + QStringLiteral("/disk-XXXXXX")};
    QTemporaryDir m_mountDir;
    bool m_mounted = false;
    std::string m_unavailable;
};

// Fills the file system that holds `folder` with a file there, then frees `room` bytes of it.
bool fillLeaving(const QString &folder, qint64 room)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'f');
    while (::write(filler.handle(), block.constData(), size_t(block.size())) > 0) {
    }
    if (errno != ENOSPC)
        return false;
    return ::ftruncate(filler.handle(), std::max<off_t>(0, off_t(filler.size() - room))) == 0;
}

// A full disk as a real file system reports it: a write of the temporary file fails where the
// space runs out, while a later small one may still find room. The commit names the first
// failure's cause, on both ways of writing a document, leaves the document as it was and takes
// its temporary file away.
TEST(PropertyStoreCommit, AFullFileSystemIsReportedAsSuch)
{
    const struct {
        const char *what;
        bool withoutDocumentSummary; // added with the custom property: libgsf lays the file out anew
    } cases[] = {
        {"patched over its own sectors", false},
        {"laid out anew by libgsf", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(4096);
        if (!disk.unavailable().empty())
            GTEST_SKIP() << disk.unavailable();
        const QString folder = disk.path() + QStringLiteral("/docs");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/full.ppt");
        if (c.withoutDocumentSummary) {
            auto tree = readOleTree(fixture("sample.ppt"));
            ASSERT_EQ(tree.erase(QString::fromLatin1(CompoundFile::documentSummaryStreamName())), 1u);
            writeOleTree(path, tree);
        } else {
            copyFixture("sample.ppt", path);
        }
        const QByteArray before = fileBytes(path);
        ASSERT_TRUE(fillLeaving(disk.path(), before.size() / 2)); // the new file fits in part
        auto doc = open(path);
        doc->addCustom("Reviewer", "Kim");
        try {
            doc->commit();
            ADD_FAILURE() << "written all the same";
        } catch (const PropertyError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.what();
        }
        doc->discard();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"full.ppt"});
    }
}

TEST(PropertyStoreCommit, VectorKeywordsReadAsOneTextAndAreWrittenAsPlainText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vector.doc");
    const auto streams = CompoundFile::readPropertyStreams(fixture("sample.doc"));
    PropertySet set = PropertySet::parse(*streams.summary);
    QByteArray vector("\x1e\x10\0\0\x02\0\0\0\x06\0\0\0alpha\0\x05\0\0\0beta\0\0\0", 28);
    set.section(PropertySet::summaryFmtid())->set(5, vector);
    ASSERT_TRUE(putBytes(path, CompoundFile::rebuild(fileBytes(fixture("sample.doc")),
                                                     {{CompoundFile::summaryStreamName(), set.serialize()}})));
    {
        auto doc = open(path);
        EXPECT_EQ(doc->builtIn("Keywords"), "alpha; beta");
        doc->setBuiltIn("Keywords", "gamma; delta");
        doc->commit();
    }
    EXPECT_EQ(open(path)->builtIn("Keywords"), "gamma; delta");
    const PropertySet back = PropertySet::parse(*CompoundFile::readPropertyStreams(path).summary);
    EXPECT_EQ(PropertyValue::type(back.section(PropertySet::summaryFmtid())->find(5)->data), PropertyValue::LpStr);
}

// The check run on the new file before it replaces the document.
TEST(PropertyStoreCommit, WrittenContainerMustHoldEverythingElseUnchanged)
{
    QTemporaryDir dir;
    const auto source = readOleTree(fixture("embedded.doc"));
    const QByteArray summary = source.at("\005SummaryInformation").bytes;
    const QByteArray newSummary = summary + QByteArray(4, '\0');
    const QString object = QStringLiteral("ObjectPool/_2147483647");
    const struct {
        const char *what;
        std::function<void(std::map<QString, OleNode> &)> change;
        bool same;
    } cases[] = {
        {"only the replaced stream differs", [&](auto &t) { t["\005SummaryInformation"].bytes = newSummary; }, true},
        {"the replaced stream holds other bytes", [](auto &) {}, false},
        {"a stream lost a byte",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t["WordDocument"].bytes.chop(1);
         },
         false},
        {"a stream changed",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t["1Table"].bytes[10] = char(t["1Table"].bytes[10] ^ 1);
         },
         false},
        {"a stream is missing",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t.erase("WordDocument");
         },
         false},
        {"a stream was added",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t["Extra"] = OleNode{false, {}, "x"};
         },
         false},
        {"a storage lost its class id",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t[object].classId = QByteArray(16, '\0');
         },
         false},
        {"a stream inside a storage is missing",
         [&](auto &t) {
             t["\005SummaryInformation"].bytes = newSummary;
             t.erase(object + "/\005SummaryInformation");
         },
         false},
    };
    const OleContainer original = OleContainer::parse(fileBytes(fixture("embedded.doc")), "original");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = source;
        c.change(tree);
        const QString path = dir.filePath("written.doc");
        writeOleTree(path, tree);
        const OleContainer written = OleContainer::parse(fileBytes(path), "written");
        EXPECT_EQ(original.sameContentExcept(written, {{CompoundFile::summaryStreamName(), newSummary}}), c.same);
    }
}

} // namespace
