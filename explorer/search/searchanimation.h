#pragma once
// The small find-file animation of the search toolbar: shown and turning while a search runs.
#include <QTimer>
#include <QWidget>

class SearchAnimation : public QWidget {
    Q_OBJECT
public:
    explicit SearchAnimation(QWidget *parent = nullptr);

    void start(); // shows itself
    void stop();  // hides itself
    bool active() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
