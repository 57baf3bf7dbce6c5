/*
 * Answers assistive technology with the label's current text, through an interface that a factory
 * builds on request; constructing the first label registers that factory for the whole process.
 */
#include "ClockLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace shelfmark {
namespace {

class ClockAccessible : public QAccessibleWidget
{
public:
    explicit ClockAccessible(ClockLabel *clock) : QAccessibleWidget(clock, QAccessible::Clock) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return static_cast<ClockLabel *>(widget())->text();
        // The name comes from here: the base class returns the accessible name set in the
        // constructor.
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(ClockLabel::staticMetaObject.className()))
        return new ClockAccessible(static_cast<ClockLabel *>(object));
    // Null declines the object, so Qt goes on to other factories and base class names.
    return nullptr;
}

} // namespace

ClockLabel::ClockLabel(QWidget *parent) : EventLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    // A label with a name of its own sends no name change when its text changes.
    setAccessibleName(QStringLiteral("Clock"));
}

} // namespace shelfmark
