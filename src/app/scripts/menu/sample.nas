// A red frame 10 pixels inside the edges of the current picture, drawn with the current brush.
void red_frame()
{
    kv_image image = get_active_image();
    kv_canvas canvas = get_active_canvas();
    set_select_color(255, 0, 0);
    draw_rect(canvas, 10, 10, get_width(image) - 10, get_height(image) - 10);
}
