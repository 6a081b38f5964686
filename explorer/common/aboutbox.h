#pragma once
// The about box: product, maker and notice.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon = nullptr;
    QLabel *Company = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;

    // The product picture, drawn in code so the program ships no image file for it.
    static QPixmap productPicture(int size);
};

extern TAboutBox *AboutBox;
