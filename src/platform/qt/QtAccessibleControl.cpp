/*
 * Connects a hosted control with Qt's accessibility layer in both directions. Qt asks the
 * registered factory for an interface to a host widget, and that object looks the control up again
 * on each query, so it follows a control that is swapped or detached later. Changes travel the
 * other way: AnnounceAccessibleChanges compares the control with the caller's record of the last
 * look and sends events through one process-wide announcer. With no control to ask, queries give
 * the plain widget's answer or an invalid value.
 */
#include "QtAccessibleControl.h"

#include "Numbers.h"
#include "QtControlHost.h"

#include <QPointer>

#include <algorithm>

#include <mutex>

namespace platform {

namespace {

// Null both for a host with no control attached and for a control without the accessible side, so
// callers need one test.
AccessibleControl* AccessibleOf(QtControlHost& host) {
    return dynamic_cast<AccessibleControl*>(host.Control());
}

// Returning null lets Qt go on to its own widget factory; a returned interface belongs to Qt's
// accessibility cache, which deletes it.
QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    auto* host = qobject_cast<QtControlHost*>(object);
    if (!host || !AccessibleOf(*host))
        return nullptr;
    return new QtAccessibleControl(host);
}

QAccessible::Role QtRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::PushButton:
        return QAccessible::Button;
    case AccessibleRole::ScrollBar:
        return QAccessible::ScrollBar;
    case AccessibleRole::ProgressBar:
        return QAccessible::ProgressBar;
    }
    return QAccessible::Client;
}

AccessibleAnnouncer& Announcer() {
    static AccessibleAnnouncer announcer;
    return announcer;
}

// The event lives on the caller's stack and is gone soon after this returns, so an announcer must
// not keep the reference.
void Announce(QAccessibleEvent& event) {
    if (const AccessibleAnnouncer& announcer = Announcer())
        announcer(event);
    else
        QAccessible::updateAccessibility(&event);
}

} // namespace

void SetAccessibleAnnouncer(AccessibleAnnouncer announcer) {
    Announcer() = std::move(announcer);
}

void InstallAccessibleControlFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(MakeInterface); });
}

void AnnounceAccessibleChanges(QtControlHost& host, AccessibleAnnouncement& last) {
    const AccessibleControl* control = AccessibleOf(host);
    if (!control)
        return;
    // The first look only records: the control's start is no change.
    const bool recorded = last.Name.has_value();
    // recorded is read before last.Name is filled below, which would make the first look seem a
    // later one. Changes are stored even while nobody listens, so a listener that starts later is
    // not sent old ones.
    const bool listening = recorded && (Announcer() || QAccessible::isActive());
    std::string name = control->AccessibleName();
    // An empty optional differs from every string, even an empty one, so the first look always
    // stores a name.
    if (last.Name != name) {
        last.Name = std::move(name);
        if (listening) {
            QAccessibleEvent event(&host, QAccessible::NameChanged);
            Announce(event);
        }
    }
    if (!control->HasAccessibleValue())
        return;
    const std::int32_t value = control->AccessibleValue();
    if (recorded && last.Value == value)
        return;
    last.Value = value;
    if (listening) {
        QAccessibleValueChangeEvent event(&host, value);
        Announce(event);
    }
}

QtAccessibleControl::QtAccessibleControl(QtControlHost* host)
    : QAccessibleWidget(host) { }

QtControlHost* QtAccessibleControl::Host() const {
    return static_cast<QtControlHost*>(widget());
}

AccessibleControl* QtAccessibleControl::Control() const {
    return widget() ? AccessibleOf(*Host()) : nullptr;
}

void* QtAccessibleControl::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        const AccessibleControl* control = Control();
        // The cast matters because the result is a void*: the value interface is the second base,
        // at another address than this.
        return control && control->HasAccessibleValue() ? static_cast<QAccessibleValueInterface*>(this)
                                                        : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role QtAccessibleControl::role() const {
    const AccessibleControl* control = Control();
    return control ? QtRole(control->AccessibleRoleOf()) : QAccessibleWidget::role();
}

QString QtAccessibleControl::text(QAccessible::Text t) const {
    const AccessibleControl* control = Control();
    if (!control)
        return QAccessibleWidget::text(t);
    if (t == QAccessible::Name) {
        const std::string name = control->AccessibleName();
        if (!name.empty())
            return QString::fromStdString(name);
    }
    if (t == QAccessible::Value && control->HasAccessibleValue())
        return QString::number(control->AccessibleValue());
    return QAccessibleWidget::text(t);
}

QVariant QtAccessibleControl::currentValue() const {
    const AccessibleControl* control = Control();
    return control ? QVariant(control->AccessibleValue()) : QVariant();
}

void QtAccessibleControl::setCurrentValue(const QVariant& value) {
    AccessibleControl* control = Control();
    bool ok = false;
    const double wanted = value.toDouble(&ok);
    if (!control || !ok)
        return;
    // A value beyond 32 bits is taken at the end it lies beyond; the control limits the rest.
    const double limited = std::clamp(RoundHalfEven(wanted), -2147483648.0, 2147483647.0);
    // Casting a double outside the 32-bit range is undefined, so the clamp comes first: 3e9
    // arrives as 2147483647.
    control->SetAccessibleValue(static_cast<std::int32_t>(limited));
}

QVariant QtAccessibleControl::maximumValue() const {
    const AccessibleControl* control = Control();
    return control ? QVariant(control->AccessibleMaximum()) : QVariant();
}

QVariant QtAccessibleControl::minimumValue() const {
    const AccessibleControl* control = Control();
    return control ? QVariant(control->AccessibleMinimum()) : QVariant();
}

QVariant QtAccessibleControl::minimumStepSize() const {
    const AccessibleControl* control = Control();
    return control ? QVariant(control->AccessibleStep()) : QVariant();
}

QStringList QtAccessibleControl::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    const AccessibleControl* control = Control();
    // Press goes first, ahead of the widget's own actions, and is left out while the widget is
    // disabled.
    if (control && control->HasAccessiblePress() && widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

// Only the press is queued; other actions go straight to the base class. A Click handler that
// opened a modal dialog would otherwise hold up the caller's reply until it closed.
void QtAccessibleControl::doAction(const QString& actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // The host may be gone, or hold another control, by the time the queue gets here.
    QPointer<QtControlHost> host = Host();
    QMetaObject::invokeMethod(
        host,
        [host] {
            if (!host)
                return;
            if (AccessibleControl* control = AccessibleOf(*host); control && control->HasAccessiblePress())
                control->AccessiblePress();
        },
        Qt::QueuedConnection);
}

} // namespace platform
