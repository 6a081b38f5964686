#pragma once
// A one-line label that shows a text too long for it with its middle left out, so that both
// the start and the end of a long path stay in view. text() keeps the whole text.
#include <QLabel>

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as drawn at the label's present width.
    QString shownText() const;
    // A long text never widens the window; it is shortened instead.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
