/*
 * Starts the updater: sets up the application and its name, then shows the main window until the
 * event loop ends.
 */
#include "platform/application.h"
#include "platform/dataprotection.h"
#include "platform/settingsstore.h"
#include "updater/tform1.h"

int main(int argc, char **argv)
{
    BrctApplication app(argc, argv);
    BrctApplication::setApplicationName(QStringLiteral("Brindlecote Freshmoor"));
    const DataProtection protection;
    TForm1 form(appSettings(), protection);
    form.show();
    return app.exec();
}
