#pragma once
// The wait window shown while one document is read into the builder.
#include <QWidget>

class QLabel;

class Tloadform : public QWidget {
    Q_OBJECT
public:
    explicit Tloadform(QWidget *parent = nullptr);

    QLabel *Panel1 = nullptr;
};

extern Tloadform *loadform;
