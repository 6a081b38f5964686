/*
 * Copies dropped files into a folder through a save file, so a failed copy leaves an existing
 * target unchanged. Every source ends up in exactly one of copied, skipped or failed. Folders are
 * skipped and named together in one message at the end. An existing target is replaced only after
 * confirmation, and never when it is the source itself or a folder.
 */
#include "explorer/window/filedrop.h"

#include "platform/messages.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Copies through QSaveFile: a temporary file beside the target, renamed over it at the end.
bool copyAtomically(const QString &source, const QString &target, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    QByteArray buffer;
    // Reads in 1 MiB chunks. An empty read ends the loop both at end of file and on a read error,
    // which is why the error is checked afterwards.
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size()) {
            error = out.errorString();
            // Cancelling makes the save file discard its temporary, so the target stays as it was.
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFile::NoError) {
        error = in.errorString();
        out.cancelWriting();
        return false;
    }
    // Only the commit replaces the target.
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    // The source's permissions are applied after the rename; the result is not checked.
    QFile::setPermissions(target, in.permissions());
    return true;
}

} // namespace

DropResult copyDroppedFiles(const QStringList &sources, const QString &folder, Messages &messages)
{
    DropResult result;
    QStringList folders;
    const QDir dir(folder);
    for (const QString &source : sources) {
        const QFileInfo info(source);
        if (info.isDir()) {
            folders << source;
            result.skipped << source;
            continue;
        }
        // The target keeps the source's file name.
        const QString target = dir.filePath(info.fileName());
        const QFileInfo targetInfo(target);
        if (targetInfo.exists()) {
            // Short-circuit order: confirmation is asked only when the target is neither the
            // source itself, found by canonical path, nor a folder.
            if (targetInfo.canonicalFilePath() == info.canonicalFilePath()
                || targetInfo.isDir()
                || !messages.confirm(QStringLiteral("%1 already exists in %2.\nReplace it?")
                                         .arg(info.fileName(), QDir::toNativeSeparators(folder)))) {
                result.skipped << source;
                continue;
            }
        }
        QString error;
        // This is checked before any copying, so a read-only target is never replaced.
        if (isWriteProtected(target)) {
            // A rename would replace a read-only file, also for root: it stays.
            result.failed << source;
            messages.error(QStringLiteral("Cannot copy %1 to %2.\n%3 is read-only.")
                               .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(folder),
                                    QDir::toNativeSeparators(target)));
        } else if (copyAtomically(source, target, error)) {
            result.copied << target;
        } else {
            result.failed << source;
            messages.error(QStringLiteral("Cannot copy %1 to %2.\n%3")
                               .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(folder), error));
        }
    }
    // All skipped folders are reported together, once, after the loop.
    if (!folders.isEmpty())
        messages.information(QStringLiteral("Folders are not copied:\n%1").arg(folders.join(QLatin1Char('\n'))));
    return result;
}
