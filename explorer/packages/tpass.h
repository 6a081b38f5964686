#pragma once
// The password dialog of the package procedures: a password, confirmed twice unless
// the caller asks for entry only.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tpass : public QDialog {
    Q_OBJECT
public:
    explicit Tpass(QWidget *parent = nullptr);

    quint8 EntryOnly = 0; // 1: no confirmation asked

    QLabel *Label1 = nullptr; // "&Enter Password"
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr; // "Con&firm Password"
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button1 = nullptr; // "&OK"
    QPushButton *Button2 = nullptr; // "&Cancel"
    QCheckBox *CheckBox1 = nullptr; // "&Mask password"
    QPushButton *Button3 = nullptr; // "&Help"

public slots:
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
