/*
 * Opens URL on a left-button release inside the label or on a call to click(): an absolute path
 * goes to shellOpenFile, anything else to shellOpenUrl. An empty URL returns false.
 */
#include "explorer/common/urllabel.h"

#include "platform/shellopen.h"

#include <QDir>
#include <QMouseEvent>

UrlLabel::UrlLabel(QWidget *parent) : QLabel(parent) {}

bool UrlLabel::click(const OpenFailure &failed)
{
    if (URL.isEmpty())
        return false;
    if (QDir::isAbsolutePath(URL))
        return shellOpenFile(URL, failed);
    return shellOpenUrl(URL, failed);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(event);
}
