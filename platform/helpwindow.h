#pragma once
#include <QWidget>

class QTextBrowser;

// The program's help viewer: one window per process, reused for every help request.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The window, created on first use.
    static HelpWindow *instance();
    // The window when it has been created, else nullptr.
    static HelpWindow *existing();

    // Shows the page of `context` of `helpFile`, the help file's contents page
    // when that page is missing, or a short notice when both are.
    void showContext(const QString &helpFile, int context);

    QTextBrowser *browser() const { return m_browser; }
    // The file shown, or empty when the notice is shown.
    QString currentPage() const { return m_page; }

private:
    HelpWindow();

    QTextBrowser *m_browser;
    QString m_page;
};
