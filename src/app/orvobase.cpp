/*
 * Ties each dock panel to the window that owns it. A dock asks for its content when its visibility
 * changes, toggles itself from its own action and passes its keys to the owner's hooks, which do
 * nothing at this level. Fold values travel between the dock's fields and the settings under keys
 * that carry the window index.
 */
#include "app/orvobase.h"

#include <QAction>
#include <QKeyEvent>
#include <QSettings>

#include "app/c_app0.h"

NDockWidget::NDockWidget(OrvoBase* owner, const QString& name, const QString& title)
    : QDockWidget(title), title(title), name(name), owner(owner)
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(name);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) { visibility_changed(visible); });
    show_action = new QAction(title, this);
    show_action->setCheckable(true);
    connect(show_action, &QAction::triggered, this, [this] { show_hide(); });
}

void NDockWidget::make_content() {}

void NDockWidget::visibility_changed(bool)
{
    // make_content leaves content null here, so it is called again at each visibility change until
    // an override sets it.
    if (!content)
        make_content();
}

void NDockWidget::show_hide()
{
    setVisible(!isVisible());
}

namespace {

QString fold_key(const QString& name, int window_index, const char* suffix)
{
    return name + "[" + QString::number(window_index) + "]" + suffix;
}

}  // namespace

void NDockWidget::load_fold_state(QSettings& settings, int n)
{
    // A missing key gives the same value as the field's initializer: unfolded, sizes 0, auto_fold
    // on.
    fold_width = settings.value(fold_key(name, n, ".fold_width"), 0).toInt();
    fold_height = settings.value(fold_key(name, n, ".fold_height"), 0).toInt();
    folded = settings.value(fold_key(name, n, ".fold"), false).toBool();
    auto_fold = settings.value(fold_key(name, n, ".auto_fold"), true).toBool();
}

void NDockWidget::save_fold_state(QSettings& settings, int n) const
{
    settings.setValue(fold_key(name, n, ".fold_width"), fold_width);
    settings.setValue(fold_key(name, n, ".fold_height"), fold_height);
    settings.setValue(fold_key(name, n, ".fold"), folded);
    settings.setValue(fold_key(name, n, ".auto_fold"), auto_fold);
}

void NDockWidget::keyPressEvent(QKeyEvent* event)
{
    // The base handler is not called, so the event stays accepted, and does not climb to the
    // parent widget, unless the hook ignores it.
    if (focus_mode == 0 && owner)
        owner->on_key_down(event);
}

void NDockWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (focus_mode == 0 && owner)
        owner->on_key_up(event);
}

OrvoBase::OrvoBase(QWidget* parent, Qt::WindowFlags flags) : CLayoutWindow(parent, flags)
{
    // This replaces the whole option set, so Qt's default AnimatedDocks is off.
    setDockOptions(AllowNestedDocks | AllowTabbedDocks | VerticalTabs);
}

paint::CPicture* OrvoBase::current_picture()
{
    return paint::get_current_cpicture();
}

void OrvoBase::on_key_down(QKeyEvent*) {}
void OrvoBase::on_key_up(QKeyEvent*) {}
