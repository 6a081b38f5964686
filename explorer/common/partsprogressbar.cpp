#include "explorer/common/partsprogressbar.h"

#include <algorithm>

PartsProgressBar::PartsProgressBar(QWidget *parent) : QProgressBar(parent)
{
    // A fixed 0..100 range: a range of 0..0 would turn QProgressBar into a busy indicator.
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
}

void PartsProgressBar::setTotalParts(int total)
{
    m_total = std::max(0, total);
    updateShare();
}

void PartsProgressBar::setPartsComplete(int complete)
{
    m_complete = std::max(0, complete);
    updateShare();
}

void PartsProgressBar::updateShare()
{
    const int share = m_total > 0 ? int(std::min<qint64>(100, qint64(m_complete) * 100 / m_total)) : 0;
    setValue(share);
}
