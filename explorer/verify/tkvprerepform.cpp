/*
 * Builds the report buffer widget, a read-only text box filling a vertical layout, reachable
 * through the global kvPreRepForm pointer.
 */
#include "explorer/verify/tkvprerepform.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TkvPreRepForm *kvPreRepForm = nullptr;

TkvPreRepForm::TkvPreRepForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kvPreRepForm"));
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
}
