/*
 * Draws a 16-pixel page with a magnifier that steps round eight positions. A 120 ms timer advances
 * the frame and repaints; start resets to the first frame and shows the widget, and stop halts the
 * timer and hides it.
 */
#include "explorer/search/searchanimation.h"

#include <QPainter>

SearchAnimation::SearchAnimation(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    m_timer.setInterval(120);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps after the eighth frame, so the index always stays inside the orbit table: frame 7
        // becomes 0.
        m_frame = (m_frame + 1) % 8;
        update();
    });
    hide();
}

void SearchAnimation::start()
{
    m_frame = 0;
    m_timer.start();
    show();
}

void SearchAnimation::stop()
{
    m_timer.stop();
    hide();
}

void SearchAnimation::paintEvent(QPaintEvent *)
{
    // A magnifying glass circling over a page.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(QRectF(2.5, 1.5, 9, 12));
    static const QPointF orbit[8] = {{9, 9}, {10, 8}, {11, 9}, {11.5, 10.5}, {11, 12}, {10, 12.5}, {9, 12}, {8.5, 10.5}};
    const QPointF centre = orbit[m_frame];
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 3, 3);
    p.drawLine(centre + QPointF(2.2, 2.2), centre + QPointF(4.5, 4.5));
}
