#pragma once
// The one folder walk of the suite: synchronous for callers that want the whole list,
// or on a worker thread that hands its hits to the caller's thread in batches.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QThread;

// One file the walk found. Times are in UTC.
struct FoundFile {
    QString folder; // absolute, without a trailing separator (except the root "/")
    QString name;
    qint64 size = 0;
    QDateTime created;  // invalid when the file system keeps no creation time
    QDateTime modified;

    QString path() const;
};
Q_DECLARE_METATYPE(FoundFile)

class FolderWalker : public QObject {
    Q_OBJECT
public:
    struct Options {
        // "*.doc;*.xls" as one text or as a list; matched without regard to case,
        // "*" and "?" as wildcards; empty = every file.
        QStringList masks;
        bool recursive = true;
        // A subfolder that cannot be entered is reported as a file rather than skipped.
        bool lockedFoldersAsFiles = false;
        // Fill size and times; without them a walk needs no stat call per plain file.
        bool details = true;
        // Names that are not valid UTF-8 cannot be named by a path in text: they are never
        // hits, and are handed here (their folder, their bytes, whether it is a folder)
        // so the caller can say so. Folders are not entered; files are not mask-checked.
        std::function<void(const QString &folder, const QByteArray &name, bool isFolder)> undecodable;
    };

    // What a walk did besides delivering its hits.
    struct Outcome {
        bool entered = false;   // the start folder could be entered
        bool cancelled = false; // stopped by the cancel flag before the end
    };

    explicit FolderWalker(QObject *parent = nullptr);
    ~FolderWalker() override;

    // Walks `root` breadth first: a folder's own files in the order the file system lists
    // them, then its subfolders' in the order found. Names starting with a dot, special
    // files, broken links and links to folders are skipped (a followed link could lead
    // back up the tree); links to files count as files. The cancel flag is checked before
    // each entry.
    static QList<FoundFile> walk(const QString &root, const Options &options,
                                 const std::atomic_bool *cancel = nullptr);
    // The same walk, handing each hit to `hit` as it is found.
    static Outcome walk(const QString &root, const Options &options,
                        const std::function<void(FoundFile &&)> &hit,
                        const std::atomic_bool *cancel = nullptr);

    // A folder the walk can enter: a folder whose mode grants search and that this process
    // may search. Decided by the mode bits too, so a folder closed to all stays closed to root.
    static bool canEnter(const QString &folder);
    // A file name's bytes as text, each byte that is not part of valid UTF-8 as \xNN.
    static QString displayName(const QByteArray &name);
    // The masks as a list: split on ";", trimmed, empty ones dropped.
    static QStringList splitMasks(const QStringList &masks);
    static bool matchesMask(const QString &name, const QStringList &masks);

    // Starts the walk on a worker thread and returns at once. The hits arrive as `found`
    // batches on this object's thread, then `finished`. A walk still running is stopped
    // first and nothing more of it is delivered.
    void start(const QString &root, const Options &options);
    // Asks the running walk to stop; `finished(true)` follows.
    void cancel();
    // From start() until `finished` has been emitted.
    bool isRunning() const { return m_running; }

signals:
    void found(const QList<FoundFile> &batch);
    void finished(bool cancelled);

private:
    void stopWorker();

    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    quint64 m_generation = 0;
    bool m_running = false;
};
