/*
 * Builds the non-modal progress window for document passes: an eliding status label sits over a
 * panel that holds a parts progress bar. The window is sized through setFirstFixedSize and
 * centered on the primary screen. Showing or activating the window makes the bar's panel visible
 * again, and Escape is ignored, so only code hides the window.
 */
#include "explorer/common/upbf.h"

#include "explorer/common/elidinglabel.h"
#include "explorer/common/partsprogressbar.h"
#include "platform/windowsizes.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Tupbf *upbf = nullptr;

Tupbf::Tupbf(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("upbf");
    setWindowTitle("Reading Documents, Please Wait ...");
    // Because the window is not modal, other windows keep taking input while it is up.
    setModal(false);

    // An eliding label keeps a long status path from widening the fixed-size window.
    StaticText1 = new ElidingLabel("Preparing to Read Files", this); // long paths lose their middle
    StaticText1->setObjectName("StaticText1");
    StaticText1->setFixedHeight(25);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    upb = new PartsProgressBar(Panel1);
    upb->setObjectName("upb");
    upb->setFixedWidth(409);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(upb);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(StaticText1);
    layout->addWidget(Panel1);
    setFirstFixedSize(this, QSize(418, 53));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tupbf::changeEvent(QEvent *event)
{
    // Every activation brings back the panel of the bar.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Panel1->setVisible(true);
    QDialog::changeEvent(event);
}

void Tupbf::showEvent(QShowEvent *event)
{
    Panel1->setVisible(true);
    QDialog::showEvent(event);
}

void Tupbf::keyPressEvent(QKeyEvent *event)
{
    // Escape would hide the window in the middle of a pass; only the pass hides it.
    if (event->key() == Qt::Key_Escape) {
        // Returning before QDialog::keyPressEvent means the dialog's Escape handling, which would
        // reject it, never runs.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
