#pragma once
// The base of every custom-drawn widget: Qt's mouse events become per-button operations with
// plain integer coordinates (a subclass overrides the left press at (x, y) instead of decoding
// events), plus the layout mix-in and the container base with its command hook.
//
// The core library (kvcore) holds the program's Qt widgets: CWidget (Qt's mouse events as
// per-button operations with integer coordinates), the layout mix-in CLayout and the container
// CLayoutWidget with its command hook, the paint functions (fill_rect_rgb, draw_text_at...), the
// program-drawn check box NCheckBox, the value slider CSlider/KVSlider (linear or exponential,
// Shift at one eighth, typed values in the shown units), and the bases that follow the GUI scale
// (KVCheckBox, KVComboBox, KVLabel, the (text, id) menu list CMenuList/KVMenuList); they mix in
// QAppListener from the engine's application-listener seam. clayoutwidget/ holds the forms' base
// CLayoutDialog and their OK and Cancel buttons.
#include <QHash>
#include <QSize>
#include <QWidget>

class CWidget : public QWidget {
public:
    explicit CWidget(QWidget* parent = nullptr);

    // The height the widget wants at the width a container will give it.
    virtual int preferred_height(int width);
    virtual void on_resize(int w, int h);
    virtual void on_resize_ex(int w, int h);
    virtual void on_left_down(int x, int y);
    virtual void on_left_down_ex(int x, int y, int flags);
    virtual void on_left_drag(int x, int y);
    virtual void on_left_drag_ex(int x, int y, int flags);
    virtual void on_left_up(int x, int y);
    virtual void on_left_up_ex(int x, int y, int flags);
    virtual void on_double_click(int x, int y);
    virtual void on_double_click_ex(int x, int y, int flags);
    virtual void on_hover(int x, int y);
    virtual void on_hover_ex(int x, int y, int flags);
    virtual void on_right_down(int x, int y);
    virtual void on_right_drag(int x, int y);
    virtual void on_right_up(int x, int y);
    virtual void set_width(int w);

    bool left_pressed = false;   // between a left press and its release
    bool right_pressed = false;  // between a right press and its release
    bool shift_held = false;     // Shift in the last press, release or move

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The command part that the program's command buttons and actions carry beside their Qt base.
class CCommandPart {
public:
    virtual ~CCommandPart() = default;
    int command_id = 0;
};

// The layout mix-in: lookup tables that stay empty and the default button sizes.
class CLayout {
public:
    QHash<QString, QObject*> tables[4];
    QSize button_size{30, 20};
    QSize wide_button_size{40, 20};
};

// A container widget: the layout mix-in and a command hook that button clicks and action
// triggers connected to btn_clicked() or action_triggerd() reach.
class CLayoutWidget : public CWidget, public CLayout {
public:
    CLayoutWidget();

    // The sender's command part (null for a sender without one); nothing by default.
    virtual void on_layout_command(CCommandPart* command);
    // Connect a button's clicked() or an action's triggered() here.
    void btn_clicked();
    void action_triggerd();
};
