#pragma once
#include <QString>

// "Open" of a local file or folder with its associated program, or of a URL,
// through the desktop (never a shell command line). False when nothing took it.
bool shellOpenFile(const QString &path);
bool shellOpenUrl(const QString &url);
// A mail message with subject and body and no recipient (mailto:).
bool shellMail(const QString &subject, const QString &body);
