/*
 * Starts the List Builder application and runs its file-list window until it closes.
 */
#include "listbuilder/tselectfileform.h"
#include "platform/application.h"

int main(int argc, char **argv)
{
    BrctApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("List Builder"));
    TSelectFileForm form;
    form.show();
    return app.exec();
}
