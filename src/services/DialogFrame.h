#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shelfmark {

class CaptionBar;
class Platform;

// What the program's dialogs share: a fixed window titled "ShelfMark" at its own place, without
// minimize or maximize (on Wayland under a title bar of the program's own), a banner picture,
// a bordered icon, a large italic heading, push buttons, and a Help button that opens its
// topic. A dialog that closes only through its buttons refuses Esc and the window close.
// Each dialog gives itself an accessible name that says what it is for ("Add a record"), which
// a screen reader speaks where a sighted user reads the heading: the titles all read the same.
class DialogFrame : public QDialog
{
    Q_OBJECT

public:
    enum class Frame {
        TitleOnly,    // a caption bar without close box: only the buttons close it
        WithCloseBox, // a caption bar with the window menu and close box
        Borderless,   // no frame at all
    };

    // The geometry is in twips, on the screen.
    DialogFrame(const QString &name, Frame frame, const QRect &geometry, QWidget *parent);

    // A picture shown at the given size inside its place (twips), optionally with a border.
    QLabel *addPicture(const QString &name, const QString &resource, QSize pixels,
                       const QRect &place, bool bordered = false);
    // The 32 x 32 bordered icon beside the heading.
    QLabel *addIcon(const QString &name, const QString &resource, const QRect &place);
    // The heading in Times New Roman 22.5 pt bold italic.
    QLabel *addHeading(const QString &name, const QString &text, const QRect &place);
    // A push button in Arial 9.75 pt bold that presses on Enter only while it has the focus.
    QPushButton *addButton(const QString &name, const QString &caption, const QRect &place);
    // The button opens the help topic carrying the keyword; the dialog stays open.
    void connectHelp(QPushButton *button, Platform &platform, const QString &keyword);

    void setBackground(const QColor &color);
    // Esc closes none of the program's dialogs unless one allows it; the window close is
    // refused where there is no close box.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Given more room than its own (a compositor's maximize or full screen), the dialog keeps
    // its size and place inside it: its controls and title bar in the middle, the rest of the
    // surface in its background.
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_escapeCloses = false;
    bool m_closeRefused;
    // The dialog's own title bar, where Qt's would offer minimize and maximize (Wayland).
    CaptionBar *m_caption = nullptr;
    bool m_contentsBelowCaption = false;
    QSize m_ownSize;
    QPoint m_centred;
};

} // namespace shelfmark
