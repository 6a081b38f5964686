/*
 * Finds the HTML page for a help context under the program folder and opens the one help window on
 * it, placing that window beside the window that asked when it is first shown.
 */
#include "platform/help.h"

#include "platform/helpwindow.h"
#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QFileInfo>
#include <QScreen>

QString helpPagePath(const QString &helpFile, int context)
{
    if (helpFile.isEmpty() || !isSafeFileName(helpFile))
        return {};
    // The help file name is lowercased, so "FScout.HLP" with context 12 looks for
    // help/fscout.hlp/12.html under the program folder.
    const QString page = ProgramFolder() + QStringLiteral("help/") + helpFile.toLower() + QLatin1Char('/')
                       + QString::number(context) + QStringLiteral(".html");
    return QFileInfo(page).isFile() ? page : QString();
}

void showHelp(const QString &helpFile, int context, QWidget *parent)
{
    HelpWindow *window = HelpWindow::instance();
    // A first showing opens beside the window that asked.
    if (parent && !window->isVisible() && parent->screen()) {
        const QRect screen = parent->screen()->availableGeometry();
        QRect place(parent->window()->geometry().topRight() + QPoint(16, 0), window->size());
        // The window is moved only when the whole rectangle, 16 pixels right of the asking window,
        // fits on that screen; otherwise it keeps its position.
        if (screen.contains(place))
            window->move(place.topLeft());
    }
    window->showContext(helpFile, context);
}
