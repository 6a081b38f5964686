#pragma once
#include <QApplication>

// The application object of each program: its notify() is the default error report,
// showing an escaped exception's text in a message box and going on.
class BrctApplication : public QApplication {
    Q_OBJECT
public:
    BrctApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Shows the text of an exception the way notify() does (for code outside the event loop).
    static void reportException(const std::exception &e);
};
