#pragma once
// First sizes of windows: the size a window's design gives, grown where its texts need more in
// the fonts of this desktop.
#include <QSize>
#include <QString>

class QHeaderView;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// The width a window needs for the window manager's title bar to show `title` whole beside
// the bar's icon and buttons.
int titleBarWidth(const QString &title);

// What `window` needs at least: its layout's least size, widened for its title.
QSize neededSize(QWidget *window);

// Gives `window` its first size: `size` grown to what it needs; and the least size the user may
// make it: `minimum` grown likewise (only when `minimum` is given).
void setFirstSize(QWidget *window, QSize size, QSize minimum = {});
// The same for a window whose size the user cannot change.
void setFirstFixedSize(QWidget *window, QSize size);
// Grows a window that is smaller than it needs (after its contents changed).
void growToNeeds(QWidget *window);

// The width a column needs to show its caption whole.
int captionWidth(const QHeaderView *header, int logical);

// A pane of help text wraps at blanks only and is kept as wide as its longest word, so that no
// word is split or hidden; its window grows to match when text is put into it.
void keepWordsWhole(QPlainTextEdit *pane);
void keepWordsWhole(QTextEdit *pane);
