#pragma once
// The wait window shown while one document is read into the builder.
#include <QWidget>

class QFrame;
class QLabel;

class Tloadform : public QWidget {
    Q_OBJECT
public:
    explicit Tloadform(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr; // raised outer bevel, border width 5
    QLabel *Caption = nullptr; // lowered inner bevel with the text
};

extern Tloadform *loadform;
