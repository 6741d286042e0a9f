/*
 * Works out where interface objects lie and lists the drawn components in paint order. A frame
 * holds a rectangle in the object's own units plus the mapping to root-canvas units, and
 * childFrame() derives it from the parent's frame. Collection goes depth first from each root
 * canvas and hands a frame and a clip down to the children; frameOf() repeats the same steps along
 * one chain of ancestors. Element rectangles count from the bottom left but clips from the top
 * left, so code that combines them must flip y.
 */
#include "platform/ui/UiTree.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace tov::uitree {

// A negative scale swaps the corners, so they are sorted again. With scale -1 and offset 100, x
// from 10 to 30 maps to 90 and 70 and comes back as 70 to 90.
Rect Frame::toCanvas(const Rect& r) const {
    Vec2 a = offset + scale * r.min();
    Vec2 b = offset + scale * r.max();
    return Rect::fromMinMax(glm::min(a, b), glm::max(a, b));
}

// Stays in canvas units; the Collector applies the pixel scale later.
Frame rootFrame(const Canvas& canvas) {
    Frame f;
    Vec2 size = canvas.size();
    f.rect = {0.f, 0.f, size.x, size.y};
    return f;
}

Frame childFrame(const GameObject& child, const Frame& parent) {
    Frame f;
    Vec2 pivot{0.5f, 0.5f};
    if (auto* rt = child.getComponent<RectTransform>()) {
        f.rect = rt->layoutIn(parent.rect);
        pivot = rt->pivot;
    } else {
        // An object without a RectTransform fills its parent and scales about the centre.
        f.rect = parent.rect;
    }
    const Transform& t = child.transform();
    Vec3 shift = t.localPosition();
    // The shift is in the parent's units and comes before the pivot point is taken, so the pivot
    // moves with the rectangle.
    f.rect.x += shift.x;
    f.rect.y += shift.y;
    // Scaling about the pivot P: local q maps to P + s (q - P) in the parent's units.
    Vec2 s{t.localScale().x, t.localScale().y};
    Vec2 p = f.rect.min() + f.rect.size() * pivot;
    f.scale = parent.scale * s;
    // Keeps the pivot point in place while scaling. Under an identity parent, P = 50 and s = 2
    // give offset -50, so local 50 stays at 50 and local 60 lands on 70.
    f.offset = parent.offset + parent.scale * (p - s * p);
    return f;
}

Frame frameOf(const GameObject& object, const Canvas** root) {
    // The chain from the object up to (not including) the topmost canvas above it.
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    size_t canvasIndex = 0;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        chain.push_back(&t->gameObject());
        if (auto* c = t->gameObject().getComponent<Canvas>()) {
            // Overwritten at each canvas on the way up, so the topmost one wins and nested
            // canvases are laid out like ordinary objects.
            canvas = c;
            canvasIndex = chain.size() - 1;
        }
    }
    if (root) *root = canvas;
    Frame f;
    size_t start;
    if (canvas) {
        f = rootFrame(*canvas);
        start = canvasIndex;  // the canvas object itself takes the root frame
    } else {
        // With no canvas the screen acts as the parent, so the topmost object in the chain goes
        // through childFrame() as well.
        f.rect = {0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        start = chain.size();
    }
    // Runs from the object just below the root down to the requested one. For object, panel,
    // canvas the start is 2 and the loop handles 1, then 0; a start of 0 returns the root frame
    // unchanged.
    for (size_t i = start; i-- > 0;) f = childFrame(*chain[i], f);
    return f;
}

std::vector<Canvas*> rootCanvases() {
    Engine* engine = Engine::current();
    std::vector<Canvas*> out;
    if (!engine) return out;
    for (Canvas* c : Canvas::enabledCanvases()) {
        GameObject& go = c->gameObject();
        if (&go.engine() != engine || go.destroyRequested() || !c->isActiveAndEnabled()) continue;
        if (c->isRootCanvas()) out.push_back(c);
    }
    // The sort must be stable: canvases of equal sortOrder keep their enable order, and so their
    // stacking.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

bool hits(const Element& e, Vec2 p) {
    if (!e.screen.contains(p)) return false;
    float y = static_cast<float>(Screen::height()) - p.y;  // to the clip's top-left origin
    // The y bounds are mirrored because y was flipped: the lower edge on screen counts as inside,
    // the upper one does not. At height 100, a clip from 20 to 60 accepts p.y 40 but not 80.
    return p.x >= e.clip.x && p.x < e.clip.z && y > e.clip.y && y <= e.clip.w;
}

namespace {

Vec4 clipOf(const PixelRect& r) {
    float h = static_cast<float>(Screen::height());
    return {r.x, h - (r.y + r.height), r.x + r.width, h - r.y};
}

Vec4 intersect(const Vec4& a, const Vec4& b) {
    Vec4 r{std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
    // Areas that do not overlap collapse to an empty clip instead of an inverted one: 0 to 10 with
    // 20 to 30 gives 20 to 20, which hits() never matches.
    if (r.z < r.x) r.z = r.x;
    if (r.w < r.y) r.w = r.y;
    return r;
}

struct Collector {
    std::vector<Element>& out;
    float canvasScale;

    void visit(GameObject& go, const Frame& frame, Vec4 clip) {
        Rect r = frame.toCanvas(frame.rect);
        PixelRect px{r.x * canvasScale, r.y * canvasScale, r.width * canvasScale, r.height * canvasScale};
        // The absolute value keeps text and border sizes positive on a mirrored object.
        float ppu = canvasScale * std::abs(frame.scale.y);
        // One object can add several elements, such as an image and a label. They share its
        // rectangle and are drawn in component order.
        for (Component* c : go.getComponents<Component>()) {
            if (!c->enabled()) continue;
            Element e;
            e.object = &go;
            e.graphic = c;
            e.screen = px;
            e.pixelsPerUnit = ppu;
            e.canvasScale = canvasScale;
            e.clip = clip;
            if (auto* img = dynamic_cast<UiImage*>(c)) {
                e.kind = ElementKind::Image;
                e.raycastTarget = img->raycastTarget;
            } else if (auto* raw = dynamic_cast<RawImage*>(c)) {
                e.kind = ElementKind::RawImage;
                e.raycastTarget = raw->raycastTarget;
            } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
                e.kind = ElementKind::Text;
                e.raycastTarget = label->raycastTarget;
            } else {
                continue;
            }
            out.push_back(e);
        }
        // Narrowed only after the object's own graphics were added, so a mask clips its
        // descendants but not itself.
        if (auto* mask = go.getComponent<RectMask>(); mask && mask->enabled()) clip = intersect(clip, clipOf(px));
        for (Transform* child : go.transform().children()) {
            GameObject& cg = child->gameObject();
            // Skipping a child drops its whole subtree.
            if (!cg.activeSelf() || cg.destroyRequested()) continue;
            visit(cg, childFrame(cg, frame), clip);
        }
    }
};

void walk(GameObject& go, void (*fn)(GameObject&, void*), void* ctx) {
    fn(go, ctx);
    // Copy: a visitor may change the children (a placeholder's activation does not, but be safe).
    std::vector<Transform*> children = go.transform().children();
    for (Transform* child : children) {
        GameObject& cg = child->gameObject();
        // Tested just before each visit, so a sibling that an earlier visit switched off is left
        // out.
        if (cg.activeSelf() && !cg.destroyRequested()) walk(cg, fn, ctx);
    }
}

} // namespace

std::vector<Element> collectElements() {
    std::vector<Element> out;
    for (Canvas* canvas : rootCanvases()) {
        Collector c{out, canvas->scaleFactor()};
        // The starting clip is large enough to cut nothing; masks on the way down narrow it.
        c.visit(canvas->gameObject(), rootFrame(*canvas), Vec4(-1e9f, -1e9f, 1e9f, 1e9f));
    }
    return out;
}

void walkObjects(void (*visit)(GameObject&, void*), void* context) {
    for (Canvas* canvas : rootCanvases()) walk(canvas->gameObject(), visit, context);
}

} // namespace tov::uitree
