#include "CaptionBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace shelfmark {
namespace {

std::optional<bool> captionsChosen;

// The close box's place, as in Qt's own title bar: 18 pixels square, 8 from the right edge.
constexpr int closeSize = 18;
constexpr int closeMargin = 8;

// The close box's cross, in the colour of the title, sharp at the screen's scale.
QIcon cross(const QColor &color, qreal scale)
{
    QPixmap pixmap(QSize(12, 12) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.drawLine(2, 2, 10, 10);
    painter.drawLine(2, 10, 10, 2);
    return QIcon(pixmap);
}

} // namespace

bool ownCaptions()
{
    if (captionsChosen)
        return *captionsChosen;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void setOwnCaptions(bool own) { captionsChosen = own; }

CaptionBar::CaptionBar(QWidget *window, bool closeBox) : QWidget(window)
{
    setObjectName(QStringLiteral("captionBar"));
    if (closeBox) {
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("captionClose"));
        m_close->setIcon(cross(palette().color(QPalette::Active, QPalette::HighlightedText),
                               devicePixelRatioF()));
        m_close->setAutoRaise(true);
        // Not a stop of the window's Tab order, as a title bar's close box is not.
        m_close->setFocusPolicy(Qt::NoFocus);
        m_close->setAccessibleName(QStringLiteral("Close"));
        m_close->setToolTip(QStringLiteral("Close"));
        // A close from the title bar: the window decides what it means, as with any other.
        connect(m_close, &QToolButton::clicked, window, &QWidget::close);
    }
    fitTo(window->size());
    window->installEventFilter(this);
    raise();
}

void CaptionBar::keepWithin(QSize own)
{
    m_own = own;
    fitTo(parentWidget()->size());
}

QPoint ownPlaceIn(QSize surface, QSize own)
{
    return {std::max(0, (surface.width() - own.width()) / 2),
            std::max(0, (surface.height() - own.height()) / 2)};
}

void CaptionBar::fitTo(QSize window)
{
    const int width = m_own.isValid() ? std::min(window.width(), m_own.width()) : window.width();
    const QPoint at = m_own.isValid() ? ownPlaceIn(window, m_own) : QPoint();
    setGeometry(at.x(), at.y(), width, barHeight);
    if (m_close)
        m_close->setGeometry(width - closeMargin - closeSize, (barHeight - closeSize) / 2,
                             closeSize, closeSize);
}

bool CaptionBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize: fitTo(static_cast<QWidget *>(watched)->size()); break;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange: update(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool active = window()->isActiveWindow();
    painter.fillRect(rect(), palette().color(active ? QPalette::Active : QPalette::Inactive,
                                             QPalette::Highlight));
    painter.setPen(
        palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int reserved = closeMargin + closeSize + closeMargin;
    painter.drawText(
        rect().adjusted(reserved, 0, -reserved, 0), Qt::AlignCenter,
        fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, width() - 2 * reserved));
}

void CaptionBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not a maximize, as on other title bars: the window keeps its size.
    event->accept();
}

CaptionBar *addOwnCaption(QWidget *window, bool closeBox)
{
    if (!ownCaptions())
        return nullptr;
    // Qt drops the frameless hint from a window that asks for a close box or window menu.
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    return new CaptionBar(window, closeBox);
}

} // namespace shelfmark
