#pragma once
// What the update commands drive on the window besides message boxes.
#include <QString>

class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void showProgress() = 0;             // ShowProgBar
    virtual void hideProgress() = 0;             // HideProgBar
    virtual void setDownloadTotal(qint64 total) = 0;
    virtual void setTransferState(int row, int phase) = 0; // DownloadIndex, TransferPhase
    virtual void productChanged(int row) = 0;    // redraw one row of the list
    virtual void letEventsRun() {}               // repaint during a wait that takes no input
    virtual bool stopRequested() const { return false; } // the user stopped the command: end quietly
};
