/*
 * Builds a frameless, fixed-size wait window: a raised panel with 5-pixel margins surrounds a
 * sunken, centered caption, and the wait cursor shows over the window. The window is placed in the
 * middle of the primary screen's available area. The global loadform pointer starts null and
 * nothing here sets it.
 */
#include "explorer/common/loadform.h"

#include <QFrame>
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

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Caption = new QLabel("Loading...please wait", Panel1);
    Caption->setAlignment(Qt::AlignCenter);
    Caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(Caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    setFixedSize(236, 64);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
