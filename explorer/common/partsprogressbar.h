#pragma once
#include <QProgressBar>

// A bar that shows PartsComplete as a share of TotalParts, the way the
// progress window's callers count documents.
class PartsProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit PartsProgressBar(QWidget *parent = nullptr);

    int TotalParts() const { return m_total; }
    int PartsComplete() const { return m_complete; }
    void setTotalParts(int total);
    void setPartsComplete(int complete);

private:
    void updateShare();

    int m_total = 0;
    int m_complete = 0;
};
