#include "MessageBox.h"

#include "CaptionBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace shelfmark {
namespace {

// QMessageBox fixes its size to its text whenever it is shown or its layout asks. Where a
// compositor may maximize the box all the same (CaptionBar.h), its largest size is then left
// open again, and given more room than its own the box keeps its size in the middle of it: its
// text, buttons and title bar there, the rest of the surface in its background.
class ProgramMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        if (ownCaptions()
            && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            keepOwnPlace();
        }
        return handled;
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QMessageBox::resizeEvent(event);
        if (ownCaptions())
            keepOwnPlace();
    }

private:
    void keepOwnPlace()
    {
        // The size the box fixed for itself stays its smallest.
        const QSize own = minimumSize();
        if (own.isEmpty())
            return;
        if (auto *caption = findChild<CaptionBar *>(QString(), Qt::FindDirectChildrenOnly))
            caption->keepWithin(own);
        // At its own size the layout has the whole box already.
        if (layout() && size() != own)
            layout()->setGeometry(
                QRect(ownPlaceIn(size(), own), own).marginsRemoved(contentsMargins()));
    }
};

// QMessageBox wraps a text that is wider than about half the screen (at most 500 pixels) at
// whatever blank comes; a quoted title would then be cut in two. Where the text is one line
// that must wrap, it breaks before the quote instead, so that the title stays whole wherever it
// fits a line.
QString keepQuoteTogether(const QString &text, const QFont &font, const QScreen *screen)
{
    const qsizetype quote = text.indexOf(QLatin1String(" <"));
    if (quote < 0 || text.contains(u'\n') || !screen)
        return text;
    // The room the box leaves its text beside the icon and within its margins.
    const int room = std::min(screen->availableGeometry().width() / 2, 500) - 80;
    if (QFontMetrics(font).horizontalAdvance(text) <= room)
        return text;
    return text.left(quote) + u'\n' + text.mid(quote + 1);
}

} // namespace

std::unique_ptr<QMessageBox> buildMessageBox(QWidget *parent, const QString &text,
                                             const QString &title, MessageIcon icon,
                                             MessageButtons buttons, const QString &purpose)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<ProgramMessageBox>(parent);
    // A title and a close box, without minimize or maximize: the box has a size of its own.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setAccessibleName(purpose.isEmpty() ? messageKind(icon, buttons) : purpose);
    box->setTextFormat(Qt::PlainText);
    box->setText(keepQuoteTogether(text, box->font(),
                                   parent ? parent->screen() : QGuiApplication::primaryScreen()));
    switch (icon) {
    case MessageIcon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MessageIcon::Stop: box->setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    // The close box of a box that Esc closes (OK only); a question is answered, not closed.
    if (addOwnCaption(box.get(), buttons != MessageButtons::YesNo))
        box->setContentsMargins(0, CaptionBar::barHeight, 0, 0);
    return box;
}

QString messageKind(MessageIcon icon, MessageButtons buttons)
{
    if (buttons == MessageButtons::YesNo)
        return QStringLiteral("Question");
    switch (icon) {
    case MessageIcon::Exclamation: return QStringLiteral("Notice");
    case MessageIcon::Information: return QStringLiteral("Information");
    case MessageIcon::Stop: return QStringLiteral("Error");
    }
    return QStringLiteral("Notice");
}

} // namespace shelfmark
