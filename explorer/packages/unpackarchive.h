#pragma once
// The unzip step of a compressed packaged document: unpacks a zip archive (plain or
// with a password) into the folder of a destination file, each member under its stored
// name without its stored folders.
#include "explorer/packages/stagedfiles.h"

#include <QString>
#include <QStringList>

// Most bytes that `sourceBytes` of packed text may expand to: 100 times as many, at least
// 16 MiB and at most 4 GiB. Bounds one archive, and one whole extraction of a package.
qint64 expansionLimit(qint64 sourceBytes);

struct UnpackLimits {
    // Most bytes all members may expand to; 0: expansionLimit of the archive's size.
    qint64 maxTotalBytes = 0;
    int maxMembers = 10000;
    // Bytes left of a bound over more than this archive (a whole package); -1: none.
    qint64 budget = -1;
};

// What an unpack wrote.
struct UnpackReport {
    qint64 bytesWritten = 0;
    QList<StagedFiles::Placed> files; // each member's name and the name it got
};

// Codes of the unzip step that are not the library's own (those are below 100).
enum UnpackCode {
    UnpackSkipped = -1,      // some members were skipped: wrong or missing password
    UnpackTooLarge = 900,    // the members would expand past the limit
    UnpackTooMany = 901,     // more members than the limit
    UnpackWriteFailed = 902, // a member could not be written
    UnpackRefused = 903      // some members were refused: a name or kind that may not be written
};

// Unpacks zipFile into the folder of destinationFile (whose own name is not used).
// True when every member was unpacked: message "Successfully unpacked " + zipFile and
// errorCode 0. Members refused for their name or kind give false, errorCode 903 and a line
// for each; members skipped for the password give errorCode -1 and the skipped-file message
// first, with a line for each member. Any other failure gives "Decompression unsuccessful."
// and the reason with its code, and writes nothing. A member never replaces an existing
// file (it takes the next free name, see StagedFiles), never lands outside the folder and
// is never made executable; none appears under its name before it is whole.
bool UnpackArchive(const QString &zipFile, const QString &destinationFile, const QString &password, QString &message,
                   int &errorCode, const UnpackLimits &limits = {}, UnpackReport *report = nullptr);
