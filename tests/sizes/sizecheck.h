#pragma once
// Shows a window at its first size and lists the texts it cuts. With BRCT_SCREENSHOT_DIR set
// (under a real X server with a window manager), also saves the window with its frame there.
#include "tests/sizes/cuttexts.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

// With BRCT_TEST_FONT_POINTS set, the program's font at that size: a desktop of larger type.
inline void useTestFont()
{
    const int points = qEnvironmentVariableIntValue("BRCT_TEST_FONT_POINTS");
    if (points <= 0)
        return;
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
}

inline void saveScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("BRCT_SCREENSHOT_DIR");
    if (folder.isEmpty() || !window->screen())
        return;
    QTest::qWait(400); // the window manager frames the window
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QDir().mkpath(folder);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    shot.save(QDir(folder).filePath(file + QStringLiteral(".png")));
}

// The cut texts of the window at its first size.
inline QStringList cutTextsAtFirstSize(QWidget *window, const QString &name)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("the window was not shown")};
    QTest::qWait(20);
    QApplication::processEvents();
    saveScreenshot(window, name);
    QStringList cut = cutTexts(window);
    // Every page of a tab control, each in its turn; also those shown only after some work.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            const bool hidden = !tabs->isTabVisible(i);
            tabs->setTabVisible(i, true);
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            saveScreenshot(window, name + QStringLiteral(" page ") + QString::number(i + 1));
            for (const QString &text : cutTexts(window))
                if (!cut.contains(text))
                    cut << tabs->tabText(i) + QStringLiteral(": ") + text;
            if (hidden)
                tabs->setTabVisible(i, false);
        }
        tabs->setCurrentIndex(shown);
    }
    return cut;
}

// The cut texts of the message box that `open` shows (it is closed again).
inline QStringList cutTextsOfMessageBox(const std::function<void()> &open, const QString &name)
{
    QStringList cut {QStringLiteral("no message box was shown")};
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        const bool exposed = QTest::qWaitForWindowExposed(box);
        QApplication::processEvents();
        saveScreenshot(box, name);
        cut = exposed ? cutTexts(box) : QStringList {QStringLiteral("the message box was not exposed")};
        if (auto *message = qobject_cast<QMessageBox *>(box))
            message->done(0);
        else
            box->close();
    });
    open();
    return cut;
}
