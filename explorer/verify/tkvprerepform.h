#pragma once
// The verify report buffer: created at start-up and never shown; its text box holds the
// report lines of the last document a verify run processed.
#include <QWidget>

class QPlainTextEdit;

class TkvPreRepForm : public QWidget {
    Q_OBJECT
public:
    explicit TkvPreRepForm(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
};

extern TkvPreRepForm *kvPreRepForm;
