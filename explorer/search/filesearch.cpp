/*
 * Runs a folder search: FolderWalker reports batches of hits, which are queued and moved into the
 * FoundFileList by a zero-interval timer. Each timer turn adds hits for about SliceMillis. ended
 * is emitted once, either when the walk has finished and the queue is empty or after a cancel.
 * Names the walk cannot decode arrive on the walker's thread and are collected under a mutex. Each
 * is tagged with a generation number so that reports from an earlier search are dropped.
 */
#include "explorer/search/filesearch.h"

#include "platform/folderwalker.h"

#include <QElapsedTimer>

FileSearch::FileSearch(QObject *parent) : QObject(parent), m_walker(new FolderWalker(this))
{
    m_drain.setInterval(0);
    connect(&m_drain, &QTimer::timeout, this, &FileSearch::drain);
    connect(m_walker, &FolderWalker::found, this, [this](const QList<FoundFile> &batch) {
        // Only queued here: a walk faster than the adding must not keep the loop busy.
        if (m_running) {
            m_pending.append(batch);
            if (!m_drain.isActive())
                m_drain.start();
        }
    });
    connect(m_walker, &FolderWalker::finished, this, &FileSearch::walkFinished);
}

FileSearch::~FileSearch() = default;

void FileSearch::start(const QString &folder, const QString &masks, bool recursive)
{
    m_pending.clear();
    m_drain.stop();
    m_found.start(masks);
    m_running = true;
    m_walkDone = false;
    // Each start gets a new generation and the undecodable callback captures it, so a callback
    // from an earlier walk sees a different number and adds nothing.
    const quint64 generation = ++m_generation;
    {
        const std::lock_guard lock(m_undecodableLock);
        m_undecodable.clear();
    }
    FolderWalker::Options options;
    options.masks = QStringList {masks};
    options.recursive = recursive;
    options.details = false;
    const QStringList maskList = FolderWalker::splitMasks(options.masks);
    options.undecodable = [this, generation, maskList, recursive](const QString &dir, const QByteArray &name, bool isFolder) {
        const QString shown = FoundFileList::pathOf(FoundFile {dir, FolderWalker::displayName(name), 0, {}, {}});
        // A folder is reported only when a recursive walk would have entered it, and a file only
        // when its shown path fits a mask.
        if (isFolder ? !recursive : !FolderWalker::matchesMask(shown, maskList))
            return;
        const std::lock_guard lock(m_undecodableLock);
        if (generation == m_generation)
            m_undecodable << shown;
    };
    m_walker->start(folder, options);
}

QStringList FileSearch::undecodable() const
{
    const std::lock_guard lock(m_undecodableLock);
    return m_undecodable;
}

void FileSearch::cancel()
{
    if (!m_running)
        return;
    m_pending.clear();
    m_drain.stop();
    // Once the walk has finished nothing else will end the search, so it ends here.
    if (m_walkDone)
        finish(true);
    else
        m_walker->cancel(); // its finished(true) ends the search
}

void FileSearch::walkFinished(bool cancelled)
{
    if (!m_running)
        return;
    m_walkDone = true;
    // When a finished walk leaves hits queued, drain ends the search instead, so ended follows the
    // last hit.
    if (cancelled)
        finish(true);
    else if (m_pending.isEmpty())
        finish(false);
}

void FileSearch::drain()
{
    QElapsedTimer slice;
    slice.start();
    // The time is checked only between batches, so one large batch may run past SliceMillis.
    while (!m_pending.isEmpty() && slice.elapsed() < SliceMillis) {
        const QList<FoundFile> batch = m_pending.takeFirst();
        for (const FoundFile &hit : batch)
            m_found.add(hit);
    }
    if (!m_pending.isEmpty())
        return;
    m_drain.stop();
    // m_running is checked because cancel may already have ended the search while hits were still
    // being added.
    if (m_walkDone && m_running)
        finish(false);
}

void FileSearch::finish(bool cancelled)
{
    m_running = false;
    m_pending.clear();
    m_drain.stop();
    emit ended(cancelled);
}
