#include "AccessibleTree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <mutex>

namespace app {

namespace {

// Dynamic properties: on a hidden widget, on a parent that has hidden children, on a picture.
constexpr char HiddenProperty[] = "quillmarrowHiddenFromScreenReaders";
constexpr char FiltersProperty[] = "quillmarrowFiltersAccessibleChildren";
constexpr char PictureProperty[] = "quillmarrowAccessiblePicture";

// A plain widget whose accessible children are its child widgets less those hidden from
// screen readers, in the same order as Qt's own interface gives them.
class ShownChildrenOnly : public QAccessibleWidget {
public:
    explicit ShownChildrenOnly(QWidget* widget)
        : QAccessibleWidget(widget) { }

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->property(HiddenProperty).toBool())
                shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(FiltersProperty).toBool())
        return new ShownChildrenOnly(widget);
    if (widget->property(PictureProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

void InstallFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(MakeInterface); });
}

// An interface made for widget before it was marked (an assistive technology may ask while
// the window is built) is not the one it should have now: it is dropped, to be made afresh.
void Renew(QWidget* widget, bool (*fits)(QAccessibleInterface&)) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && !fits(*made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void HideFromScreenReaders(QWidget* widget) {
    InstallFactory();
    widget->setProperty(HiddenProperty, true);
    if (QWidget* parent = widget->parentWidget(); parent && !parent->property(FiltersProperty).toBool()) {
        parent->setProperty(FiltersProperty, true);
        Renew(parent,
            [](QAccessibleInterface& made) { return dynamic_cast<ShownChildrenOnly*>(&made) != nullptr; });
    }
}

void ShowAsPicture(QWidget* widget) {
    InstallFactory();
    widget->setProperty(PictureProperty, true);
    Renew(widget, [](QAccessibleInterface& made) { return made.role() == QAccessible::Graphic; });
}

} // namespace app
