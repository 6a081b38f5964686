// tessaly: the main program. The explorer is its main window; the shared
// windows live beside it for the whole run. No command-line argument is read.
#include "explorer/window/startup.h"
#include "explorer/window/texpform.h"
#include "platform/application.h"

int main(int argc, char **argv)
{
    BrctApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KOVA Builder Office"));

    TexpForm explorer;
    createLongLivedWindows();
    explorer.show();
    const int result = app.exec();
    destroyLongLivedWindows();
    return result;
}
