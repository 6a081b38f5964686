#pragma once
// Files that extraction writes into one folder: each is written to a temporary file there,
// all are made durable together, and only then is each renamed to its name. A name that is
// taken (by a file, a folder or a link) is never replaced: the file gets the next free name
// of MakeUniqueFileName instead. So no file appears under its name before it is whole, and
// many small files cost a few syncs of the file system rather than one each (the earlier
// ones run on a worker thread while later files are written).
#include <QList>
#include <QString>

#include <future>

class StagedFiles {
public:
    explicit StagedFiles(const QString &folder);
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    ~StagedFiles(); // removes every temporary that was not placed

    // Starts the file meant for `wantedPath` (in the folder): its number, or -1 with `error` set.
    int create(const QString &wantedPath, QString &error);
    bool write(int file, const char *data, qint64 size, QString &error);
    // The file is whole; it waits to be placed.
    bool finish(int file, QString &error);
    // The file is dropped (its temporary removed).
    void discard(int file);

    // Syncs the finished files, then renames each to its name or the next free one. False with
    // `error` when the sync fails (nothing is placed then) or a rename fails (the rest stay).
    bool place(QString &error);

    struct Placed {
        QString wanted; // the name asked for
        QString path;   // the name it got
    };
    // The files placed so far, in the order they were created.
    QList<Placed> placed() const;

    // The log line for a file placed under another name than the one asked for.
    static QString renamedLine(const Placed &file);

private:
    struct Entry {
        QString wanted;
        QByteArray temporary; // empty once placed or dropped
        QString path;         // where it was placed
        int fd = -1;
        bool finished = false;
    };
    int folderFd();
    void syncInBackground();
    bool syncFinished(QString &error);

    QString m_folder;
    QList<Entry> m_entries;
    int m_folderFd = -1;
    int m_sinceSync = 0;
    std::future<int> m_background; // a sync of earlier files: 0 or its errno
    int m_backgroundError = 0;
};
