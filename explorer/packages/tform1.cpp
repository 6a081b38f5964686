/*
 * Builds the "Extraction Status" window: a read-only, unwrapped text area with a Close button,
 * centred on the primary screen. Its MemoLog is the log that the package procedures write to, and
 * each line is appended to that text area.
 */
#include "explorer/packages/tform1.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Null until the window is created. QtPackageHostUi reaches the log through this pointer, so it
// must be set before any procedure runs.
TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("Form1");
    setWindowTitle("Extraction Status");

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(Memo1);

    Button1 = new QPushButton("&Close", this);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    auto *strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(Button1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(strip);
    resize(512, 292);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::Button1Click()
{
    // Only hides the window, so the text is kept until the log is cleared and showLog brings the
    // same lines back.
    hide();
}

void TForm1::MemoLog::clear()
{
    m_form.Memo1->clear();
}

void TForm1::MemoLog::addLine(const QString &line)
{
    m_form.Memo1->appendPlainText(line);
}

void TForm1::MemoLog::processEvents()
{
    // Lets the window repaint between lines while a long procedure runs on this thread.
    QCoreApplication::processEvents();
}
