// A hosted control as Qt's accessibility layer shows it (and through it AT-SPI, the bus the
// Linux screen readers use): the control's AccessibleControl side adapted to a
// QAccessibleInterface for its QtControlHost. A control that does not implement
// AccessibleControl keeps the plain widget's interface.
//
// - role: push button, scroll bar or progress bar; name: the control's, else the host
//   widget's accessibleName; states: the widget's (enabled, focused, focusable, visible).
// - value controls offer QAccessibleValueInterface; setting the value acts as a key does.
// - a push button offers the press action, which raises Click from the event queue, so that
//   the screen reader is answered first (as Qt's own buttons answer it).
#pragma once

#include "AccessibleControl.h"

#include <QAccessibleWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

class QtControlHost;

// Registers the factory that gives QtControlHost widgets their interface; once per process.
void InstallAccessibleControlFactory();

// What was last announced of a control, so that only changes are announced.
struct AccessibleAnnouncement {
    std::optional<std::int32_t> Value;
    std::optional<std::string> Name;
};

// Announces (QAccessibleValueChangeEvent, QAccessible::NameChanged) what changed in the
// host's control since last time.
void AnnounceAccessibleChanges(QtControlHost& host, AccessibleAnnouncement& last);

// Where announcements go: by default QAccessible::updateAccessibility, which passes them on
// only while an assistive technology listens. Tests put a recorder here; empty: the default.
using AccessibleAnnouncer = std::function<void(QAccessibleEvent& event)>;
void SetAccessibleAnnouncer(AccessibleAnnouncer announcer);

class QtAccessibleControl : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit QtAccessibleControl(QtControlHost* host);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleActionInterface, beside the widget's own focus action.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    AccessibleControl* Control() const;
    QtControlHost* Host() const;
};

} // namespace platform
