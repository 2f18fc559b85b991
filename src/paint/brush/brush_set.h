#pragma once
// A list of storable brushes that the brush-set panels show; the manager owns the sets.
// Its slots and files are filled in by the brush-set reader.
namespace paint {

class c_brush_set {
public:
    virtual ~c_brush_set() = default;
};

}  // namespace paint
