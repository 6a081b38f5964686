#pragma once
#include <QString>
#include <QUrl>

#include <functional>

// Why the desktop did not open something; called once, on the GUI thread.
using OpenFailure = std::function<void(const QString &reason)>;

// "Open" of a local file or folder with its associated program, or of a URL, through the
// desktop's opener (xdg-open; the variable BRCT_DESKTOP_OPENER names another), never a shell
// command line. The opener is watched: when it cannot start, or ends with a failure because no
// program took the file, `failed` is called with the reason, also after these have returned.
// False when the failure was known at once (`failed` has been called then as well).
bool shellOpenFile(const QString &path, OpenFailure failed = {});
bool shellOpenUrl(const QString &url, OpenFailure failed = {});
// A mail message with subject and body and no recipient (mailto:).
bool shellMail(const QString &subject, const QString &body, OpenFailure failed = {});
// The URL shellMail opens: subject and body percent-encoded, body line ends as CR LF.
QUrl mailtoUrl(const QString &subject, const QString &body);

// The failure of Open: the error box "<path> has no program associated with it.".
OpenFailure reportNoAssociatedProgram(const QString &path);
