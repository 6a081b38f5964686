#pragma once
// Message boxes of the suite. Windows use the real one; tests install a recorder
// that answers questions from a script.
#include <QList>
#include <QString>

class QWidget;

class Messages {
public:
    enum class Kind { Plain, Information, Warning, Error, Confirmation };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Abort = 0x10, Retry = 0x20, Ignore = 0x40, YesToAll = 0x80, NoToAll = 0x100 };

    virtual ~Messages() = default;

    // The plain box: text and an OK button.
    virtual void show(const QString &text) = 0;
    // A dialog of a kind with buttons (a mask of Button); returns the button pressed.
    virtual int ask(Kind kind, const QString &text, int buttons, const QString &caption = {}) = 0;

    void information(const QString &text) { ask(Kind::Information, text, Ok); }
    void warning(const QString &text) { ask(Kind::Warning, text, Ok); }
    void error(const QString &text) { ask(Kind::Error, text, Ok); }
    bool confirm(const QString &text) { return ask(Kind::Confirmation, text, Yes | No) == Yes; }
};

// Real boxes (QMessageBox), parented to the active window.
class QtMessages : public Messages {
public:
    void show(const QString &text) override;
    int ask(Kind kind, const QString &text, int buttons, const QString &caption = {}) override;
};

// Records every box; answers questions from `answers` in order, then with `defaultAnswer`.
class RecordingMessages : public Messages {
public:
    struct Entry {
        Kind kind;
        QString text;
        int buttons;
        QString caption;
    };
    QList<Entry> entries;
    QList<int> answers;
    int defaultAnswer = Ok;

    void show(const QString &text) override;
    int ask(Kind kind, const QString &text, int buttons, const QString &caption = {}) override;
    QStringList texts() const;
};

// The first `maxListed` of `lines`, then "... and N more" for the rest: a box that lists
// a long batch stays within the screen.
QStringList cutList(const QStringList &lines, int maxListed = 20);

// The messages every window uses. Defaults to QtMessages; tests replace it.
Messages &appMessages();
// Installs `m` (not owned) and returns the previous one; nullptr restores the default.
Messages *setAppMessages(Messages *m);
