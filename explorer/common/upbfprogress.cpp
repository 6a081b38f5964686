#include "explorer/common/upbfprogress.h"

#include "explorer/common/partsprogressbar.h"
#include "explorer/common/upbf.h"

#include <QCoreApplication>
#include <QLabel>

UpbfProgress::UpbfProgress(Tupbf *window) : m_window(window) {}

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
        w->show();
        w->raise();
    }
}

void UpbfProgress::hideWindow()
{
    if (Tupbf *w = window())
        w->hide();
}

void UpbfProgress::processEvents()
{
    QCoreApplication::processEvents();
}
