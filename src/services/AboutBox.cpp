#include "AboutBox.h"

#include "Colors.h"
#include "Fonts.h"
#include "Twips.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace shelfmark {
namespace {

QLabel *makePicture(QWidget *parent, const char *name, const QString &resource, const QRect &frame)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(frame);
    picture->setPixmap(QIcon(resource).pixmap(frame.size()));
    picture->setScaledContents(true);
    // Clicks on the pictures close the box like clicks on its background.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return picture;
}

QLabel *makeText(QWidget *parent, const char *name, const QString &text, const QRect &frame,
                 const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setFont(font);
    setTextColor(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

const QColor kLineGray(128, 128, 128);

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
            painter.setPen(QPen(kLineGray, width, Qt::SolidLine, Qt::FlatCap));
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

AboutBox::AboutBox(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(twips(4965), twips(6510));
    move(twips(2355), twips(420));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(background);
    setAutoFillBackground(true);

    // Image1 lies behind everything else, so it is made first.
    makePicture(this, "Image1", QStringLiteral(":/images/about-panel.svg"),
                twipsRect(240, 1560, 4410, 4605));
    new AboutLines(this);
    makePicture(this, "imgLogo", QStringLiteral(":/images/logo.svg"),
                QRect(twips(480), twips(120), 264, 89));
    makePicture(this, "Image3", QStringLiteral(":/images/about-photo.svg"),
                QRect(twips(1200), twips(2640), 168, 108));
    makeText(this, "Label1", QStringLiteral("ShelfMark"), twipsRect(600, 1680, 1455, 375),
             programFont(Face::Arial, 12, true, true), QColor(0, 0, 255));
    makeText(this, "Label2", QStringLiteral("for Windows, version 1.1b"),
             twipsRect(1920, 1740, 2295, 255), programFont(Face::Arial, 8.25, true),
             QColor(255, 0, 0));
}

void AboutBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    // Typed keys do nothing, Esc and Enter included.
    event->accept();
}

} // namespace shelfmark
