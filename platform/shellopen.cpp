#include "platform/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool shellOpenFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool shellOpenUrl(const QString &url)
{
    const QUrl u = QUrl::fromUserInput(url);
    if (!u.isValid() || u.isEmpty())
        return false;
    return QDesktopServices::openUrl(u);
}

QUrl mailtoUrl(const QString &subject, const QString &body)
{
    // Mail line ends are CR LF; every character outside the unreserved set is encoded,
    // so "&", "=", "#" and "?" in the texts cannot cut the URL short.
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray encoded = "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool shellMail(const QString &subject, const QString &body)
{
    return QDesktopServices::openUrl(mailtoUrl(subject, body));
}
