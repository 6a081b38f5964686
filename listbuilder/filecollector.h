#pragma once
// The folder walk of the list builder and the include-list filter it applies.
#include <QSet>
#include <QString>
#include <QStringList>

// What one walk did besides filling its output.
struct WalkResult {
    bool entered = false;   // the start folder could be entered
    QStringList unwritable; // passing files whose names hold CR or LF, left out
    // Passing files and (when recursing) folders whose names are not valid UTF-8, left
    // out: a list could not name them. Each bad byte is shown as \xNN.
    QStringList undecodable;
};

// Matches a full path against the include list: empty list = everything; otherwise the
// extension (without its dot) must be in the list, ignoring case; a file without an
// extension passes only when the list holds an empty line.
class ExtensionFilter {
public:
    explicit ExtensionFilter(const QStringList &includeList);
    bool passes(const QString &fullPath) const;
    // The extension of a path in upper case without its dot; empty when it has none.
    static QString extensionOf(const QString &fullPath);

private:
    bool m_all;
    QSet<QString> m_exts; // case-folded
};

class FileCollector {
public:
    // Walks `folder` breadth first (its own files, then its subfolders' in the order
    // found) and appends the full path of every file that passes the include list to
    // `output`. Entries whose names start with a dot, directory symbolic links, and
    // special files are skipped; a subfolder that cannot be entered counts as a file.
    // A non-empty include list is rewritten in upper case. The process's current
    // directory is never changed; paths are absolute.
    static WalkResult AddFileNames(const QString &folder, bool recurse, QStringList &output,
                                   QStringList &includeList);

    // A path that a path list file cannot hold as one line.
    static bool holdsLineBreak(const QString &path);
};
