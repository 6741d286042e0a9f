// The name field: focus by click, typing, Backspace, the ways an edit ends, the character limit,
// the placeholder and the blinking caret — all through the scripted input and the frame hooks.

#include "UiTestSupport.h"

#include "platform/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tov::test {

/// Records the texts that field actions hand over.
class NameSink : public Component {
public:
    // Kept in order of arrival, so the tests can check how often and in what order the field
    // reported, not just the last text.
    std::vector<std::string> changed, ended;
    void onChanged(std::string s) { changed.push_back(std::move(s)); }
    void onEnded(std::string s) { ended.push_back(std::move(s)); }

    static void describe(ComponentDescription<NameSink>& d);
};
// Registers the type under its name, which lets the field's actions in Form refer to it by the
// string "NameSink".
TOV_COMPONENT(NameSink, "collects input field texts (tests)");
void NameSink::describe(ComponentDescription<NameSink>& d) {
    // These strings must match the method names used in Form's action entries.
    d.method("onChanged", &NameSink::onChanged)
        .method("onEnded", &NameSink::onEnded);
}

namespace {

// Screen points for the layout built in Form. At 1920x1080 the canvas has its reference size, so a
// unit is a pixel: the field covers 660 to 1260 across and 500 to 580 up, the button 860 to 1060
// and 260 to 340. The point (100, 100) lies outside both.
const Vec2 kOnField{960, 540};
const Vec2 kOnNothing{100, 100};
const Vec2 kOnOkButton{960, 300};

struct Form {
    // Must stay the first member: canvas is initialised through it, and it is destroyed last. The
    // pointers below refer to objects living in this world and are not freed here.
    UiWorld world{1920, 1080};
    Canvas* canvas = world.canvas();
    InputField* field;
    Text* label;
    GameObject* placeholder;
    NameSink* sink;
    Button* ok;

    Form() {
        GameObject* go = &rect(canvas->transform(), "Name", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 80})->gameObject();
        // The picture is a raycast target by default, which gives the field an area that clicks
        // can hit.
        paint(*go, {1, 1, 1, 1});
        field = go->addComponent<InputField>();
        GameObject* labelGo = GameObject::create("Text", &go->transform());
        label = labelGo->addComponent<Text>();
        label->alignment = TextAnchor::MiddleLeft;
        placeholder = GameObject::create("Placeholder", &go->transform());
        placeholder->addComponent<Text>()->text = "Enter your name";
        field->textComponent = label;
        field->placeholder = placeholder;

        GameObject* okGo = &rect(canvas->transform(), "Ok", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -240}, {200, 80})->gameObject();
        paint(*okGo, {0.3f, 0.8f, 0.3f, 1});
        ok = okGo->addComponent<Button>();

        sink = GameObject::create("Sink")->addComponent<NameSink>();
        // The action names its object, component and method, and the sink receives the field's
        // current text as the argument.
        field->onValueChanged.calls.push_back({&sink->gameObject(), "NameSink", "onChanged", Value{}, true});
        field->onEndEdit.calls.push_back({&sink->gameObject(), "NameSink", "onEnded", Value{}, true});
        // One frame lays the rectangles out, so the first click finds them in place.
        world.step();
    }
    void click(Vec2 at) { mouseClick(world, at, at); }
};

TEST(UiInputField, TypingBackspaceAndReturnEndWithTheText) {
    Form f;
    EXPECT_FALSE(f.field->isFocused());
    f.click(kOnField);
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &f.field->gameObject());

    // queued all at once, as a fast typist's events arrive in one pump
    Input::simulateText("Ana");
    Input::simulateKey(Key::Backspace, true);
    Input::simulateKey(Key::Backspace, false);
    Input::simulateText("n");
    Input::simulateKey(Key::Return, true);
    Input::simulateKey(Key::Return, false);
    // Queued events may be spread over several frames, so a few are run before anything is
    // checked.
    f.world.step(6);

    EXPECT_EQ(f.sink->ended, (std::vector<std::string>{"Ann"}));
    // One report for each piece of typed text or deletion, not for each letter: "Ana" arrives
    // whole, Backspace leaves "An", and the "n" makes "Ann".
    EXPECT_EQ(f.sink->changed, (std::vector<std::string>{"Ana", "An", "Ann"}));
    EXPECT_EQ(f.field->text, "Ann");
    EXPECT_EQ(f.label->text, "Ann");
    EXPECT_FALSE(f.field->isFocused());

    Input::simulateText("x");  // no longer editing: ignored
    f.world.step();
    EXPECT_EQ(f.field->text, "Ann");
}

TEST(UiInputField, EveryWayOfEndingAnEditRunsOnEndEditOnce) {
    struct Case {
        const char* how;
        std::function<void(Form&)> end;
        // True only where the ending click lands on the button: that click must end the edit and
        // still count as a click on the button.
        bool okClicked;
    };
    const Case cases[] = {
        {"Return", [](Form&) { Input::simulateKey(Key::Return, true); Input::simulateKey(Key::Return, false); }, false},
        {"keypad Enter", [](Form&) { Input::simulateKey(Key::KeypadEnter, true); }, false},
        {"Escape", [](Form&) { Input::simulateKey(Key::Escape, true); }, false},
        {"a click on nothing", [](Form& f) { f.click(kOnNothing); }, false},
        {"a click on a button", [](Form& f) { f.click(kOnOkButton); }, true},
        {"selecting something else", [](Form& f) { EventSystem::setSelectedGameObject(&f.ok->gameObject()); }, false},
        {"deactivate() from code", [](Form& f) { f.field->deactivate(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new form for each case, so focus and recorded texts do not carry over.
        Form f;
        int okClicks = 0;
        f.ok->onClick.addListener([&] { ++okClicks; });
        f.click(kOnField);
        Input::simulateText("Bo");
        f.world.step();
        c.end(f);
        // The extra frames give a second report time to appear, for instance if both the key and
        // the loss of focus announced the end; the list must still hold a single "Bo".
        f.world.step(3);
        EXPECT_EQ(f.sink->ended, (std::vector<std::string>{"Bo"}));
        EXPECT_FALSE(f.field->isFocused());
        EXPECT_EQ(okClicks, c.okClicked ? 1 : 0);
    }
}

TEST(UiInputField, CharacterLimitCountsLettersNotBytes) {
    Form f;
    f.field->characterLimit = 4;
    f.click(kOnField);
    // The "ã" takes two bytes, so four letters are the five bytes of "João"; a limit counted in
    // bytes would stop at "Joã". The letter after the escape is no hex digit, so it does not
    // become part of it.
    Input::simulateText("Jo\xC3\xA3ozinho");  // "Joãozinho"
    f.world.step();
    EXPECT_EQ(f.field->text, "Jo\xC3\xA3o");
    EXPECT_EQ(utf8Length(f.field->text), 4);
    Input::simulateText("!");
    f.world.step();
    EXPECT_EQ(f.field->text, "Jo\xC3\xA3o");
    EXPECT_EQ(f.sink->changed, (std::vector<std::string>{"Jo\xC3\xA3o"}));  // the full field changed nothing
    // Backspace takes whole letters off, two bytes for the "ã"
    for (const char* left : {"Jo\xC3\xA3", "Jo"}) {
        Input::simulateKey(Key::Backspace, true);
        Input::simulateKey(Key::Backspace, false);
        f.world.step(2);
        EXPECT_EQ(f.field->text, left);
    }

    f.field->setText("Alexander");  // from code: cut too, reported as a change, not as an end
    EXPECT_EQ(f.field->text, "Alex");
    EXPECT_EQ(f.sink->changed.back(), "Alex");
    EXPECT_TRUE(f.sink->ended.empty());
    f.field->setTextWithoutNotify("Eva");
    // The four reports are "João", "Joã", "Jo" and "Alex"; the silent setter adds none but still
    // updates the label.
    EXPECT_EQ(f.sink->changed.size(), 4u);
    EXPECT_EQ(f.label->text, "Eva");
}

TEST(UiInputField, PlaceholderShowsOnlyWhenEmptyAndNotEditing) {
    Form f;
    struct Step {
        const char* what;
        std::function<void(Form&)> act;
        bool placeholderShown;
    };
    // The steps share one form and run in order, each starting from what the last one left:
    // Return, for example, can end an edit only because the click before it began one.
    const Step steps[] = {
        {"empty at the start", [](Form&) {}, true},
        {"editing an empty field", [](Form& ff) { ff.click(kOnField); }, false},
        {"ended while empty", [](Form&) { Input::simulateKey(Key::Return, true); }, true},
        {"text set from code", [](Form& ff) { ff.field->setText("Ida"); }, false},
        {"cleared from code", [](Form& ff) { ff.field->setText(""); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(f);
        f.world.step(2);
        EXPECT_EQ(f.placeholder->activeSelf(), s.placeholderShown);
    }
}

TEST(UiInputField, NonInteractableFieldIgnoresClicksAndTyping) {
    Form f;
    f.field->interactable = false;
    f.click(kOnField);
    Input::simulateText("Zed");
    f.world.step();
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.field->text, "");
    // The click must not even select the field, which is a separate matter from editing it.
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

TEST(UiInputField, CaretBlinksAtTheEndOfTheText) {
    Form f;
    f.field->caretBlinkRate = 1.f;  // on for half a second, off for half a second
    f.click(kOnField);
    Input::simulateText("Ann");
    f.world.step();
    // Recognises the caret among everything drawn as the quad without a texture that has exactly
    // the caret's colour and width. The pointer leads into the current draw list, so it must be
    // used before the next frame.
    auto caret = [&]() -> const UiQuad* {
        for (const UiQuad& q : uiDrawList().quads)
            if (!q.texture && q.color == f.field->caretColor && q.max.x - q.min.x == f.field->caretWidth) return &q;
        return nullptr;
    };
    float textRight = 0.f;
    // Only letters are textured in this form, so the largest right edge is the end of the text;
    // the placeholder is hidden during editing.
    for (const UiQuad& q : uiDrawList().quads)
        if (q.texture) textRight = std::max(textRight, q.max.x);
    const UiQuad* c = caret();
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->min.x, textRight - 1.f);  // after the last letter
    EXPECT_LE(c->min.x, textRight + 4.f);

    int on = 0, off = 0;
    // Sixty frames cover exactly one blink, so the counts come out near 30 each wherever in the
    // blink the loop starts. The tolerance of 2 allows for frames at the switch.
    for (int frame = 0; frame < 60; ++frame) {  // one second of game time
        f.world.step();
        (caret() ? on : off) += 1;
    }
    EXPECT_NEAR(on, 30, 2);
    EXPECT_NEAR(off, 30, 2);

    Input::simulateKey(Key::Return, true);
    f.world.step();
    // A whole blink has passed since the caret was seen, so it would be due to show again; it is
    // missing because the edit has ended.
    EXPECT_EQ(caret(), nullptr);
}

// Sends one whole key stroke and lets it be handled, so the caller can check the result straight
// away.
void press(UiWorld& world, Key key) {
    Input::simulateKey(key, true);
    Input::simulateKey(key, false);
    world.step(2);
}

TEST(UiInputField, CaretKeysMoveWhereTypingAndDeletingHappen) {
    Form f;
    f.click(kOnField);
    // all queued at once, as a fast typist's events arrive: the keys keep their places in between
    Input::simulateText("Tovlinn");
    for (int i = 0; i < 4; ++i) {
        Input::simulateKey(Key::LeftArrow, true);
        Input::simulateKey(Key::LeftArrow, false);
    }
    Input::simulateText("a");
    f.world.step(20);
    // Seven letters put the caret at 7, four steps left bring it to 3, and the "a" goes in after
    // "Tov", which leaves the caret at 4.
    EXPECT_EQ(f.field->text, "Tovalinn");
    EXPECT_EQ(f.field->caretPosition(), 4);

    press(f.world, Key::Home);
    EXPECT_EQ(f.field->caretPosition(), 0);
    press(f.world, Key::Delete);
    // Delete takes the letter after the caret, which itself stays at 0, so the "T" typed next
    // restores the word to eight letters.
    EXPECT_EQ(f.field->text, "ovalinn");
    Input::simulateText("T");
    f.world.step();
    press(f.world, Key::End);
    EXPECT_EQ(f.field->caretPosition(), 8);
    press(f.world, Key::LeftArrow);
    press(f.world, Key::Backspace);
    // From 8 the caret steps to 7, and Backspace takes the letter before it, the first of the two
    // n's, so the caret ends at 6 with one "n" still after it.
    EXPECT_EQ(f.field->text, "Tovalin");
    EXPECT_EQ(f.field->caretPosition(), 6);
    // the caret stops at both ends
    press(f.world, Key::End);
    press(f.world, Key::RightArrow);
    EXPECT_EQ(f.field->caretPosition(), 7);
    press(f.world, Key::Delete);  // nothing after the caret
    EXPECT_EQ(f.field->text, "Tovalin");
    press(f.world, Key::Home);
    press(f.world, Key::LeftArrow);
    press(f.world, Key::Backspace);  // nothing before it
    EXPECT_EQ(f.field->text, "Tovalin");
    EXPECT_EQ(f.field->caretPosition(), 0);
}

TEST(UiInputField, TheCaretIsDrawnWhereItIsInsideTheText) {
    Form f;
    // A rate of 0 keeps the caret from blinking, so it can be found in whichever frame is looked
    // at.
    f.field->caretBlinkRate = 0.f;
    f.click(kOnField);
    Input::simulateText("WWWW");
    f.world.step();
    auto caretX = [&]() {
        for (const UiQuad& q : uiDrawList().quads)
            if (!q.texture && q.color == f.field->caretColor && q.max.x - q.min.x == f.field->caretWidth) return q.min.x;
        // Stands for no caret found. Checking only atStart against it is enough, since a -1 in
        // either of the others would break the order checked after it.
        return -1.f;
    };
    const float atEnd = caretX();
    press(f.world, Key::LeftArrow);
    press(f.world, Key::LeftArrow);
    const float inside = caretX();
    press(f.world, Key::Home);
    const float atStart = caretX();
    ASSERT_GT(atStart, 0.f);
    EXPECT_LT(atStart, inside);
    EXPECT_LT(inside, atEnd);
    // Four equal letters are equally wide, so the middle position must halve the distance between
    // the ends, give or take 2 pixels.
    EXPECT_NEAR(inside - atStart, atEnd - inside, 2.f) << "two W before it, two after";
}

TEST(UiInputField, TheLimitNoteShowsWhileTheTextIsAsLongAsAllowed) {
    Form f;
    GameObject* note = GameObject::create("Limit Note", &f.field->gameObject().transform());
    note->addComponent<Text>()->text = "At most 5 characters";
    f.field->limitNote = note;
    f.field->characterLimit = 5;
    f.world.step();
    EXPECT_FALSE(note->activeSelf());
    f.click(kOnField);
    Input::simulateText("Anna");
    f.world.step();
    EXPECT_FALSE(note->activeSelf());
    Input::simulateText("belle");
    f.world.step();
    // Four letters are in already, so only the "b" of "belle" fits and the rest is dropped.
    EXPECT_EQ(f.field->text, "Annab");
    EXPECT_TRUE(f.field->atLimit());
    EXPECT_TRUE(note->activeSelf()) << "the field says why the rest was not taken";
    press(f.world, Key::Backspace);
    // Back to four letters, one below the limit, so the note goes at once while the edit
    // continues.
    EXPECT_FALSE(note->activeSelf());
    Input::simulateText("e");
    f.world.step();
    EXPECT_TRUE(note->activeSelf());
    press(f.world, Key::Return);
    // The text still has its five letters here, so being at the limit is not enough by itself to
    // show the note.
    EXPECT_FALSE(note->activeSelf()) << "only while editing";
}

} // namespace
} // namespace tov::test
