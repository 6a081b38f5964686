/*
 * Builds the password dialog and handles its buttons and keys. EntryOnly is set by the caller
 * before exec. It decides in showEvent whether the confirmation row is hidden, and in Button1Click
 * whether the two fields must match. The mask box switches both fields between hidden and plain
 * echo, and Cancel or Escape clears both fields before rejecting.
 */
#include "explorer/packages/tpass.h"

#include "platform/help.h"
#include "platform/messages.h"
#include "platform/windowsizes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tpass::Tpass(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("pass");
    setWindowTitle("Password");

    Label1 = new QLabel("&Enter Password", this);
    Edit1 = new QLineEdit(this);
    Label2 = new QLabel("Con&firm Password", this);
    Edit2 = new QLineEdit(this);
    for (QLineEdit *edit : {Edit1, Edit2}) {
        // Both fields take at most 14 characters; the line edit cuts off anything longer.
        edit->setMaxLength(14);
        edit->setEchoMode(QLineEdit::Password);
    }
    Edit1->setObjectName("Edit1");
    Edit2->setObjectName("Edit2");
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    Button1 = new QPushButton("&OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    Button2->setObjectName("Button2");
    CheckBox1 = new QCheckBox("&Mask password", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    Button3 = new QPushButton("&Help", this);
    Button3->setObjectName("Button3");
    connect(Button1, &QPushButton::clicked, this, &Tpass::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tpass::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tpass::CheckBox1Click);
    connect(Button3, &QPushButton::clicked, this, &Tpass::Button3Click);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFirstFixedSize(this, QSize(311, 119));
}

void Tpass::showEvent(QShowEvent *event)
{
    // This is checked when the dialog is shown rather than in the constructor, because callers
    // such as askPassword set EntryOnly after constructing the dialog.
    if (EntryOnly == 1) {
        Label2->hide();
        Edit2->hide();
    }
    QDialog::showEvent(event);
}

void Tpass::Button1Click()
{
    // When confirmation is asked and the entries differ, the dialog stays open and only the
    // confirmation is cleared, so Edit1 keeps what was typed.
    if (Edit1->text() != Edit2->text() && EntryOnly == 0) {
        appMessages().error(QStringLiteral("Password not confirmed, please enter password again."));
        Edit2->clear();
        return;
    }
    accept();
}

void Tpass::Button2Click()
{
    // Both fields are emptied so the text cannot be read from Edit1 after the dialog is rejected.
    Edit1->clear();
    Edit2->clear();
    reject();
}

void Tpass::CheckBox1Click()
{
    const QLineEdit::EchoMode mode = CheckBox1->isChecked() ? QLineEdit::Password : QLineEdit::Normal;
    Edit1->setEchoMode(mode);
    Edit2->setEchoMode(mode);
}

void Tpass::Button3Click()
{
    showHelp(QStringLiteral("fscout.hlp"), 5559, this);
}

void Tpass::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp(QStringLiteral("fscout.hlp"), 7555, this);
        return;
    }
    // Escape goes through Button2Click, so the fields are cleared just as with Cancel, instead of
    // taking QDialog's plain reject.
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
