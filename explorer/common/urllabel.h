#pragma once
// An invisible label that opens its URL through the desktop when clicked,
// from a mouse or from code.
#include "platform/shellopen.h"

#include <QLabel>

class UrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit UrlLabel(QWidget *parent = nullptr);

    QString URL;
    // Opens URL: a local path with its associated program, anything else as a URL.
    // The desktop's failure goes to `failed` (see shellOpenFile).
    bool click(const OpenFailure &failed = {});

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
