/*
 * Declares the progress window's public status label, bar panel and parts bar, plus the event
 * overrides that re-show the panel and swallow Escape.
 */
#pragma once
// The progress window shared by every pass over documents.
#include <QDialog>

class QFrame;
class QLabel;
class PartsProgressBar;

class Tupbf : public QDialog {
    Q_OBJECT
public:
    explicit Tupbf(QWidget *parent = nullptr);

    QLabel *StaticText1 = nullptr;
    QFrame *Panel1 = nullptr;
    PartsProgressBar *upb = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern Tupbf *upbf;
