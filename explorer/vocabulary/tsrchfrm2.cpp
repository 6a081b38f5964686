/*
 * Sets up the Custom Field Data Editor around a read-only path box. Every show copies that box
 * into CurrentDataFile, so an opener must fill the box before showing the window.
 */
#include "explorer/vocabulary/tsrchfrm2.h"

#include <QLineEdit>

TSrchFrm2 *SrchFrm2 = nullptr;

TSrchFrm2::TSrchFrm2(QWidget *parent)
    : ValueListEditor(9, QStringLiteral("An Error Occurred Loading Saving: "), parent)
{
    setWindowTitle(QStringLiteral("Custom Field Data Editor"));
    resize(458, 362);
    ComboBox1 = new QLineEdit(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setReadOnly(true);
    ComboBox1->setFixedWidth(237);
    buildLayout(ComboBox1);
}

void TSrchFrm2::FormShow() { CurrentDataFile = ComboBox1->text(); }

void TSrchFrm2::showEvent(QShowEvent *event)
{
    FormShow();
    ValueListEditor::showEvent(event);
}
