#pragma once
// Drives the progress window upbf from a pass over documents.
#include "explorer/shared/progresssink.h"

class QWidget;
class Tupbf;

class UpbfProgress : public ProgressSink {
public:
    // nullptr means the program's upbf, looked up on each call. `owner` is the window that
    // runs the pass: the progress window is shown above it, never behind.
    explicit UpbfProgress(Tupbf *window = nullptr, QWidget *owner = nullptr);

    void setCaption(const QString &caption) override;
    void setStatus(const QString &text) override;
    void setTotal(int total) override;
    void step() override;
    void setBarVisible(bool visible) override;
    void showWindow() override;
    void hideWindow() override;
    void processEvents() override;

private:
    Tupbf *window() const;

    Tupbf *m_window;
    QWidget *m_owner;
};
