#pragma once
// Checks of the interface layout as it stands in the current frame, computed from the rect
// transforms the way the interface system draws them (ui/UiTree.h): nothing drawn later covers a
// button the player can press, a button's caption fits on it, a label's text fits its box, and no
// two texts are written over each other.
// Each check answers a list of readable problems; empty means the screen is fine.

#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tov::test {

/// "Canvas/Panel/Button" for messages.
inline std::string uiPath(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

inline bool isUnder(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

inline PixelRect intersectRects(const PixelRect& a, const PixelRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

/// The part of the screen an element really paints: its rectangle inside its clip, and for a
/// label only the box its laid-out glyphs take. Zero-sized when it paints nothing.
inline PixelRect paintedRect(const uitree::Element& e) {
    float screenH = static_cast<float>(Screen::height());
    PixelRect clip{e.clip.x, screenH - e.clip.w, e.clip.z - e.clip.x, e.clip.w - e.clip.y};
    PixelRect r = e.screen;
    switch (e.kind) {
    case uitree::ElementKind::Image:
        if (static_cast<const UiImage*>(e.graphic)->color.a <= 0.01f) return {};
        break;
    case uitree::ElementKind::RawImage:
        if (static_cast<const RawImage*>(e.graphic)->color.a <= 0.01f) return {};
        break;
    case uitree::ElementKind::Text: {
        const auto& label = *static_cast<const TextLabel*>(e.graphic);
        if (label.text.empty() || label.color.a <= 0.01f) return {};
        TextLayoutOptions o;
        o.fontSize = label.shownFontSize({e.screen.width / e.pixelsPerUnit, e.screen.height / e.pixelsPerUnit}) *
                     e.pixelsPerUnit;
        o.style = label.fontStyle;
        o.rich = label.isRich();
        o.wrapWidth = label.wrap ? e.screen.width : 0.f;
        o.lineSpacing = label.lineSpacing;
        o.box = {e.screen.width, e.screen.height};
        o.alignment = label.alignment;
        TextLayoutResult layout = layoutText(label.text, o);
        if (layout.lines.empty()) return {};
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const TextLine& line : layout.lines) {
            if (line.width <= 0.f) continue;
            left = std::min(left, line.left);
            right = std::max(right, line.left + line.width);
            top = std::min(top, line.top);
            bottom = std::max(bottom, line.top + line.height);
        }
        if (right <= left) return {};
        // layout y runs down from the box's top; PixelRect y runs up from the screen's bottom
        r = {e.screen.x + left, e.screen.y + e.screen.height - bottom, right - left, bottom - top};
        break;
    }
    }
    return intersectRects(r, clip);
}

/// True for an element that spans the whole screen and catches the pointer: a question's or a
/// card's dimmed backdrop, which puts everything drawn before it out of reach.
inline bool isModalLayer(const uitree::Element& e, const PixelRect& painted) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return e.raycastTarget && painted.x <= 0.5f && painted.y <= 0.5f && painted.x + painted.width >= w - 0.5f &&
           painted.y + painted.height >= h - 0.5f;
}

/// A button or input field the player can press right now.
inline bool isPressable(const GameObject& go) {
    if (auto* b = go.getComponent<Button>()) return b->isInteractable();
    if (auto* f = go.getComponent<InputField>()) return f->isActiveAndEnabled();
    return false;
}

/// Every pressable button whose rectangle a later-drawn visible element overlaps (its own
/// children and label excepted). A button behind a full-screen layer that catches the pointer
/// (a question's dimmed backdrop) cannot be pressed and is left out.
inline std::vector<std::string> coveredButtons() {
    std::vector<std::string> problems;
    const std::vector<uitree::Element> elements = uitree::collectElements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const uitree::Element& b = elements[i];
        if (b.kind == uitree::ElementKind::Text || !isPressable(*b.object)) continue;
        PixelRect button = paintedRect(b);
        if (button.width <= 0.f || button.height <= 0.f) continue;
        std::vector<std::string> found;
        bool behindModal = false;
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const uitree::Element& e = elements[j];
            if (e.object == b.object || isUnder(*e.object, *b.object)) continue;
            PixelRect p = paintedRect(e);
            if (isModalLayer(e, p)) {
                behindModal = true;
                break;
            }
            PixelRect overlap = intersectRects(button, p);
            if (overlap.width > 1.f && overlap.height > 1.f) {
                char size[64];
                std::snprintf(size, sizeof size, " (%.0fx%.0f px)", overlap.width, overlap.height);
                found.push_back(uiPath(*b.object) + " is covered by " + uiPath(*e.object) + size);
            }
        }
        if (!behindModal) problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

/// Every visible caption of a button (greyed-out ones too) that does not fit on it: measured on one line
/// (per "\n") it must leave a margin of half its size (at least 16 units) at each side,
/// and its lines must fit the button's height. Captions smaller than `smallestCaption` canvas
/// units count as squeezed too.
inline std::vector<std::string> captionsThatDoNotFit(float smallestCaption = 28.f) {
    std::vector<std::string> problems;
    uitree::forEachObject([&](GameObject& go) {
        auto* b = go.getComponent<Button>();
        if (!b || !b->enabled()) return;
        Rect button = uiRectInCanvas(go);
        for (Transform* child : go.transform().children()) {
            GameObject& c = child->gameObject();
            auto* label = c.getComponent<TextLabel>();
            if (!c.activeInHierarchy() || !label || !label->enabled() || label->text.empty()) continue;
            const float size = label->shownFontSize();
            TextSize one = measureText(label->text, size, label->fontStyle, 0.f, label->isRich());
            float margin = std::max(16.f, 0.5f * size);
            char line[256];
            if (one.width > button.width - 2.f * margin || one.height > button.height) {
                std::snprintf(line, sizeof line, "\"%s\" (%.0fx%.0f at size %.0f) does not fit on %s (%.0fx%.0f)",
                              label->text.c_str(), one.width, one.height, size, uiPath(go).c_str(),
                              button.width, button.height);
                problems.push_back(line);
            } else if (label->fontSize < smallestCaption) {
                std::snprintf(line, sizeof line, "\"%s\" on %s is squeezed to size %.0f", label->text.c_str(),
                              uiPath(go).c_str(), label->fontSize);
                problems.push_back(line);
            }
        }
    });
    return problems;
}

/// Every visible label whose text, wrapped at its width, is taller than its box (or has a word
/// wider than it).
inline std::vector<std::string> labelsThatOverflow() {
    std::vector<std::string> problems;
    uitree::forEachObject([&](GameObject& go) {
        auto* label = go.getComponent<TextLabel>();
        if (!label || !label->enabled() || label->text.empty()) return;
        Rect box = uiRectInCanvas(go);
        Vec3 scale = go.transform().localScale();
        if (scale.x != 1.f || scale.y != 1.f) return;  // an animated label (the countdown's numbers)
        for (const Transform* t = go.transform().parent(); t; t = t->parent())
            if (t->gameObject().getComponent<RectMask>()) return;  // clipped: it cannot spill out
        TextSize wrapped = measureText(label->text, label->shownFontSize(box.size()), label->fontStyle,
                                       label->wrap ? box.width : 0.f, label->isRich());
        if (wrapped.height > box.height + 0.5f || wrapped.width > box.width + 0.5f) {
            char line[320];
            std::snprintf(line, sizeof line, "%s: text %.0fx%.0f (%d lines) in a box of %.0fx%.0f: \"%.60s\"",
                          uiPath(go).c_str(), wrapped.width, wrapped.height, wrapped.lines, box.width, box.height,
                          label->text.c_str());
            problems.push_back(line);
        }
    });
    return problems;
}

/// Every pair of visible labels whose laid-out glyphs overlap (two texts written over each other)
/// on the same layer (a text under a dimmed backdrop does not count against one above it).
inline std::vector<std::string> overlappingTexts() {
    std::vector<std::string> problems;
    const std::vector<uitree::Element> elements = uitree::collectElements();
    struct Placed {
        const uitree::Element* e;
        PixelRect r;
        int layer;
    };
    std::vector<Placed> texts;
    int layer = 0;
    for (const uitree::Element& e : elements) {
        PixelRect r = paintedRect(e);
        if (isModalLayer(e, r)) ++layer;
        if (e.kind == uitree::ElementKind::Text && r.width > 0.f && r.height > 0.f) texts.push_back({&e, r, layer});
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i].layer != texts[j].layer) continue;
            PixelRect o = intersectRects(texts[i].r, texts[j].r);
            // a few pixels of line height over each other are normal for neighbouring rows
            if (o.width > 2.f && o.height > 4.f)
                problems.push_back(uiPath(*texts[i].e->object) + " and " + uiPath(*texts[j].e->object) +
                                   " are written over each other");
        }
    return problems;
}

/// Every problem of the four checks above, in their order.
inline std::vector<std::string> layoutProblems() {
    std::vector<std::string> all;
    for (auto check : {coveredButtons(), captionsThatDoNotFit(), labelsThatOverflow(), overlappingTexts()})
        all.insert(all.end(), check.begin(), check.end());
    return all;
}

} // namespace tov::test
