#pragma once
// A document file as read, and the writing of a new one. Reading is our own, and comes in two
// kinds, each checked whole by OleContainer: the whole file's bytes, for a commit, and for a
// read of properties the sectors of the container's tables and of the property streams alone.
// Writing puts the new property streams over the file's own sectors where they exist
// (OleContainer::patched), otherwise libgsf writes a new compound file that copies every stream
// and storage (with its class id) unchanged; either is checked against the document before it
// replaces it (temporary file, fsync, rename, the file's permissions kept). No GLib type is
// visible here.
#include "olecontainer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CompoundFile {
public:
    static const char *summaryStreamName();         // "\005SummaryInformation"
    static const char *documentSummaryStreamName(); // "\005DocumentSummaryInformation"

    struct PropertyStreams {
        std::optional<QByteArray> summary;
        std::optional<QByteArray> documentSummary;
    };
    // What tells one version of a file from another: a save replaces the file, and any
    // other change moves its size, its modification time or its change time (which a program
    // that puts the modification time back cannot set).
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        bool operator==(const Identity &) const = default;
    };
    struct File {
        OleContainer container;
        Identity identity;
    };
    // A property stream as a read of properties needs it: the stream's bytes but for the
    // ranges in `unread` (the data of a large value with no text form, a thumbnail), which are
    // not set. A commit fills them in from the whole file.
    struct PropertyStream {
        QByteArray bytes;
        std::vector<std::pair<quint32, quint32>> unread; // offset, length
    };
    struct Properties {
        std::optional<PropertyStream> summary;
        std::optional<PropertyStream> documentSummary;
        Identity identity;
    };

    // Reads and checks a document. Throws PropertyError when the file is missing, not a
    // regular file, unreadable, not a compound file or damaged.
    static File read(const QString &path);
    // Reads a document's property streams, checking its container whole as read() does but
    // reading only the sectors this needs: a file of up to `firstRead` bytes in one call, of a
    // larger one the first quarter of that, then the sectors wanted beyond it. A file whose
    // size or modification time changed by the end is read again, once; throws PropertyError
    // as read() does, and when it changed again.
    static constexpr qsizetype FirstRead = 64 * 1024;
    static Properties readProperties(const QString &path, qsizetype firstRead = FirstRead);
    static PropertyStreams propertyStreams(const OleContainer &container);
    static PropertyStreams readPropertyStreams(const QString &path);
    static PropertyStreams readPropertyStreams(const QByteArray &fileBytes);

    // The bytes of `original` with the named root streams replaced (patched over its sectors)
    // or added (a new container), checked to hold everything else of `original` unchanged.
    // Throws PropertyError.
    static QByteArray rebuild(const OleContainer &original, const std::map<QByteArray, QByteArray> &streams);
    static QByteArray rebuild(const QByteArray &original, const std::map<QByteArray, QByteArray> &streams);
    // Replaces the document at `path`, which must still be the file `read` came from, with
    // `read` and the new streams; returns the identity of the file now on disk. On failure the
    // document is left as it was and no temporary file stays; throws PropertyError.
    static Identity rewrite(const QString &path, const File &read, const std::map<QByteArray, QByteArray> &streams);

    // Test hook run after the temporary file is made and before it is written; a throw
    // from it fails the commit at that point. Returns the previous hook.
    using CommitHook = std::function<void(const QString &temporaryPath)>;
    static CommitHook setCommitHook(CommitHook hook);
    // Test hook run by readProperties() after the first read of each attempt (0, then 1).
    using ReadHook = std::function<void(int attempt)>;
    static ReadHook setReadHook(ReadHook hook);
};
