/*
 * Runs the free transform of one layer as a modal dialog. run_free_transform_form drives the
 * sequence: construct, begin(), register, run(), then apply() or cancel(). Between begin() and the
 * end of the transform, `source` holds the lifted content and the control borrows it through a raw
 * pointer, so a non-null `source` means a transform is open. run() only reports the choice and
 * stores the resampling setting; it does not touch the layer.
 */
#include "app/forms/transform/transform_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <utility>

#include "core/vcvcl/twinhost.h"
#include "paint/filter/transform_apply.h"
#include "paint/modal_canvas/modal_ctrl.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_services.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"

namespace {

constexpr int kPanelWidth = 100;
const char* const kQualityKey = "transform_quality";

transform_form_runner& form_runner()
{
    static transform_form_runner runner;
    return runner;
}

}  // namespace

transform_form_runner set_transform_form_runner(transform_form_runner runner)
{
    // The previous runner goes back to the caller, who can pass it in again later to restore it.
    return std::exchange(form_runner(), std::move(runner));
}

TModalForm::TModalForm(paint::Pic* picture, QWidget* parent)
    : QDialog(parent), pic(picture), control(std::make_unique<TModalCtrl>(picture))
{
    control->form = this;
    host = new TWinHost(control.get(), this);
    panel = new QWidget(this);
    ok = new QPushButton("&Ok", panel);
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setDefault(true);
    ok->setGeometry(5, 5, 90, 20);
    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    cancel_button = new QPushButton("&Cancel", panel);
    cancel_button->setFocusPolicy(Qt::NoFocus);
    cancel_button->setGeometry(5, 30, 90, 20);
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancel_clicked(); });
    quality = new QComboBox(panel);
    quality->setFocusPolicy(Qt::NoFocus);
    quality->setGeometry(5, 55, 90, 20);
    quality->addItem(english_ui ? QStringLiteral("aa off") : QString::fromUtf8("aaなし"), 0);
    quality->addItem(english_ui ? QStringLiteral("aa on") : QString::fromUtf8("aaあり"), 1);
    // Set before the signal is connected, so loading the stored choice does not run the handler.
    // The item index doubles as the anti_alias value: 0 is off, 1 is on.
    quality->setCurrentIndex(config_get_int(get_main_config(), kQualityKey, 1));
    connect(quality, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { current_index_changed(index); });
}

TModalForm::~TModalForm()
{
    // A transform neither applied nor cancelled gives the layer back.
    if (source) {
        // An exception leaving a destructor would end the program, so a failing cancel is
        // swallowed here.
        try {
            cancel();
        } catch (...) {
        }
    }
    // The host goes before the control it hosts.
    delete host;
    host = nullptr;
}

void TModalForm::current_index_changed(int index)
{
    // Before begin() there is no source to change; begin() reads the combo box itself, so an
    // earlier choice is not lost.
    if (source)
        source->anti_alias = index;
}

void TModalForm::on_resize(int w, int h)
{
    // A width of 800 gives the host 0 to 700 and puts the panel at x = 700.
    host->setGeometry(0, 0, w - kPanelWidth, h);
    panel->setGeometry(w - kPanelWidth, 0, kPanelWidth, h);
}

void TModalForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    on_resize(e->size().width(), e->size().height());
}

void TModalForm::keyPressEvent(QKeyEvent* e)
{
    // The buttons take no focus, so Enter and Escape are handled here. Other keys stop here and do
    // not reach QDialog's handler.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        accept();
    else if (e->key() == Qt::Key_Escape)
        reject();
}

int TModalForm::run()
{
    const transform_form_runner& runner = form_runner();
    const int result = runner ? runner(*this) : exec();
    // Every result other than Accepted becomes 2, and the stored resampling choice then stays as
    // it was.
    if (result != QDialog::Accepted)
        return 2;
    config_set_int(get_main_config(), kQualityKey, quality->currentIndex());
    return 1;
}

void TModalForm::begin()
{
    // Remembered so that apply() writes to the layer the content was lifted from, even if another
    // layer becomes current meanwhile.
    begun_layer = pic->current_layer();
    source = std::make_unique<paint::c_transform_src>(begun_layer, control->view.get());
    source->anti_alias = quality->currentIndex();
    control->source = source.get();
}

void TModalForm::apply()
{
    if (!source)
        return;
    // The control's borrowed pointer is cleared first, because the source is destroyed below on
    // both the normal and the failing path.
    control->source = nullptr;
    try {
        paint::apply_transform(*source, begun_layer, control->params());
    } catch (...) {
        // Whatever the source still holds goes back into the layer.
        paint::cancel_transform(*source);
        // With the source gone, the destructor finds nothing open and does not cancel a second
        // time.
        source.reset();
        throw;
    }
    source.reset();
}

void TModalForm::cancel()
{
    if (!source)
        return;
    control->source = nullptr;
    paint::cancel_transform(*source);
    source.reset();
}

void TModalForm::idle_step(bool& idle) { control->idle_step(idle); }

int run_free_transform_form(paint::Pic* picture, paint::PicView* current_view, QWidget* main_window,
                            const std::function<void(TModalForm*)>& register_form)
{
    TModalForm form(picture);
    if (main_window)
        form.setGeometry(main_window->geometry());
    if (current_view) {
        paint::PicView& view = *form.control->view;
        view.set_view(current_view->centre_x, current_view->centre_y, current_view->zoom, current_view->angle, false);
        view.mirror_x = current_view->mirror_x;
        view.mirror_y = current_view->mirror_y;
    }
    // Begins before the form is registered, so the first idle step served through the registration
    // already finds a source.
    form.begin();
    form.setWindowTitle(english_ui ? QStringLiteral("ctrl+drag scale alt+drag rotate")
                                   : QString::fromUtf8("変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転"));
    // Declared after `form`, so it is destroyed first: the application is given null before the
    // dialog goes away, also when an exception passes through.
    struct registration {
        const std::function<void(TModalForm*)>& set;
        ~registration()
        {
            if (set)
                set(nullptr);
        }
    } registered{register_form};
    if (register_form)
        register_form(&form);
    int result = 2;
    try {
        result = form.run();
    } catch (...) {
        // Gives the layer back before the exception travels on; the destructor's own cancel then
        // has nothing to do.
        form.cancel();
        throw;
    }
    if (result == 1)
        form.apply();
    else
        form.cancel();
    return result;
}
