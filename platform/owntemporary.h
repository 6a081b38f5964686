#pragma once
// The temporary file beside a file that a save replaces by a rename. Its name says it is the
// suite's and does not grow with the target's name (".~brct-" and 16 hex digits of a hash of the
// target's name, ".tmp"), so every name the folder allows can be saved. One target always gets
// the same name: a save that was killed leaves that one file, and the next save of the target
// takes it over. The file is held under an exclusive lock while in use, so a save in progress
// is never taken over.
#include <QByteArray>
#include <QString>

struct stat;

class OwnTemporary {
public:
    OwnTemporary() = default;
    OwnTemporary(const OwnTemporary &) = delete;
    OwnTemporary &operator=(const OwnTemporary &) = delete;
    ~OwnTemporary(); // removes the file unless it was renamed over its target

    // The temporary's file name for a target of that file name.
    static QString fileNameFor(const QString &targetFileName);

    // Creates (or takes over a stale) temporary for the target, empty and open for reading and
    // writing. 0, or the errno of the failure (EBUSY: another save of the target is under way).
    int open(const QString &targetPath);
    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    // Renames the temporary over `nativeTarget`; 0 or errno. The file is the target's then.
    // `renamed`, when given, gets the file's status as the rename left it (its change time moves).
    int renameOver(const QByteArray &nativeTarget, struct stat *renamed = nullptr);
    // Flushes the folder that holds `nativePath` to disk, so that a rename into it survives a
    // power cut; 0 or errno (0 where the file system cannot flush a folder, or where the
    // folder may be written but not read, so cannot be opened to be flushed).
    static int flushFolderOf(const QByteArray &nativePath);
    // Removes the temporary now.
    void remove();

private:
    int m_fd = -1;
    QByteArray m_path;
};
