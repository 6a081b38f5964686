/*
 * Builds the program's single help window, a text browser with Back, Forward and Close buttons.
 * instance() creates it on first use and reaches it through a guarded pointer. showContext looks
 * for the context page, falls back to the help file's index.html, and otherwise shows a notice; it
 * then shows the window, tied to any open modal window.
 */
#include "platform/helpwindow.h"

#include "platform/help.h"
#include "platform/programfolder.h"
#include "platform/textfile.h"

#include <QApplication>
#include <QWindow>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A QPointer turns null once the window is deleted, so instance() builds a fresh window on the
// next call.
QPointer<HelpWindow> theWindow;
} // namespace

HelpWindow::HelpWindow() : QWidget(nullptr), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Help"));
    // Help left open must not keep the program alive once its main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 520);

    m_browser->setOpenExternalLinks(true);
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    auto *forward = new QPushButton(QStringLiteral("&Forward"), this);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    // Both buttons start disabled; the browser's history signals enable them once there is a page
    // to go back or forward to.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

HelpWindow *HelpWindow::instance()
{
    if (!theWindow) {
        theWindow = new HelpWindow; // top-level; deleted when the event loop ends
        // Without an application object, nothing connects the window to a later deletion.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, theWindow.data(), &QObject::deleteLater);
    }
    return theWindow;
}

// Unlike instance(), this never creates a window; it returns null when none exists.
HelpWindow *HelpWindow::existing() { return theWindow; }

void HelpWindow::showContext(const QString &helpFile, int context)
{
    QString page = helpPagePath(helpFile, context);
    // The index fallback applies the same name check that helpPagePath does, so an unsafe name
    // never becomes part of a path.
    if (page.isEmpty() && isSafeFileName(helpFile)) {
        const QString index = ProgramFolder() + QStringLiteral("help/") + helpFile.toLower() + QStringLiteral("/index.html");
        if (QFileInfo(index).isFile())
            page = index;
    }
    m_page = page;
    if (!page.isEmpty()) {
        m_browser->setSource(QUrl::fromLocalFile(page));
    } else {
        // Clearing the history turns off Back and Forward, so the notice cannot lead back to an
        // earlier topic's page.
        m_browser->clearHistory();
        m_browser->setHtml(QStringLiteral("<h3>Help</h3><p>There is no help page for topic %1 of %2.</p>")
                               .arg(context)
                               .arg(helpFile.toHtmlEscaped()));
    }
    // An open modal window blocks every window that is not its own, so help is tied to it
    // (as a transient) to stay usable; with no modal window it stands on its own.
    QWidget *modal = QApplication::activeModalWidget();
    // winId() creates the native window, so windowHandle() is not null before the first show().
    winId();
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(modal && modal != this ? modal->window()->windowHandle() : nullptr);
    show();
    raise();
    activateWindow();
}
