#pragma once

#include "BookRecord.h"
#include "ButtonPanel.h"
#include "ClockLabel.h"
#include "PictureButton.h"

#include <QList>
#include <QString>

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;

namespace shelfmark {

class EventLabel;
class FieldBox;
class IndexList;
class ShapeOutline;

// One of the fourteen toolbar picture buttons with its hidden picture holders and caption.
struct Command;

struct ToolbarButton {
    const Command *command = nullptr; // its row of the command table
    QString name;                     // "Add": imgAdd, imgAddUp, imgAddDown, lblAdd
    PictureButton *button = nullptr;
    EventLabel *up = nullptr;
    EventLabel *down = nullptr;
    EventLabel *caption = nullptr;
    QString hint;
    QAction *twin = nullptr; // the menu item that runs the same command
};

// The controls of the main window, built at their fixed places. Object names are the
// control names (txtTitle, lstContents, mnuRecordNext ...), so tests find them by name.
class MainWindowUi
{
public:
    void build(QMainWindow *window);

    QAction *action(const QString &name) const;
    const ToolbarButton *toolbarButton(const QString &name) const;
    FieldBox *box(Field field) const { return boxes[static_cast<int>(field)]; }

    QWidget *canvas = nullptr;
    EventLabel *imgLogo = nullptr;
    EventLabel *imgLogo2 = nullptr;
    ButtonPanel *picToolbar = nullptr;
    std::array<ToolbarButton, 14> toolbar;
    std::array<EventLabel *, 10> lblLabel{};
    std::array<FieldBox *, FieldCount> boxes{};
    std::array<ShapeOutline *, 9> fieldShapes{};
    ShapeOutline *Shape10 = nullptr;
    ShapeOutline *Shape11 = nullptr;
    IndexList *lstContents = nullptr;
    QPushButton *imgOK = nullptr;
    EventLabel *imgStatus = nullptr;
    EventLabel *lblRecord = nullptr;
    EventLabel *lblStatus = nullptr;
    EventLabel *lblStatus2 = nullptr;
    ClockLabel *lblStatus3 = nullptr;
    QTimer *Timer1 = nullptr;

    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuRecord = nullptr;
    QMenu *mnuOption = nullptr;
    QMenu *mnuAbout = nullptr;
    QList<QAction *> actions;

private:
    void buildMenus(QMainWindow *window);
    void buildToolbar();
    void buildFields();
    void buildStatusLine();
};

} // namespace shelfmark
