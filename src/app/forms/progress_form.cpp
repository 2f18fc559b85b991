#include "app/forms/progress_form.h"

#include <QLabel>
#include <QProgressBar>

#include "app/base/app_text.h"
#include "app/base/paint_shown_window.h"
#include "app/forms/modal_form.h"

namespace {

constexpr char kPsdFormKey[] = "psd_form";

// The window of one live progress form. Each change repaints at once: the load that changes it
// holds the GUI thread, so no later paint would come in time.
class psd_form_window : public paint::PsdFormWindow {
public:
    void show_text(const std::string& text) override
    {
        form_.label->setText(paint::from_program(text));
        form_.label->repaint();
    }
    void show_range(int minimum, int maximum) override
    {
        form_.bar->setRange(minimum, maximum);
        form_.bar->repaint();
    }
    void show_value(int value) override
    {
        form_.bar->setValue(value);
        form_.bar->repaint();
    }

private:
    CPsdForm form_;
};

}  // namespace

CPsdForm::CPsdForm() : label(new QLabel(this)), bar(new QProgressBar(this))
{
    label->setGeometry(10, 10, 200, 20);
    bar->setGeometry(10, 34, 200, 20);
    setGeometry(100, 100, 230, 60);
    restore_window_geometry(kPsdFormKey, this);
    show();
    paint_shown_window(this);
}

CPsdForm::~CPsdForm()
{
    save_window_geometry(kPsdFormKey, this);
}

void install_psd_form_window()
{
    paint::set_psd_form_window_maker([] { return std::make_unique<psd_form_window>(); });
}

void uninstall_psd_form_window()
{
    paint::set_psd_form_window_maker(nullptr);
}
