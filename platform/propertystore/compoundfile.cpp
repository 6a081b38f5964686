// GLib before any Qt header: its "signals" field clashes with Qt's keyword.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "compoundfile.h"

#include "platform/owntemporary.h"
#include "platform/textfile.h"
#include "propertyset.h"
#include "propertystore.h"
#include "sectorfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct GObjectUnref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template<typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void writeFailed(const QString &path, int err)
{
    throw PropertyError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

[[noreturn]] void cannotWrite()
{
    throw PropertyError(QStringLiteral("The document cannot be written."));
}

CompoundFile::Identity identityOf(const struct stat &st)
{
    CompoundFile::Identity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    id.changedSeconds = qint64(st.st_ctim.tv_sec);
    id.changedNanoseconds = qint64(st.st_ctim.tv_nsec);
    return id;
}

void closeChild(GsfOutput *out)
{
    if (!gsf_output_close(out))
        cannotWrite();
}

void copyStorage(const OleContainer &in, const OleContainer::Entry &storage, GsfOutfile *out,
                 const std::map<QByteArray, QByteArray> *replace)
{
    for (int i : storage.children) {
        const OleContainer::Entry &child = in.entry(i);
        const bool isStorage = child.kind == OleContainer::Storage;
        const QByteArray name = child.name.toUtf8();
        if (!isStorage && replace && replace->count(name))
            continue; // written after the copy
        GPtr<GsfOutput> target(gsf_outfile_new_child(out, name.constData(), isStorage));
        if (!target)
            cannotWrite();
        if (isStorage) {
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(target.get()),
                                           reinterpret_cast<const guint8 *>(child.classId.constData()));
            copyStorage(in, child, GSF_OUTFILE(target.get()), nullptr);
        } else {
            for (const auto &[data, size] : in.pieces(child)) {
                if (!gsf_output_write(target.get(), size_t(size), reinterpret_cast<const guint8 *>(data)))
                    cannotWrite();
            }
        }
        closeChild(target.get());
    }
}

// Writes `original` with the named root streams replaced or added to `sink`.
void writeContainer(const OleContainer &original, const std::map<QByteArray, QByteArray> &streams, GsfOutput *sink)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GPtr<GsfOutfile> out(gsf_outfile_msole_new(sink));
    if (!out)
        cannotWrite();
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()),
                                   reinterpret_cast<const guint8 *>(original.root().classId.constData()));
    try {
        copyStorage(original, original.root(), out.get(), &streams);
        for (const auto &[name, bytes] : streams) {
            GPtr<GsfOutput> target(gsf_outfile_new_child(out.get(), name.constData(), FALSE));
            if (!target
                || (!bytes.isEmpty()
                    && !gsf_output_write(target.get(), size_t(bytes.size()),
                                         reinterpret_cast<const guint8 *>(bytes.constData()))))
                cannotWrite();
            closeChild(target.get());
        }
    } catch (...) {
        gsf_output_close(GSF_OUTPUT(out.get()));
        throw;
    }
    if (!gsf_output_close(GSF_OUTPUT(out.get())))
        cannotWrite();
}

// `original` with the named root streams replaced or added, laid out anew by libgsf in memory.
QByteArray layOut(const OleContainer &original, const std::map<QByteArray, QByteArray> &streams)
{
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!sink)
        cannotWrite();
    writeContainer(original, streams, sink.get());
    const auto *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(gsf_output_size(sink.get())));
}

// Throws unless `bytes` hold `original` with just the named root streams replaced or added.
void checkWritten(const OleContainer &original, const QByteArray &bytes, const std::map<QByteArray, QByteArray> &streams)
{
    const OleContainer written = OleContainer::parse(bytes, QStringLiteral("The document written"));
    if (!original.sameContentExcept(written, streams))
        throw PropertyError(QStringLiteral("The document could not be copied faithfully; it was not changed."));
}

// A buffer of `size` bytes kept for the next commit once nobody holds it: a new large buffer
// per document makes the allocator hand memory back and fault it in again. Two slots: the
// file to write and the file read back.
enum BufferSlot { ToWrite, ReadBack };
QByteArray &reusedBuffer(BufferSlot slot, qsizetype size)
{
    thread_local QByteArray buffers[2];
    QByteArray &buffer = buffers[slot];
    if (!buffer.isNull() && !buffer.isDetached())
        buffer = QByteArray();
    if (buffer.capacity() < size || size > 64 * 1024 * 1024)
        buffer = QByteArray(size, Qt::Uninitialized);
    buffer.resize(size);
    return buffer;
}

// Writes all of `bytes` at the current offset of `fd`: 0, or the errno of the first write that
// failed, taken at once, before any other call can overwrite it.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC; // no progress and no error: nothing more fits
        at += n;
    }
    return 0;
}

// The whole file behind `fd`, read back; false when it cannot be read.
bool readBack(int fd, QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + at, size_t(bytes.size() - at), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    char extra;
    return ::pread(fd, &extra, 1, off_t(at)) == 0;
}

CompoundFile::CommitHook &commitHook()
{
    static CompoundFile::CommitHook hook;
    return hook;
}

} // namespace

const char *CompoundFile::summaryStreamName() { return "\005SummaryInformation"; }
const char *CompoundFile::documentSummaryStreamName() { return "\005DocumentSummaryInformation"; }

namespace {

// Opens a document to read: non-blocking, so that a FIFO or a device never blocks the open,
// and a regular file only.
void openToRead(const QString &path, Descriptor &file, struct stat &st)
{
    const QByteArray native = QFile::encodeName(path);
    file.fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        throw PropertyError(QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        throw PropertyError(QStringLiteral("%1 is not a document file.").arg(path));
}

CompoundFile::ReadHook &readHook()
{
    static CompoundFile::ReadHook hook;
    return hook;
}

// Values with no text form larger than this are not read (a thumbnail).
constexpr quint32 kLargeValue = 4096;

std::optional<CompoundFile::PropertyStream> loadPropertyStream(const OleContainer &container, const char *name)
{
    const int i = container.child(container.root(), QLatin1String(name));
    if (i < 0)
        return std::nullopt;
    const OleContainer::Entry &entry = container.entry(i);
    CompoundFile::PropertyStream stream;
    stream.bytes = QByteArray(qsizetype(entry.size), Qt::Uninitialized);
    const auto load = [&](const std::vector<PropertySet::Range> &ranges) {
        container.readStream(entry, std::vector<OleContainer::Range>(ranges.begin(), ranges.end()), stream.bytes.data());
    };
    if (entry.size > 0x7FFFFFFF) // no property set is that large: parse() will say what is wrong
        container.readStream(entry, {{0, entry.size}}, stream.bytes.data());
    else
        stream.unread = PropertySet::loadNeeded(stream.bytes.constData(), quint32(entry.size), kLargeValue, load);
    return stream;
}

bool unchangedSince(int fd, const struct stat &st)
{
    struct stat now {};
    return ::fstat(fd, &now) == 0 && identityOf(now) == identityOf(st);
}

CompoundFile::PropertyStreams takeStreams(const OleContainer &container)
{
    CompoundFile::PropertyStreams streams;
    const auto take = [&](const char *name, std::optional<QByteArray> &out) {
        const int i = container.child(container.root(), QLatin1String(name));
        if (i >= 0)
            out = container.streamData(container.entry(i));
    };
    take(CompoundFile::summaryStreamName(), streams.summary);
    take(CompoundFile::documentSummaryStreamName(), streams.documentSummary);
    return streams;
}

} // namespace

CompoundFile::File CompoundFile::read(const QString &path)
{
    Descriptor file;
    struct stat st {};
    openToRead(path, file, st);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + at, size_t(std::min<qsizetype>(bytes.size() - at, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw PropertyError(QStringLiteral("Cannot read %1.").arg(path));
        at += n;
    }
    return File{OleContainer::parse(bytes, path), identityOf(st)};
}

CompoundFile::Properties CompoundFile::readProperties(const QString &path, qsizetype firstRead)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        Descriptor file;
        struct stat st {};
        openToRead(path, file, st);
        try {
            // A small file is read whole in one call; of a larger one, its start, where the
            // header and often the first tables lie.
            const qsizetype first = quint64(st.st_size) <= quint64(firstRead) ? firstRead : firstRead / 4;
            auto sectors = std::make_shared<SectorFile>(file.fd, quint64(st.st_size), std::max<qsizetype>(first, 512), path);
            if (readHook())
                readHook()(attempt);
            const OleContainer container = OleContainer::parse(sectors, path);
            Properties out;
            out.summary = loadPropertyStream(container, summaryStreamName());
            out.documentSummary = loadPropertyStream(container, documentSummaryStreamName());
            out.identity = identityOf(st);
            if (unchangedSince(file.fd, st))
                return out;
        } catch (const SectorFile::Changed &) {
        } catch (const PropertyError &) {
            // Damage seen in a file that changed while it was read may be that change.
            if (unchangedSince(file.fd, st))
                throw;
        }
    }
    throw PropertyError(QStringLiteral("%1 was changed while it was read; its properties were not read.").arg(path));
}

CompoundFile::PropertyStreams CompoundFile::propertyStreams(const OleContainer &container)
{
    return takeStreams(container);
}

CompoundFile::PropertyStreams CompoundFile::readPropertyStreams(const QString &path)
{
    return propertyStreams(read(path).container);
}

CompoundFile::PropertyStreams CompoundFile::readPropertyStreams(const QByteArray &fileBytes)
{
    return propertyStreams(OleContainer::parse(fileBytes, QStringLiteral("The data")));
}

QByteArray CompoundFile::rebuild(const OleContainer &original, const std::map<QByteArray, QByteArray> &streams)
{
    QByteArray patched;
    if (original.patched(streams, patched)) {
        checkWritten(original, patched, streams);
        return patched;
    }
    const QByteArray bytes = layOut(original, streams);
    checkWritten(original, bytes, streams);
    return bytes;
}

QByteArray CompoundFile::rebuild(const QByteArray &original, const std::map<QByteArray, QByteArray> &streams)
{
    return rebuild(OleContainer::parse(original, QStringLiteral("The document")), streams);
}

CompoundFile::Identity CompoundFile::rewrite(const QString &path, const File &read,
                                         const std::map<QByteArray, QByteArray> &streams)
{
    QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        writeFailed(path, errno);
    // Through a symbolic link the file it names is replaced, not the link.
    if (S_ISLNK(st.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.constData(), nullptr), &std::free);
        if (!resolved)
            writeFailed(path, errno);
        native = resolved.get();
        if (::stat(native.constData(), &st) != 0)
            writeFailed(path, errno);
    }
    const QString target = QFile::decodeName(native);
    auto checkSameFile = [&](const struct stat &now) {
        if (identityOf(now) != read.identity)
            throw PropertyError(QStringLiteral("%1 was changed or replaced after it was read; it was not written.").arg(path));
    };
    checkSameFile(st);
    // A rename would replace a read-only document too; it stays as it is, as on Windows.
    // The same rule as every other save of the suite, folder included (root passes access()).
    if (isWriteProtected(target) || isWriteProtected(QFileInfo(target).absolutePath()))
        throw PropertyError(QStringLiteral("The document %1 is read-only.").arg(path));

    OwnTemporary temporary;
    if (const int err = temporary.open(target)) {
        if (err == EBUSY)
            throw PropertyError(QStringLiteral("%1 is being saved by another program; it was not written.").arg(path));
        writeFailed(path, err);
    }
    const int fd = temporary.fd();
    // Best effort: folders on file systems without modes or owners (FAT) still get the change.
    if (::fchmod(fd, st.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP)
        writeFailed(path, errno);
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::geteuid() == 0)
        (void)!::fchown(fd, st.st_uid, st.st_gid);
    if (commitHook())
        commitHook()(QFile::decodeName(temporary.path()));
    // The new file is made in memory, either way, and written by one writeAll: a write that
    // fails is the first failure, and its cause is the one reported (a full disk says so).
    QByteArray &patched = reusedBuffer(ToWrite, read.container.bytes().size());
    const QByteArray laidOut = read.container.patched(streams, patched) ? QByteArray() : layOut(read.container, streams);
    if (const int err = writeAll(fd, laidOut.isNull() ? patched : laidOut))
        writeFailed(path, err);
    if (::fsync(fd) != 0)
        writeFailed(path, errno);
    // The temporary file as it is on disk must be the document with only its property streams new.
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        writeFailed(path, errno);
    QByteArray &written = reusedBuffer(ReadBack, qsizetype(now.st_size));
    if (!readBack(fd, written))
        throw PropertyError(QStringLiteral("The temporary copy of %1 cannot be read back; the document was not changed.").arg(path));
    checkWritten(read.container, written, streams);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        writeFailed(path, errno);
    checkSameFile(before);
    struct stat renamed {};
    if (const int err = temporary.renameOver(native, &renamed))
        writeFailed(path, err);
    // The data reached the disk before the rename; the rename itself does only once the
    // folder is flushed, else a power cut can bring the old document back.
    if (const int err = OwnTemporary::flushFolderOf(native))
        throw PropertyError(QStringLiteral("%1 was saved, but its folder could not be flushed to disk: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
    return identityOf(renamed);
}

CompoundFile::ReadHook CompoundFile::setReadHook(ReadHook hook)
{
    ReadHook previous = std::move(readHook());
    readHook() = std::move(hook);
    return previous;
}

CompoundFile::CommitHook CompoundFile::setCommitHook(CommitHook hook)
{
    CommitHook previous = std::move(commitHook());
    commitHook() = std::move(hook);
    return previous;
}
