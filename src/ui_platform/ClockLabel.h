#pragma once

#include "EventLabel.h"

namespace shelfmark {

// The clock of the status line. To assistive technology it is "Clock", with the time as its
// value, read when asked: its text changes every second, and a name that changed with it would
// send an event a second for as long as the program runs.
class ClockLabel : public EventLabel
{
    Q_OBJECT

public:
    explicit ClockLabel(QWidget *parent = nullptr);
};

} // namespace shelfmark
