// GLib before any Qt header: its "signals" field clashes with Qt's keyword.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "compoundfile.h"

#include "propertystore.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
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

struct ErrorFree {
    void operator()(GError *e) const
    {
        if (e)
            g_error_free(e);
    }
};

// Largest stream we read into memory as a property set: real ones are a few KB.
constexpr gsf_off_t kMaxPropertyStream = 64 * 1024 * 1024;
constexpr qint64 kMaxInMemory = 256 * 1024 * 1024;

// libgsf reports damage it works around (a sector chain that loops or leaves the file, a
// broken directory) as GLib warnings and goes on; we take any of them as a damaged document.
thread_local bool t_damageReported = false;

void onGsfMessage(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    t_damageReported = true;
}

class DamageWatch {
public:
    DamageWatch()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            for (const char *domain : {"libgsf:msole", "libgsf"})
                g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), onGsfMessage,
                                  nullptr);
        });
        t_damageReported = false;
    }
    void check(const QString &label) const
    {
        if (t_damageReported)
            throw PropertyError(QStringLiteral("%1 is damaged: its sector chains or directory are inconsistent.").arg(label));
    }
};

GPtr<GsfInfile> openOle(GsfInput *input, const QString &label)
{
    GError *raw = nullptr;
    GPtr<GsfInfile> ole(gsf_infile_msole_new(input, &raw));
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!ole)
        throw PropertyError(QStringLiteral("%1 is not an OLE compound document.").arg(label));
    return ole;
}

std::optional<QByteArray> readStream(GsfInfile *ole, const char *name)
{
    GPtr<GsfInput> stream(gsf_infile_child_by_name(ole, name));
    if (!stream)
        return std::nullopt;
    if (gsf_infile_num_children(GSF_INFILE(stream.get())) >= 0)
        return std::nullopt; // a storage of that name is no property set
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > kMaxPropertyStream)
        throw PropertyError(QStringLiteral("The document's property set is damaged (stream size)."));
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(stream.get(), static_cast<size_t>(size), reinterpret_cast<guint8 *>(bytes.data())))
        throw PropertyError(QStringLiteral("The document's property set cannot be read."));
    return bytes;
}

CompoundFile::PropertyStreams readStreams(GsfInfile *ole)
{
    CompoundFile::PropertyStreams streams;
    streams.summary = readStream(ole, CompoundFile::summaryStreamName());
    streams.documentSummary = readStream(ole, CompoundFile::documentSummaryStreamName());
    return streams;
}

void copyStream(GsfInput *in, GsfOutput *out)
{
    guint8 buffer[65536];
    gsf_off_t remaining = gsf_input_remaining(in);
    while (remaining > 0) {
        const size_t n = static_cast<size_t>(std::min<gsf_off_t>(remaining, sizeof buffer));
        if (!gsf_input_read(in, n, buffer))
            throw PropertyError(QStringLiteral("A stream of the document cannot be read; it was not changed."));
        if (!gsf_output_write(out, n, buffer))
            throw PropertyError(QStringLiteral("The document cannot be written."));
        remaining -= static_cast<gsf_off_t>(n);
    }
}

void closeChild(GsfOutput *out)
{
    if (!gsf_output_close(out))
        throw PropertyError(QStringLiteral("The document cannot be written."));
}

void copyStorage(GsfInfile *in, GsfOutfile *out, const std::map<QByteArray, QByteArray> *replace, int depth)
{
    if (depth > 64) // libgsf refuses cycles; this bounds what it lets through
        throw PropertyError(QStringLiteral("The document's storages nest too deeply."));
    const int n = gsf_infile_num_children(in);
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(in, i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!name || !child)
            throw PropertyError(QStringLiteral("A stream of the document cannot be read; it was not changed."));
        const bool storage = gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        if (!storage && replace && replace->count(QByteArray(name)))
            continue; // written below
        GPtr<GsfOutput> target(gsf_outfile_new_child(out, name, storage));
        if (!target)
            throw PropertyError(QStringLiteral("The document cannot be written."));
        if (storage) {
            guint8 clsid[16];
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(target.get()), clsid);
            copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(target.get()), nullptr, depth + 1);
        } else {
            copyStream(child.get(), target.get());
        }
        closeChild(target.get());
    }
}

CompoundFile::CommitHook &commitHook()
{
    static CompoundFile::CommitHook hook;
    return hook;
}

[[noreturn]] void writeFailed(const QString &path, int err)
{
    throw PropertyError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace

const char *CompoundFile::summaryStreamName() { return "\005SummaryInformation"; }
const char *CompoundFile::documentSummaryStreamName() { return "\005DocumentSummaryInformation"; }

CompoundFile::PropertyStreams CompoundFile::readPropertyStreams(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PropertyError(QStringLiteral("Cannot open %1.").arg(path));
    // Reading a document whole and parsing it from memory is many times faster than libgsf's
    // own file inputs (mmap or stdio); only very large files are read through stdio.
    if (file.size() <= kMaxInMemory) {
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size())
            throw PropertyError(QStringLiteral("Cannot read %1.").arg(path));
        const DamageWatch watch;
        GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()),
                                                  bytes.size(), FALSE));
        GPtr<GsfInfile> ole = openOle(input.get(), path);
        auto streams = readStreams(ole.get());
        watch.check(path);
        return streams;
    }
    file.close();
    const DamageWatch watch;
    GError *raw = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &raw));
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!input)
        throw PropertyError(QStringLiteral("Cannot open %1.").arg(path));
    GPtr<GsfInfile> ole = openOle(input.get(), path);
    auto streams = readStreams(ole.get());
    watch.check(path);
    return streams;
}

CompoundFile::PropertyStreams CompoundFile::readPropertyStreams(const QByteArray &fileBytes)
{
    const DamageWatch watch;
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(fileBytes.constData()),
                                              fileBytes.size(), FALSE));
    GPtr<GsfInfile> ole = openOle(input.get(), QStringLiteral("The data"));
    auto streams = readStreams(ole.get());
    watch.check(QStringLiteral("The data"));
    return streams;
}

namespace {

// Copies `ole` into a new compound file on `sink`, with the named root streams replaced or added.
void writeCompound(GsfInfile *ole, GsfOutput *sink, const std::map<QByteArray, QByteArray> &streams)
{
    GPtr<GsfOutfile> out(gsf_outfile_msole_new(sink));
    if (!out)
        throw PropertyError(QStringLiteral("The document cannot be written."));
    guint8 clsid[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), clsid))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), clsid);
    try {
        copyStorage(ole, out.get(), &streams, 0);
        for (const auto &[name, bytes] : streams) {
            GPtr<GsfOutput> target(gsf_outfile_new_child(out.get(), name.constData(), FALSE));
            if (!target || (!bytes.isEmpty() && !gsf_output_write(target.get(), bytes.size(),
                                                                  reinterpret_cast<const guint8 *>(bytes.constData()))))
                throw PropertyError(QStringLiteral("The document cannot be written."));
            closeChild(target.get());
        }
    } catch (...) {
        gsf_output_close(GSF_OUTPUT(out.get()));
        throw;
    }
    if (!gsf_output_close(GSF_OUTPUT(out.get())))
        throw PropertyError(QStringLiteral("The document cannot be written."));
}

struct FileClose {
    void operator()(FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

QByteArray CompoundFile::rebuild(const QByteArray &original, const std::map<QByteArray, QByteArray> &streams)
{
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(original.constData()),
                                              original.size(), FALSE));
    const DamageWatch watch;
    GPtr<GsfInfile> ole = openOle(input.get(), QStringLiteral("The document"));
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    writeCompound(ole.get(), sink.get(), streams);
    watch.check(QStringLiteral("The document"));
    const auto *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

void CompoundFile::rewrite(const QString &givenPath, const std::map<QByteArray, QByteArray> &streams)
{
    // Through a symbolic link the file it names is replaced, not the link.
    const QString canonical = QFileInfo(givenPath).canonicalFilePath();
    const QString path = canonical.isEmpty() ? givenPath : canonical;
    const QByteArray native = QFile::encodeName(path);

    // Streams are copied from the file straight into the temporary file: no copy of the
    // whole document is held in memory.
    const DamageWatch watch;
    GError *raw = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(native.constData(), &raw));
    std::unique_ptr<GError, ErrorFree> error(raw);
    if (!input)
        throw PropertyError(QStringLiteral("Cannot open %1.").arg(path));
    GPtr<GsfInfile> ole = openOle(input.get(), path);

    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        writeFailed(path, errno);
    // A rename would replace a read-only document too; it stays as it is, as on Windows.
    if (::access(native.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0)
        throw PropertyError(QStringLiteral("The document %1 is read-only.").arg(path));
    const QFileInfo info(path);
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        writeFailed(path, errno);
    std::unique_ptr<FILE, FileClose> file(::fdopen(fd, "w+b"));
    if (!file) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmpl.constData());
        writeFailed(path, err);
    }
    // libgsf writes sector by sector; a large buffer turns that into a few big writes.
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
    const QString tmpPath = QFile::decodeName(tmpl);
    try {
        // Best effort: folders on file systems without modes or owners (FAT) still get the change.
        if (::fchmod(fd, st.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP)
            writeFailed(path, errno);
        if (::geteuid() == 0)
            (void)!::fchown(fd, st.st_uid, st.st_gid);
        if (commitHook())
            commitHook()(tmpPath);
        {
            GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(tmpl.constData(), file.get(), TRUE));
            if (!sink)
                throw PropertyError(QStringLiteral("The document cannot be written."));
            writeCompound(ole.get(), sink.get(), streams);
        }
        watch.check(path); // a damaged document is never written
        if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
            writeFailed(path, errno);
        if (::fsync(fd) != 0)
            writeFailed(path, errno);
        if (std::fclose(file.release()) != 0)
            writeFailed(path, errno);
        if (::rename(tmpl.constData(), native.constData()) != 0)
            writeFailed(path, errno);
    } catch (...) {
        file.reset();
        ::unlink(tmpl.constData());
        throw;
    }
    // The folder is not fsynced: the data reached the disk before the rename, so after a
    // crash the folder holds either the old or the new document, each whole.
}

CompoundFile::CommitHook CompoundFile::setCommitHook(CommitHook hook)
{
    CommitHook previous = std::move(commitHook());
    commitHook() = std::move(hook);
    return previous;
}
