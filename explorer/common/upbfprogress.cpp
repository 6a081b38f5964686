#include "explorer/common/upbfprogress.h"

#include "explorer/common/partsprogressbar.h"
#include "explorer/common/upbf.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

UpbfProgress::UpbfProgress(Tupbf *window, QWidget *owner) : m_window(window), m_owner(owner) {}

Tupbf *UpbfProgress::window() const
{
    return m_window ? m_window : upbf;
}

// A pass may run where no progress window was created (a tool run on its own);
// then there is nothing to show and the pass goes on.
void UpbfProgress::setCaption(const QString &caption)
{
    if (Tupbf *w = window())
        w->setWindowTitle(caption);
}

void UpbfProgress::setStatus(const QString &text)
{
    if (Tupbf *w = window())
        w->StaticText1->setText(text);
}

void UpbfProgress::setTotal(int total)
{
    if (Tupbf *w = window()) {
        w->upb->setTotalParts(total);
        w->upb->setPartsComplete(0);
    }
}

void UpbfProgress::step()
{
    if (Tupbf *w = window())
        w->upb->setPartsComplete(w->upb->PartsComplete() + 1);
}

void UpbfProgress::setBarVisible(bool visible)
{
    if (Tupbf *w = window())
        w->upb->setVisible(visible);
}

void UpbfProgress::showWindow()
{
    if (Tupbf *w = window()) {
        // A transient window stays above its owner; a modal owner would otherwise
        // cover the progress for the whole pass. The long-lived window keeps its
        // (absent) parent, so the owner's end never destroys it.
        // A window that works before it is shown hands the place to the one that opened it.
        QWidget *owner = m_owner;
        while (owner && !owner->isVisible())
            owner = owner->parentWidget();
        if (!owner)
            owner = QApplication::activeModalWidget();
        // Not every window manager keeps a transient window above its owner (openbox raises
        // a clicked modal owner over it), so while shown the window also asks to stay on top.
        // Flags change only while hidden: a change re-creates the native window.
        if (!w->isVisible() && !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (owner && owner->window() != w) {
            owner->window()->winId();
            w->winId();
            if (QWindow *handle = w->windowHandle())
                handle->setTransientParent(owner->window()->windowHandle());
        }
        w->show();
        w->raise();
    }
}

void UpbfProgress::hideWindow()
{
    if (Tupbf *w = window()) {
        w->hide();
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
}

void UpbfProgress::processEvents()
{
    QApplication::processEvents();
}
