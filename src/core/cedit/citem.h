#pragma once
// The items a document of the program's text editor is made of: runs of text, line breaks, tabs,
// embedded widgets and the end marker. Positions count item units: one per QChar of a text, one
// for a line break, a tab or a widget, none for the end marker.
#include <QPointF>
#include <QPointer>
#include <QString>

class QPainter;
class QWidget;

namespace kvedit {

class CEdit;

// Where the next item goes while the document is laid out; rows advance by line_height.
struct LayoutCursor {
    int y = 0;
    int x = 0;
    int line_height = 16;
    int default_line_height = 16;
    // Rows from measure_top to measure_bottom measure their text exactly; text on rows beyond
    // them may be sized from the font's average character width until it comes near the view.
    int measure_top = 0;
    int measure_bottom = 0;
};

// What paint and draw_caret draw with: document pixels minus the scroll offset are the editor's.
struct PaintContext {
    QPainter& painter;
    int scroll_x;
    int scroll_y;
};

class CItem {
public:
    explicit CItem(CEdit* owner) : owner(owner) {}
    virtual ~CItem() = default;
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    virtual int length() const { return 0; }
    virtual void layout(LayoutCursor&) {}
    virtual void paint(PaintContext&) {}
    // A black bar one pixel wide and as high as the item at the offset's x, when visible.
    virtual void draw_caret(PaintContext& ctx, int offset, bool visible);
    virtual void on_scrolled() {}
    virtual void on_inserted(int) {}
    virtual void on_removed(int) {}
    virtual QPointF point_of(int offset) const;
    // The position under the point, always within the item: from start to start + length.
    virtual int offset_at(QPointF point) const;
    virtual bool is_line_end() const { return false; }
    virtual bool is_end_marker() const { return false; }
    // The part from the offset on as a new item (the item keeps the rest), or null.
    virtual CItem* split(int) { return nullptr; }
    virtual QString type_name() const { return QStringLiteral("item"); }
    virtual QString text() const { return QString(length(), QLatin1Char('?')); }

    CEdit* owner;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 16;
    int start = 0;
};

class CTextItem : public CItem {
public:
    CTextItem(CEdit* owner, const QString& text) : CItem(owner), content(text) {}

    int length() const override { return content.size(); }
    void layout(LayoutCursor& cursor) override;
    void paint(PaintContext& ctx) override;
    void draw_caret(PaintContext& ctx, int offset, bool visible) override;
    QPointF point_of(int offset) const override;
    // The caret before the last character that still starts at or left of the editor's
    // preferred x.
    int offset_at(QPointF point) const override;
    CItem* split(int offset) override;
    QString type_name() const override { return QStringLiteral("text_item ") + content; }
    QString text() const override { return content; }

    // A new text, measured again at the next layout.
    void set_text(const QString& text);
    // The width of the first n characters in the editor's font.
    int prefix_width(int n) const;

    QString content;
    // The width is the estimate of a row far from the view, not yet measured.
    bool estimated = false;
};

class CLineItem : public CItem {
public:
    using CItem::CItem;
    int length() const override { return 1; }
    void layout(LayoutCursor& cursor) override;
    bool is_line_end() const override { return true; }
    QString type_name() const override { return QStringLiteral("line_item"); }
    QString text() const override { return QStringLiteral("\n"); }
};

class CTabItem : public CItem {
public:
    using CItem::CItem;
    int length() const override { return 1; }
    // Tab stops every 32 pixels.
    void layout(LayoutCursor& cursor) override;
    void paint(PaintContext& ctx) override;
    QString type_name() const override { return QStringLiteral("tab"); }
    QString text() const override { return QStringLiteral("\t"); }
};

// The one item every document ends with; editing never removes it.
class CEofItem : public CLineItem {
public:
    using CLineItem::CLineItem;
    int length() const override { return 0; }
    void layout(LayoutCursor& cursor) override;
    void paint(PaintContext& ctx) override;
    bool is_end_marker() const override { return true; }
    QString text() const override { return QString(); }
};

// A widget in the text, a child of the editor: shown while in the document, hidden while an undo
// record holds it, deleted with the item only when nothing else parents it.
class CWidgetItem : public CItem {
public:
    CWidgetItem(CEdit* owner, QWidget* widget);
    ~CWidgetItem() override;

    int length() const override { return 1; }
    void layout(LayoutCursor& cursor) override;
    void on_scrolled() override;
    void on_inserted(int index) override;
    void on_removed(int index) override;
    QString text() const override { return QStringLiteral("?"); }

    QPointer<QWidget> widget;
};

}  // namespace kvedit
