#pragma once
// The unzip step of a compressed packaged document: unpacks a zip archive (plain or
// with a password) into the folder of a destination file, each member under its stored
// name without its stored folders.
#include <QString>
#include <QStringList>

struct UnpackLimits {
    // Most bytes all members may expand to; 0: 100 times the archive's size, at least
    // 16 MiB and at most 4 GiB.
    qint64 maxTotalBytes = 0;
    int maxMembers = 10000;
};

// Codes of the unzip step that are not the library's own (those are below 100).
enum UnpackCode {
    UnpackSkipped = -1,     // some members were skipped (password, existing file, bad name)
    UnpackTooLarge = 900,   // the members would expand past the limit
    UnpackTooMany = 901,    // more members than the limit
    UnpackWriteFailed = 902 // a member could not be written
};

// Unpacks zipFile into the folder of destinationFile (whose own name is not used).
// True when every member was unpacked: message "Successfully unpacked " + zipFile and
// errorCode 0. Skipped members give false, errorCode -1 and the skipped-file message with
// a line for each member and why; any other failure "Decompression unsuccessful." and the
// reason with its code. A member never replaces an existing file, never lands outside
// the folder and is never made executable; a member cut short leaves no file.
bool UnpackArchive(const QString &zipFile, const QString &destinationFile, const QString &password, QString &message,
                   int &errorCode, const UnpackLimits &limits = {});
