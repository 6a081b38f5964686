#pragma once
// Where the verify pass writes the lines of one result pane: the window's text box,
// or a plain list of lines in tests and benchmarks.
#include <QStringList>

class PaneSink {
public:
    virtual ~PaneSink() = default;
    virtual void clear() = 0;
    virtual void addLines(const QStringList &lines) = 0;
    void addLine(const QString &line) { addLines(QStringList {line}); }
};

class LinePane : public PaneSink {
public:
    QStringList lines;
    void clear() override { lines.clear(); }
    void addLines(const QStringList &more) override { lines += more; }
};
