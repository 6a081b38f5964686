#pragma once
// The OLE2 compound-file container, through libgsf. Reads the two property streams and
// rewrites a file with new property streams, copying every other stream and storage (with
// its class id) unchanged. No GLib type is visible here.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>

class CompoundFile {
public:
    static const char *summaryStreamName();         // "\005SummaryInformation"
    static const char *documentSummaryStreamName(); // "\005DocumentSummaryInformation"

    struct PropertyStreams {
        std::optional<QByteArray> summary;
        std::optional<QByteArray> documentSummary;
    };

    // Throws PropertyError when the file is missing, unreadable or not a compound file.
    static PropertyStreams readPropertyStreams(const QString &path);
    static PropertyStreams readPropertyStreams(const QByteArray &fileBytes);

    // A new compound file: `original` with the named root streams replaced (or added).
    // Throws PropertyError when `original` is not a compound file.
    static QByteArray rebuild(const QByteArray &original, const std::map<QByteArray, QByteArray> &streams);
    // Rewrites the file in place: temporary file in the same folder, fsync, rename, keeping
    // the file's permissions. On failure the file is left as it was; throws PropertyError.
    static void rewrite(const QString &path, const std::map<QByteArray, QByteArray> &streams);

    // Test hook run after the temporary file is made and before it is written; a throw
    // from it fails the commit at that point. Returns the previous hook.
    using CommitHook = std::function<void(const QString &temporaryPath)>;
    static CommitHook setCommitHook(CommitHook hook);
};
