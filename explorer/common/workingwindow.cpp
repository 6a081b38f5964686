#include "explorer/common/workingwindow.h"

#include <QDialog>
#include <QKeyEvent>

namespace {

// Eats the Escape that reaches the window itself; a control that uses Escape (an open list,
// a cell editor) has taken it before.
class EscapeKeeper : public QObject {
public:
    explicit EscapeKeeper(QDialog *window)
        : QObject(window)
        , m_window(window)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_window;
};

} // namespace

void keepOpenOnEscape(QDialog *window)
{
    window->installEventFilter(new EscapeKeeper(window));
}
