#pragma once
#include <QString>
#include <QUrl>

// "Open" of a local file or folder with its associated program, or of a URL,
// through the desktop (never a shell command line). False when nothing took it.
bool shellOpenFile(const QString &path);
bool shellOpenUrl(const QString &url);
// A mail message with subject and body and no recipient (mailto:).
bool shellMail(const QString &subject, const QString &body);
// The URL shellMail opens: subject and body percent-encoded, body line ends as CR LF.
QUrl mailtoUrl(const QString &subject, const QString &body);
