#include "AboutBox.h"

#include "Colors.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace shelfmark {
namespace {

QLabel *makeText(QWidget *parent, const char *name, const QString &text, const QRect &frame,
                 const QFont &font, const QColor &color)
{
    auto *label = new PlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setFont(font);
    setTextColor(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The lines and the outline of the box, drawn over the background picture.
class AboutLines : public QWidget
{
public:
    explicit AboutLines(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        auto line = [&painter](int width, int x1, int y1, int x2, int y2) {
            painter.setPen(QPen(colors::darkGray, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(twips(x1), twips(y1), twips(x2), twips(y2));
        };
        line(2, 480, 2000, 4320, 2000);
        line(2, 480, 5280, 4320, 5280);
        // The shadow along the right and bottom edges.
        line(5, 4880, 80, 4880, 6400);
        line(5, 4880, 6440, 80, 6440);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, twips(15), twips(4935), twips(6495)).adjusted(0, 0, -1, -1));
    }
};

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : DialogFrame(QStringLiteral("frmAbout"), Frame::Borderless, QRect(2355, 420, 4965, 6510),
                  parent)
{
    setAccessibleName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));

    // Clicks on the pictures and texts close the box like clicks on its background.
    auto picture = [this](const char *name, const char *resource, QSize pixels,
                          const QRect &place) {
        QLabel *shown =
            addPicture(QString::fromLatin1(name), QString::fromLatin1(resource), pixels, place);
        shown->setScaledContents(true);
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    // Image1 lies behind everything else, so it is made first.
    picture("Image1", ":/images/about-panel.svg", QSize(294, 307), QRect(240, 1560, 4410, 4605));
    new AboutLines(this);
    picture("imgLogo", ":/images/logo.svg", QSize(264, 89), QRect(480, 120, 3960, 1335));
    picture("Image3", ":/images/about-photo.svg", QSize(168, 108), QRect(1200, 2640, 2520, 1620));
    makeText(this, "Label1", QStringLiteral("ShelfMark"), twipsRect(600, 1680, 1455, 375),
             programFont(Face::Arial, 12, true, true), colors::blue);
    makeText(this, "Label2", QStringLiteral("for Windows, version 1.1b"),
             twipsRect(1920, 1740, 2295, 255), programFont(Face::Arial, 8.25, true), colors::red);
}

void AboutBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Only a left click counts as a click.
    if (event->button() == Qt::LeftButton)
        accept();
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // The box has no button and is modal: without these keys a user without a mouse would be
    // shut in. They close it as a click does; other keys do nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: accept(); break;
    default: break;
    }
}

} // namespace shelfmark
