/*
 * Builds the about dialog: a sunken panel holds a drawn product picture and four centered,
 * word-wrapped text labels, with a default Close button below that accepts the dialog. The dialog
 * is sized through setFirstFixedSize and then centered on the primary screen's available area.
 * productPicture paints a picture at any square size, with every coordinate and pen width taken as
 * a fraction of that size so the shape scales. The global AboutBox pointer starts null and nothing
 * here sets it.
 */
#include "explorer/common/aboutbox.h"

#include "platform/windowsizes.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("AboutBox");
    setWindowTitle("About KOVA Builder Office");

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setPixmap(productPicture(64));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    Company = new QLabel("Brindlecote", panel);
    ProductName = new QLabel("KOVA Builder Office 1.5", panel);
    Copyright = new QLabel("Copyright \u00A9 1999-2002 Brindlecote", panel);
    Comments = new QLabel("Patents Pending", panel);
    // The bold font is a copy of ProductName's own font, so only the weight changes and the family
    // and size stay the same.
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    for (QLabel *label : {Company, ProductName, Copyright, Comments}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(ProgramIcon);
    panelLayout->addWidget(Company);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(Copyright);
    panelLayout->addWidget(Comments);

    OKButton = new QPushButton("Close", this);
    // As the default button, Close is pressed by Enter, which accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    setFirstFixedSize(this, QSize(217, 237));

    // The size is fixed before this line, so rect().center() is the final middle. With no primary
    // screen the dialog keeps the place the window system gives it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QPixmap TAboutBox::productPicture(int size)
{
    QPixmap pixmap(size, size);
    // The transparent fill leaves everything outside the sheet and the tag see-through on the
    // label.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The size is held as a qreal so fractions do not round: at 64 the sheet runs from x 12.8 to
    // 51.2 and the outline pen is 64/32 = 2 wide.
    const qreal s = size;
    // A sheet of paper with a folded corner and a tag on it.
    QPainterPath sheet;
    sheet.moveTo(s * 0.2, s * 0.08);
    sheet.lineTo(s * 0.62, s * 0.08);
    sheet.lineTo(s * 0.8, s * 0.26);
    sheet.lineTo(s * 0.8, s * 0.92);
    sheet.lineTo(s * 0.2, s * 0.92);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 110), s / 32));
    p.setBrush(QColor(250, 250, 245));
    p.drawPath(sheet);
    // These two lines draw the fold: down from the cut corner's top to y 0.26, then across to the
    // right edge, meeting the sheet's diagonal.
    p.drawLine(QPointF(s * 0.62, s * 0.08), QPointF(s * 0.62, s * 0.26));
    p.drawLine(QPointF(s * 0.62, s * 0.26), QPointF(s * 0.8, s * 0.26));
    p.setPen(QPen(QColor(150, 160, 180), s / 40));
    // There are four ruled lines at 0.38, 0.48, 0.58 and 0.68 of the height. At size 64 they fall
    // near y 24.3, 30.7, 37.1 and 43.5.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(s * 0.3, s * (0.38 + i * 0.1)), QPointF(s * 0.7, s * (0.38 + i * 0.1)));
    // The tag is drawn after the sheet and its lines so that it covers them; its point sits at
    // (0.96, 0.72), past the sheet's right edge.
    QPainterPath tag;
    tag.moveTo(s * 0.42, s * 0.62);
    tag.lineTo(s * 0.86, s * 0.62);
    tag.lineTo(s * 0.96, s * 0.72);
    tag.lineTo(s * 0.86, s * 0.82);
    tag.lineTo(s * 0.42, s * 0.82);
    tag.closeSubpath();
    p.setPen(QPen(QColor(120, 30, 20), s / 40));
    p.setBrush(QColor(200, 60, 40));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    // The white hole keeps the tag's dark red pen; its radius is 0.03 of the size, about 1.9
    // pixels at 64.
    p.drawEllipse(QPointF(s * 0.5, s * 0.72), s * 0.03, s * 0.03);
    return pixmap;
}
