/*
 * Builds the frameless, fixed-size wait window: one sunken, centred label fills it edge to edge
 * under a wait cursor.
 */
#include "explorer/loadform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Tloadform *loadform = nullptr;

Tloadform::Tloadform(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("loadform");
    setCursor(Qt::WaitCursor);

    Panel1 = new QLabel("Loading...please wait", this);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    Panel1->setMargin(5);
    setFixedSize(236, 64);

    // rect() already has the fixed size here, so the window is centred on the primary screen's
    // free area. Without a primary screen it keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
