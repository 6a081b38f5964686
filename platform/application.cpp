#include "platform/application.h"

#include "platform/messages.h"

BrctApplication::BrctApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool BrctApplication::notify(QObject *receiver, QEvent *event)
{
    // The default error report: an error no handler caught is shown and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportException(e);
    } catch (...) {
        appMessages().show(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void BrctApplication::reportException(const std::exception &e)
{
    // Our error types carry their text as UTF-8 in what().
    const QString text = QString::fromUtf8(e.what());
    appMessages().show(text.isEmpty() ? QStringLiteral("An unexpected error occurred.") : text);
}
