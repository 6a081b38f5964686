#pragma once
// Context help: HTML pages under <ProgramFolder>help/<help file name>/<context>.html,
// shown in the program's own help window (one window per process).
#include <QString>

class QWidget;

// The page of a context; empty when the program ships none.
QString helpPagePath(const QString &helpFile, int context);
// Opens the help window on the page of `context` of `helpFile` (e.g. "fscout.hlp").
// A missing page shows the help file's contents page (index.html) or a short notice.
void showHelp(const QString &helpFile, int context, QWidget *parent = nullptr);
