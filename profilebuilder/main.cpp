#include "platform/application.h"
#include "profilebuilder/tmapedit.h"

int main(int argc, char **argv)
{
    BrctApplication app(argc, argv);
    // The name titles the program's message boxes.
    BrctApplication::setApplicationName(QStringLiteral("Profile Builder"));
    Tmapedit mapedit;
    mapedit.show();
    return app.exec();
}
