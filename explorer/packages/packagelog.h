#pragma once
// The log of a package listing or extraction: ordered text lines that the host shows
// in the "Extraction Status" window. A text holding line breaks adds one line each.
#include <QString>
#include <QStringList>

class PackageLog {
public:
    virtual ~PackageLog() = default;
    virtual void clear() = 0;
    void add(const QString &text);
    void blank() { addLine(QString()); }
    // Lets pending window messages run, so a shown log repaints during long work.
    virtual void processEvents() {}

protected:
    virtual void addLine(const QString &line) = 0;
};

// The log as a list of lines, for logic without a window and for tests.
class RecordingPackageLog : public PackageLog {
public:
    QStringList lines;
    void clear() override { lines.clear(); }

protected:
    void addLine(const QString &line) override { lines << line; }
};
