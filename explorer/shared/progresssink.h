#pragma once
// What a pass over documents drives: the progress window upbf, or a test double.
#include <QString>
#include <QStringList>

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setStatus(const QString &text) = 0;     // StaticText1
    virtual void setTotal(int total) = 0;                 // upb.TotalParts, PartsComplete := 0
    virtual void step() = 0;                              // PartsComplete + 1
    virtual void setBarVisible(bool visible) = 0;         // upb.Visible
    virtual void showWindow() = 0;                        // non-modal
    virtual void hideWindow() = 0;
    virtual void processEvents() {}                       // let pending messages run
};

// Records what a pass did, for tests.
class RecordingProgress : public ProgressSink {
public:
    QString caption;
    QStringList statuses;
    int total = 0;
    int completed = 0;
    bool barVisible = false;
    bool visible = false;

    void setCaption(const QString &c) override { caption = c; }
    void setStatus(const QString &t) override { statuses << t; }
    void setTotal(int t) override { total = t; completed = 0; }
    void step() override { ++completed; }
    void setBarVisible(bool v) override { barVisible = v; }
    void showWindow() override { visible = true; }
    void hideWindow() override { visible = false; }
};
