// Pointer handling through the real input path: what the pointer is over, selection, clicks
// (mouse and finger), hover and press tints, and buttons wired up in a scene file.

#include "UiTestSupport.h"

#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <vector>

namespace tov::test {

/// Counts the calls of its operation "hit" (reached from button actions in scene files).
class ClickCounter : public Component {
public:
    int hits = 0;
    void hit() { ++hits; }

    static void describe(ComponentDescription<ClickCounter>& d);
};
// Makes the component available under the type name that the scene text in the last test uses.
TOV_COMPONENT(ClickCounter, "counts clicks (tests)");
void ClickCounter::describe(ComponentDescription<ClickCounter>& d) {
    // Scene files and callMethod() find operations by such strings. Renaming this one would break
    // the onClick entry in the scene below, which asks for "hit".
    d.method("hit", &ClickCounter::hit);
}

namespace {

// Screen 1920 x 1080 with the 1920 x 1080 reference: canvas units are pixels (y up).
struct Board {
    // Must stay the first member: canvas is initialised from it, and members are built in the
    // order of their declaration.
    UiWorld world{1920, 1080};
    Canvas* canvas = world.canvas();
    GameObject* panel;      // big backdrop picture at the top, not clickable
    GameObject* button;     // (810, 490)-(1110, 590)
    GameObject* label;      // the button's caption, a child filling it
    GameObject* decor;      // picture that lets the pointer through
    GameObject* through;    // an element tagged ClickThrough
    GameObject* rawImage;   // a RawImage
    Button* btn;
    int clicks = 0;

    // Places the elements so that only the button and its caption overlap, which leaves each test
    // point with one clear answer. The closing step lays everything out before a test sends its
    // first pointer event.
    Board() {
        // Stretched between the left and right anchors with no extra width, and hung from the top
        // edge, so it covers the full width from y = 880 to 1080.
        panel = &rect(canvas->transform(), "Panel", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200})->gameObject();
        paint(*panel, {0.2f, 0.3f, 0.4f, 1});
        button = &rect(canvas->transform(), "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100})->gameObject();
        paint(*button, {1, 1, 1, 1});
        btn = button->addComponent<Button>();
        // The listener keeps the address of this Board, so a Board must stay where it was built
        // and must not be copied or moved.
        btn->onClick.addListener([this] { ++clicks; });
        label = GameObject::create("Label", &button->transform());
        label->addComponent<Text>()->text = "Play";
        decor = &rect(canvas->transform(), "Decor", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200})->gameObject();
        paint(*decor, {1, 0, 0, 1}, /*raycastTarget*/ false);
        // Anchor and pivot are both the bottom-right corner, so the offset of -100 puts the right
        // edge at 1820 and the left edge at 1620.
        through = &rect(canvas->transform(), "Through", {1, 0}, {1, 0}, {1, 0}, {-100, 100}, {200, 200})->gameObject();
        through->tag = "ClickThrough";
        paint(*through, {0, 1, 0, 0.5f});
        rawImage = &rect(canvas->transform(), "Preview", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {100, 100})->gameObject();
        rawImage->addComponent<RawImage>();
        world.step();
    }
};

// Pointer positions in y-up pixels, tied to the rectangles set up in Board. (815, 495), for
// example, is five pixels inside the button's corner at (810, 490). Moving an element means
// checking these points again.
const Vec2 kOnButton{960, 540};
const Vec2 kOnLabelEdge{815, 495};
const Vec2 kOnPanel{100, 1000};
const Vec2 kOnDecor{150, 150};
const Vec2 kOnThrough{1720, 150};
const Vec2 kOnNothing{600, 300};

TEST(UiEvents, PointerOverInterfaceAndTopmostElement) {
    Board b;
    struct Case {
        const char* what;
        Vec2 at;
        bool over;
        GameObject* top;
    };
    // The ClickThrough tag does not hide an element from the event system: it is still reported as
    // hit. Only raycastTarget = false lets the pointer through.
    const Case cases[] = {
        {"a button", kOnButton, true, b.label},          // its caption lies on top of it
        {"a backdrop picture", kOnPanel, true, b.panel},
        {"a picture with raycastTarget off", kOnDecor, false, nullptr},
        {"an element tagged ClickThrough", kOnThrough, true, b.through},
        {"nothing", kOnNothing, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whether the pointer is over something is asked for the current pointer, so the scripted
        // move needs a frame to take effect. raycastAll() is given its position directly.
        Input::simulateMouseMove(c.at);
        b.world.step();
        EXPECT_EQ(EventSystem::isPointerOverGameObject(), c.over);
        std::vector<GameObject*> hits = EventSystem::raycastAll(c.at);
        EXPECT_EQ(hits.empty() ? nullptr : hits.front(), c.top);
    }
    // the caption first, then the button below it
    EXPECT_EQ(EventSystem::raycastAll(kOnButton), (std::vector<GameObject*>{b.label, b.button}));

    // hiding the button by deactivating it takes it (and its caption) out
    b.button->setActive(false);
    // There is no step in between, so an inactive object must drop out of hit tests at once and
    // not only from the next frame on.
    EXPECT_TRUE(EventSystem::raycastAll(kOnButton).empty());
}

// Both touches begin in the same frame, which is possible because the limit of one change per
// frame counts for each finger separately. The answer for one finger must not leak into the
// other's.
TEST(UiEvents, FingersAskForTheirOwnTouch) {
    Board b;
    Input::simulateTouch(3, TouchPhase::Began, kOnButton);
    Input::simulateTouch(5, TouchPhase::Began, kOnNothing);
    b.world.step();
    EXPECT_TRUE(EventSystem::isPointerOverGameObject(3));
    EXPECT_FALSE(EventSystem::isPointerOverGameObject(5));
    EXPECT_FALSE(EventSystem::isPointerOverGameObject(7));  // no such finger
}

TEST(UiEvents, CanvasRendererMeansADrawnComponent) {
    Board b;
    GameObject* bare = GameObject::create("Bare", &b.canvas->transform());
    GameObject* onlyButton = GameObject::create("OnlyButton", &b.canvas->transform());
    onlyButton->addComponent<Button>();
    GameObject* rich = GameObject::create("Rich", &b.canvas->transform());
    rich->addComponent<RichText>();
    struct Case {
        GameObject* object;
        bool expected;
    };
    // An image, a text, a raw image or a rich text counts as drawn. A Button alone does not, as it
    // only handles input, and neither does the canvas object itself.
    const Case cases[] = {{b.button, true}, {b.label, true}, {b.rawImage, true}, {rich, true},
                          {bare, false},    {onlyButton, false}, {&b.canvas->gameObject(), false}};
    for (const Case& c : cases) EXPECT_EQ(EventSystem::hasCanvasRenderer(*c.object), c.expected) << c.object->name;
}

TEST(UiEvents, PressSelectsAButtonAndPressOnNothingSelectableClears) {
    Board b;
    struct Step {
        Vec2 at;
        GameObject* selected;
    };
    // Rows alternate between selecting and clearing, so each one has to change the state left by
    // the row before. At kOnLabelEdge the caption is on top, and the selection still goes to the
    // button that holds it.
    const Step steps[] = {{kOnButton, b.button}, {kOnNothing, nullptr}, {kOnLabelEdge, b.button},
                          {kOnPanel, nullptr},   {kOnButton, b.button},  {kOnThrough, nullptr}};
    for (const Step& s : steps) {
        mouseClick(b.world, s.at, s.at);
        EXPECT_EQ(EventSystem::currentSelectedGameObject(), s.selected) << s.at.x << "," << s.at.y;
    }
    // Code may select an object that a press would not: pressing the panel cleared the selection
    // in the steps above.
    EventSystem::setSelectedGameObject(b.panel);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), b.panel);
    EventSystem::setSelectedGameObject(nullptr);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

TEST(UiEvents, ClickIsPressAndReleaseOverTheSameButton) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable;
        int clicks;
    };
    // Press and release are compared by the button they belong to, not by the object hit. Pressing
    // the caption and releasing at the button's centre therefore counts as one click.
    const Case cases[] = {
        {"press and release on it", kOnButton, kOnButton, true, 1},
        {"press on its caption", kOnLabelEdge, kOnButton, true, 1},
        {"released elsewhere", kOnButton, kOnNothing, true, 0},
        {"released over a picture above nothing", kOnButton, kOnPanel, true, 0},
        {"pressed elsewhere, released on it", kOnNothing, kOnButton, true, 0},
        {"not interactable", kOnButton, kOnButton, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Board for each case starts the click count at zero and leaves no pressed or
        // selected state behind.
        Board b;
        b.btn->interactable = c.interactable;
        mouseClick(b.world, c.down, c.up);
        EXPECT_EQ(b.clicks, c.clicks);
        // The pressed state has to end with the release even when that happens elsewhere and gives
        // no click.
        EXPECT_FALSE(b.btn->isPressed());
        b.btn->click();  // from code: the same rule as the pointer
        // The call from code adds one click if the button is interactable. The first case ends at
        // 2, "released elsewhere" at 1 and "not interactable" at 0.
        EXPECT_EQ(b.clicks, c.clicks + (c.interactable ? 1 : 0));
    }
}

TEST(UiEvents, ClickActionsRunBeforeTheFramesUpdate) {
    // The press and release reach onClick inside the frame that applies the release: a component's
    // update() of that same frame sees the result.
    struct Watcher : Component {
        int* clicks = nullptr;
        // Starts at -1 so that the 0 expected after the first step also proves that update() ran.
        int seenInUpdate = -1;
        void update() override { seenInUpdate = *clicks; }
    };
    Board b;
    auto* w = b.button->addComponent<Watcher>();
    w->clicks = &b.clicks;
    Input::simulateMouseMove(kOnButton);
    Input::simulateMouseButton(0, true);
    // Both changes are queued before the first step, but a button changes only once per frame. The
    // first step therefore shows the press and the second the release.
    Input::simulateMouseButton(0, false);
    b.world.step();  // down
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(w->seenInUpdate, 0);
    b.world.step();  // up: the click
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_EQ(w->seenInUpdate, 1);
}

TEST(UiEvents, FingerTapClicksAndCanceledTouchDoesNot) {
    struct Case {
        TouchPhase end;
        Vec2 liftAt;
        int clicks;
    };
    // Only a normal lift over the button clicks. A canceled touch gives no click although it ends
    // on the button, and neither does a lift away from it.
    const Case cases[] = {{TouchPhase::Ended, kOnButton, 1},
                          {TouchPhase::Canceled, kOnButton, 0},
                          {TouchPhase::Ended, kOnNothing, 0}};
    for (const Case& c : cases) {
        Board b;
        Input::simulateTouch(0, TouchPhase::Began, kOnButton);
        Input::simulateTouch(0, TouchPhase::Moved, c.liftAt);
        Input::simulateTouch(0, c.end, c.liftAt);
        // The finger needs at least two frames, because the move waits for the one after the touch
        // began. Four steps leave the queue time to drain.
        b.world.step(4);
        EXPECT_EQ(b.clicks, c.clicks) << static_cast<int>(c.end);
        // Selection happens on the press, so a canceled touch or a lift over nothing does not undo
        // it.
        EXPECT_EQ(EventSystem::currentSelectedGameObject(), b.button);  // the press selected it
    }
}

TEST(UiEvents, HoverAndPressTintTheButtonsImage) {
    Board b;
    b.btn->highlightedColor = {0.5f, 0.5f, 0.5f, 1};
    b.btn->pressedColor = {0.25f, 0.25f, 0.25f, 1};
    b.btn->disabledColor = {0.1f, 0.1f, 0.1f, 0.5f};
    // Finds the button's quad by its rectangle. The button is centred on the screen, so flipping y
    // maps 490..590 onto itself and the canvas numbers also hold in window pixels.
    auto buttonQuadColor = [&] {
        // the button's quad is the only one with its rectangle
        for (const UiQuad& q : uiDrawList().quads)
            if (q.min == Vec2(810, 490) && q.max == Vec2(1110, 590) && !q.texture) return q.color;
        // ADD_FAILURE records the failure and carries on. A fatal assertion would not compile
        // here, because it returns without a value and this lambda returns a colour.
        ADD_FAILURE() << "no quad for the button";
        return Color{};
    };
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything and get the Board
        // as an argument.
        void (*act)(Board&);
        float expected;  // grey level of the tint
        float alpha;
    };
    // Each step continues from the one before. The pointer stays on the button from the second row
    // on, so releasing gives the hover grey 0.5 and not 1, and the disabled tint has to win over
    // hovering. The picture is white, so its quad shows the tint unchanged.
    const Step steps[] = {
        {"at rest", [](Board&) { Input::simulateMouseMove(kOnNothing); }, 1.f, 1.f},
        {"hovered", [](Board&) { Input::simulateMouseMove(kOnButton); }, 0.5f, 1.f},
        {"held down", [](Board&) { Input::simulateMouseButton(0, true); }, 0.25f, 1.f},
        {"released", [](Board&) { Input::simulateMouseButton(0, false); }, 0.5f, 1.f},
        {"disabled", [](Board& bb) { bb.btn->interactable = false; }, 0.1f, 0.5f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(b);
        b.world.step();
        Color c = buttonQuadColor();
        EXPECT_FLOAT_EQ(c.r, s.expected);
        EXPECT_FLOAT_EQ(c.a, s.alpha);
    }
}

TEST(UiEvents, ButtonFromASceneFileRunsItsActions) {
    // The screen has the same size as the scene's reference resolution, so canvas units are pixels
    // and the button covers (100,100)-(300,180).
    UiWorld world(1280, 720);
    const char* scene = R"({ "objects": [
      { "name": "Counter", "components": [ { "type": "ClickCounter" } ] },
      { "name": "Menu", "layer": "UI", "components": [ { "type": "Canvas", "referenceResolution": [1280, 720] } ],
        "children": [
          { "name": "Start", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "anchoredPosition": [100, 100], "sizeDelta": [200, 80] },
              { "type": "Image", "color": "#ffcc00", "imageType": "Sliced", "border": [8, 8, 8, 8] },
              { "type": "Button", "onClick": [ { "target": "Counter", "component": "ClickCounter", "method": "hit" } ] } ],
            "children": [ { "name": "Caption", "components": [
              { "type": "Text", "text": "Start", "fontSize": 32, "fontStyle": "Bold", "alignment": "MiddleCenter" } ] } ] } ] } ] })";
    SceneDescription desc;
    std::string error;
    // Parsing and loading are fatal checks, since the lookups below use the objects they find
    // without testing for null.
    ASSERT_TRUE(parseSceneText(scene, "menu.json", desc, error)) << error;
    ASSERT_TRUE(world.engine().loadSceneFromDescription(desc));
    auto* counter = GameObject::find("Counter")->getComponent<ClickCounter>();
    // Press and release are at different points inside the button, so a small movement between
    // them must still count as a click.
    mouseClick(world, {150, 130}, {160, 140});
    EXPECT_EQ(counter->hits, 1);
    mouseClick(world, {350, 130}, {350, 130});  // beside the button
    EXPECT_EQ(counter->hits, 1);
    // Reaches the button by its path and calls the operation by name. It must run the same scene
    // actions as the pointer does, which takes the count from 1 to 2.
    callMethod(*GameObject::find("Menu/Start")->getComponent<Button>(), "click");
    EXPECT_EQ(counter->hits, 2);
}

} // namespace
} // namespace tov::test
