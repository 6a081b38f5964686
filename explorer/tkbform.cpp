/*
 * The property builder dialog; construction only sets its window title.
 */
#include "explorer/tkbform.h"

TkbForm::TkbForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Property Builder"));
}

TkbForm::~TkbForm() = default;

void TkbForm::ReadFileProperties()
{
}
