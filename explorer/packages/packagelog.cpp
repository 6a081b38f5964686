/*
 * Adds a text to the log, one line per line break; single-line texts go straight to addLine.
 */
#include "explorer/packages/packagelog.h"

#include "platform/textfile.h"

void PackageLog::add(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        addLine(text);
        return;
    }
    const QStringList lines = splitLines(text);
    // When splitting yields nothing, one blank line is still added.
    if (lines.isEmpty())
        addLine(QString());
    for (const QString &line : lines)
        addLine(line);
}
