#pragma once
// The search window's file search: the folder walk on its worker thread, its hits kept in a
// FoundFileList on this thread in short slices, so that a fast walk never holds up the event
// loop, and one end signal once every hit is in the list.
#include "explorer/search/foundfilelist.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <mutex>

class FolderWalker;
struct FoundFile;

class FileSearch : public QObject {
    Q_OBJECT
public:
    // The longest the event loop waits while hits are added.
    static constexpr int SliceMillis = 4;

    explicit FileSearch(QObject *parent = nullptr);
    ~FileSearch() override;

    // Starts a search of `folder` for `masks` ("*.doc;*.xls"); a search still running is dropped.
    void start(const QString &folder, const QString &masks, bool recursive);
    // Stops the running search: `ended(true)` follows, at once when the walk is over already.
    void cancel();
    // From start() until `ended` is emitted.
    bool isRunning() const { return m_running; }

    const QStringList &paths() const { return m_found.paths(); }
    // Names the walk could not search because they are not valid UTF-8: files of the masks'
    // types, and folders it would have entered; bytes that are not UTF-8 shown as \xNN.
    QStringList undecodable() const;

Q_SIGNALS:
    // After the last hit has been added to paths(), or after a stop.
    void ended(bool cancelled);

private:
    void walkFinished(bool cancelled);
    void drain();
    void finish(bool cancelled);

    FolderWalker *m_walker;
    FoundFileList m_found;
    QList<QList<FoundFile>> m_pending;
    QTimer m_drain;
    bool m_running = false;
    bool m_walkDone = false;
    // Filled by the walk's thread.
    mutable std::mutex m_undecodableLock;
    QStringList m_undecodable;
    std::atomic<quint64> m_generation {0};
};
