/*
 * Walks a folder tree breadth-first with opendir, readdir and statx, and reports files whose names
 * match wildcard masks as FoundFile values. walkTree() does the walk and serves both a blocking
 * walk() and start(). start() runs the walk on a worker thread and hands hits back in batches
 * through queued calls. Each start() raises a generation counter, and queued hits or finish calls
 * from an older generation are dropped. cancel() and stopWorker() stop a worker through the shared
 * atomic m_cancel flag, which walkTree() checks before each folder and each entry.
 */
#include "platform/folderwalker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <deque>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FoundFile::path() const
{
    // Joins with exactly one slash: folder "/" and name "a" give "/a", not "//a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

namespace {

// Hits are handed over when this many are held or this long has passed since the last
// hand-over, whichever comes first: small enough that the receiving thread never stalls
// on one batch, large enough that the event queue is not flooded.
constexpr qsizetype BatchSize = 512;
constexpr qint64 BatchMillis = 30;

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The birth time is asked for but not every filesystem supplies it; stx_mask is checked before it
// is used.
constexpr unsigned StatMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;

bool searchable(int dirFd, const char *name, unsigned mode)
{
    // Needs a folder with at least one execute bit that the effective user may also search.
    return S_ISDIR(mode) && (mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        && faccessat(dirFd, name, X_OK, AT_EACCESS) == 0;
}

QDateTime utc(const struct statx_timestamp &t)
{
    // Milliseconds from whole seconds and nanoseconds: tv_sec 1 with tv_nsec 500000000 gives 1500.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Wildcard masks compared on case-folded text.
class MaskMatcher {
public:
    explicit MaskMatcher(const QStringList &masks)
    {
        for (const QString &m : FolderWalker::splitMasks(masks)) {
            // A bare "*" or "*.*" anywhere clears the list, so "*.doc;*" matches everything. "*.*"
            // then also matches names without a dot, which glob() would reject.
            if (m == QLatin1String("*") || m == QLatin1String("*.*")) {
                m_masks.clear();
                return;
            }
            m_masks.append(m.toCaseFolded());
        }
    }

    bool matches(const QString &name) const
    {
        // No masks at all means every name matches.
        if (m_masks.isEmpty())
            return true;
        const QString folded = name.toCaseFolded();
        for (const QString &m : m_masks) {
            if (glob(m, folded))
                return true;
        }
        return false;
    }

private:
    // "?" takes one character and "*" any run. On a mismatch the walk returns to the last star and
    // lets it take one more character, so "*.doc" matches "a.b.doc" but not "a.doc.bak".
    static bool glob(QStringView mask, QStringView text)
    {
        qsizetype m = 0, t = 0, starM = -1, starT = 0;
        while (t < text.size()) {
            if (m < mask.size() && (mask[m] == u'?' || mask[m] == text[t])) {
                ++m;
                ++t;
            } else if (m < mask.size() && mask[m] == u'*') {
                starM = m++;
                starT = t;
            } else if (starM >= 0) {
                m = starM + 1;
                t = ++starT;
            } else {
                return false;
            }
        }
        // Trailing stars match the empty rest, so "a*" matches "a".
        while (m < mask.size() && mask[m] == u'*')
            ++m;
        return m == mask.size();
    }

    QStringList m_masks;
};

bool isUtf8(const char *raw)
{
    const char *p = raw;
    // Plain ASCII names skip the round trip; other names count only if decoding and re-encoding
    // gives back the same bytes.
    while (*p && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (!*p)
        return true;
    const QByteArray bytes(raw);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// A file (or a link to one) or a folder whose name is not UTF-8; links to folders and
// special files are left out as they are for every other name.
void reportUndecodable(const FolderWalker::Options &options, int fd, const QString &dir, const char *raw)
{
    struct statx st {};
    // Looks at the entry itself without following a link.
    if (statx(fd, raw, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0)
        return;
    // Every folder with such a name is reported, searchable or not.
    if (S_ISDIR(st.stx_mode)) {
        options.undecodable(dir, QByteArray(raw), true);
        return;
    }
    // A link is followed and reported only when it leads to a plain file.
    if (S_ISLNK(st.stx_mode) && (statx(fd, raw, 0, STATX_TYPE, &st) != 0 || !S_ISREG(st.stx_mode)))
        return;
    if (S_ISREG(st.stx_mode))
        options.undecodable(dir, QByteArray(raw), false);
}

// The walk itself, shared by both forms. `folderDone` runs after each folder listed.
FolderWalker::Outcome walkTree(const QString &root, const FolderWalker::Options &options,
                               const std::function<void(FoundFile &&)> &hit,
                               const std::function<void()> &folderDone, const std::atomic_bool *cancel)
{
    FolderWalker::Outcome outcome;
    // An empty root, or one that cannot be entered, returns with `entered` false and reports
    // nothing.
    if (root.isEmpty())
        return outcome;
    const QString start = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    if (!FolderWalker::canEnter(start))
        return outcome;
    outcome.entered = true;

    const MaskMatcher masks(options.masks);
    const auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };

    // A FIFO queue: all entries of one folder are reported before any subfolder is listed.
    std::deque<QString> work{start};
    while (!work.empty()) {
        // A stop leaves the hits delivered so far in place and marks the outcome cancelled.
        if (stopped()) {
            outcome.cancelled = true;
            return outcome;
        }
        const QString dir = std::move(work.front());
        work.pop_front();
        const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        const DirHandle handle(opendir(QFile::encodeName(dir).constData()));
        // A folder that cannot be opened is skipped silently but still counts as done, so batching
        // goes on.
        if (!handle) {
            if (folderDone)
                folderDone();
            continue;
        }
        const int fd = dirfd(handle.get());
        while (const dirent *entry = readdir(handle.get())) {
            if (stopped()) {
                outcome.cancelled = true;
                return outcome;
            }
            const char *raw = entry->d_name;
            if (raw[0] == '.')
                continue; // hidden, "." and ".."
            // DT_UNKNOWN passes here; statx below learns its real type.
            const unsigned char type = entry->d_type;
            if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
                continue; // sockets, pipes, devices

            if (!isUtf8(raw)) {
                if (options.undecodable)
                    reportUndecodable(options, fd, dir, raw);
                continue;
            }

            QString name;
            if (type == DT_REG) {
                // A plain file: the mask decides before any stat call.
                name = QFile::decodeName(raw);
                if (!masks.matches(name))
                    continue;
                // Without details a plain file costs no stat call, and its size and dates stay
                // empty.
                if (!options.details) {
                    hit(FoundFile{dir, std::move(name), 0, {}, {}});
                    continue;
                }
            }
            struct statx st {};
            if (statx(fd, raw, AT_SYMLINK_NOFOLLOW, StatMask, &st) != 0)
                continue;
            if (S_ISLNK(st.stx_mode)) {
                // Links to files count as the file; links to folders are not followed.
                if (statx(fd, raw, 0, StatMask, &st) != 0 || !S_ISREG(st.stx_mode))
                    continue;
            } else if (S_ISDIR(st.stx_mode)) {
                // Searchable folders are never reported themselves, only queued when recursive.
                if (searchable(fd, raw, st.stx_mode)) {
                    if (options.recursive)
                        work.push_back(prefix + QFile::decodeName(raw));
                    continue;
                }
                // A folder that cannot be searched may be reported as if it were a file, with
                // statx's size.
                if (!options.lockedFoldersAsFiles)
                    continue;
            } else if (!S_ISREG(st.stx_mode)) {
                continue;
            }
            // Only names from a DT_REG entry were matched already; links, locked folders and
            // DT_UNKNOWN entries are matched here.
            if (name.isNull()) {
                name = QFile::decodeName(raw);
                if (!masks.matches(name))
                    continue;
            }
            FoundFile found{dir, std::move(name), qint64(st.stx_size), {}, {}};
            if (options.details) {
                if (st.stx_mask & STATX_BTIME)
                    found.created = utc(st.stx_btime);
                found.modified = utc(st.stx_mtime);
            }
            hit(std::move(found));
        }
        if (folderDone)
            folderDone();
    }
    return outcome;
}

} // namespace

FolderWalker::FolderWalker(QObject *parent)
    : QObject(parent)
{
    // Lets FoundFile and lists of it travel through queued signals between threads.
    qRegisterMetaType<FoundFile>();
    qRegisterMetaType<QList<FoundFile>>();
}

FolderWalker::~FolderWalker()
{
    // Blocks until a running worker has ended, so the thread never outlives this object.
    stopWorker();
}

QStringList FolderWalker::splitMasks(const QStringList &masks)
{
    QStringList out;
    for (const QString &text : masks) {
        // "*.doc; *.xls;;" gives "*.doc" and "*.xls"; parts that are blank after trimming are
        // dropped.
        for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString m = part.trimmed();
            if (!m.isEmpty())
                out.append(m);
        }
    }
    return out;
}

bool FolderWalker::matchesMask(const QString &name, const QStringList &masks)
{
    // Builds a new matcher for each call.
    return MaskMatcher(masks).matches(name);
}

bool FolderWalker::canEnter(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    // stat follows links, so a link to a folder can be the root even though links inside the walk
    // are never entered.
    return stat(path.constData(), &st) == 0 && searchable(AT_FDCWD, path.constData(), st.st_mode);
}

QList<FoundFile> FolderWalker::walk(const QString &root, const Options &options, const std::atomic_bool *cancel)
{
    QList<FoundFile> out;
    // Collects everything into one list; when cancelled, the partial list is returned.
    walkTree(root, options, [&out](FoundFile &&f) { out.append(std::move(f)); }, {}, cancel);
    return out;
}

FolderWalker::Outcome FolderWalker::walk(const QString &root, const Options &options,
                                         const std::function<void(FoundFile &&)> &hit,
                                         const std::atomic_bool *cancel)
{
    return walkTree(root, options, hit, {}, cancel);
}

void FolderWalker::start(const QString &root, const Options &options)
{
    // Ends any earlier worker first, so at most one worker runs at a time.
    stopWorker();
    m_cancel = false;
    m_running = true;
    const quint64 generation = ++m_generation;
    m_thread = QThread::create([this, root, options, generation] {
        QList<FoundFile> batch;
        QElapsedTimer sinceHandOver;
        sinceHandOver.start();
        // Each hand-over runs on this object's thread and is dropped there when a newer
        // walk has started meanwhile.
        const auto handOver = [&] {
            QMetaObject::invokeMethod(
                this,
                [this, generation, hits = std::move(batch)] {
                    if (generation == m_generation)
                        emit found(hits);
                },
                Qt::QueuedConnection);
            // The batch was moved into the queued call and is restarted empty with room reserved.
            batch = {};
            batch.reserve(BatchSize);
            sinceHandOver.restart();
        };
        // Time since the last hand-over, not since the walk began.
        const auto due = [&] { return sinceHandOver.elapsed() >= BatchMillis; };
        batch.reserve(BatchSize);
        const Outcome outcome = walkTree(
            root, options,
            [&](FoundFile &&f) {
                batch.append(std::move(f));
                if (batch.size() >= BatchSize || due())
                    handOver();
            },
            [&] {
                // At the end of a folder a partial batch goes out only if it has waited long
                // enough, so many small folders still share batches.
                if (!batch.isEmpty() && due())
                    handOver();
            },
            &m_cancel);
        // Whatever is left is sent before the finish call, and the queue keeps that order.
        if (!batch.isEmpty())
            handOver();
        const bool stoppedEarly = outcome.cancelled;
        QMetaObject::invokeMethod(
            this,
            [this, generation, stoppedEarly] {
                // A stopWorker() or a newer start() has already waited for and deleted this
                // thread.
                if (generation != m_generation)
                    return;
                if (m_thread) {
                    // Queued from the thread's last action, so the wait is brief.
                    m_thread->wait();
                    delete m_thread;
                    m_thread = nullptr;
                }
                m_running = false;
                // A stop asked for after the last file still ends the walk as cancelled.
                emit finished(stoppedEarly || m_cancel.load());
            },
            Qt::QueuedConnection);
    });
    // The worker thread runs at low priority.
    m_thread->start(QThread::LowPriority);
}

void FolderWalker::cancel()
{
    // Only sets the flag; finished(true) arrives later from the worker.
    if (m_running)
        m_cancel = true;
}

void FolderWalker::stopWorker()
{
    if (!m_thread)
        return;
    m_cancel = true;
    // No finished signal is emitted for the stopped walk, and m_cancel stays set until the next
    // start().
    ++m_generation; // whatever the stopped walk still has queued is dropped
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
}

QString FolderWalker::displayName(const QByteArray &name)
{
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name.at(i));
        // Picks a sequence length of 1 to 4 from the byte's range, or 0 for a byte that cannot
        // start one.
        const qsizetype len = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        if (len > 0 && i + len <= name.size()) {
            const QByteArray piece = name.mid(i, len);
            const QString text = QString::fromUtf8(piece);
            // Keeps the piece only if it survives a UTF-8 round trip; anything else becomes "\x"
            // and two upper-case hex digits per byte, so "a" followed by byte 0xFF shows as
            // "a\xFF".
            if (text.toUtf8() == piece) {
                out += text;
                i += len;
                continue;
            }
        }
        out += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        ++i;
    }
    return out;
}
