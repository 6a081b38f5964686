/*
 * Elides the label's text in the middle to the contents width each time it paints, and lets the
 * label shrink down to the width of three dots.
 */
#include "explorer/common/elidinglabel.h"

#include <QPainter>
#include <QStyle>

QString ElidingLabel::shownText() const
{
    // contentsRect excludes the frame, so the shortened text fits inside any frame that drawFrame
    // paints.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("...")), QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
