/*
 * Draws one level panel and passes its tap on to the main menu. startPanel looks up the child
 * objects by path and has to run first; updateSingleLevelOptionState then repaints them for a
 * level and can be called again whenever the panel is to show another one. It picks between two
 * looks, playable with seven medals or locked with the number of medals needed, and sets
 * everything the other look may have changed. Children that were not found are skipped. A tap goes
 * through chooseLevel, which finds the menu by its canvas name.
 */
#include "menu/SingleLevelOption.h"

#include "menu/MainMenu.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/ApplicationState.h"

namespace tov {

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (go) go->setActive(on);
}
// Two overloads serve the two sources of pictures: sprites chosen by name, for the medals, and the
// ready-loaded preview image that a level carries.
void picture(const Ref<GameObject>& go, const std::string& sprite) {
    if (!go) return;
    if (auto* img = go->getComponent<UiImage>()) img->setSprite(sprite);
}
void picture(const Ref<GameObject>& go, const std::shared_ptr<Sprite>& sprite) {
    if (!go) return;
    if (auto* img = go->getComponent<UiImage>()) img->setSprite(sprite);
}
} // namespace

void SingleLevelOption::startPanel() {
    // The id selects the object tree: with idOfPanel 3, the first medal is looked up as "Single
    // level panel 3/medal 100". The id must therefore be set before this call and match the
    // object's name in the scene.
    const std::string base = "Single level panel " + std::to_string(idOfPanel);
    auto bind = [&](const char* suffix) { return Ref<GameObject>(GameObject::find(base + suffix)); };
    medal100 = bind("/medal 100");
    medal200 = bind("/medal 200");
    medal300 = bind("/medal 300");
    medal350 = bind("/medal 350");
    medal400 = bind("/medal 400");
    medal450 = bind("/medal 450");
    medal470 = bind("/medal 470");
    bigMedalRequired = bind("/big medal required");
    amountOfMedalsRequiredText = bind("/medals required for unlock");
    levelPreviewImage = bind("/Level preview image");
    auto label = [&](const char* suffix) {
        GameObject* go = GameObject::find(base + suffix);
        return Ref<TextLabel>(go ? go->getComponent<TextLabel>() : nullptr);
    };
    levelNameLabel = label("/Name Band/Level name");
    bestScoreLabel = label("/Best score");
    // Taken before any level name is fitted. Every later fit starts from this size, so a short
    // name after a long one returns to full size.
    if (levelNameLabel) nameFontSize_ = levelNameLabel->fontSize;
}

void SingleLevelOption::updateSingleLevelOptionState(const Level& level, int total) {
    auto* background = gameObject().getComponent<UiImage>();
    // Back to the neutral background first, since the panel may still carry the colour of the
    // level it showed before.
    if (background) background->setSprite("level_panel_white");
    picture(levelPreviewImage, level.previewImage);
    if (levelNameLabel) {
        // The band has room for one line: a name too long for it is drawn smaller, down to two
        // thirds of the designed size, rather than wrapped out of the band.
        levelNameLabel->text = level.levelName;
        fitOnOneLine(*levelNameLabel, nameFontSize_, nameFontSize_ * 2.f / 3.f);
    }
    if (bestScoreLabel)
        bestScoreLabel->text = replacePlaceholder(ApplicationState::getLocalizedString("level_best_score"),
                                                  std::to_string(level.highScore));

    // The order matters: slot i, threshold i and entry i of both sprite tables belong to the same
    // medal.
    Ref<GameObject>* slots[] = {&medal100, &medal200, &medal300, &medal350, &medal400, &medal450, &medal470};
    static const char* lockedRegular[] = {"medal_100_locked_tiny", "medal_200_locked_tiny", "medal_300_locked_tiny",
                                          "medal_350_locked_tiny", "medal_400_locked_tiny", "medal_450_locked_tiny",
                                          "medal_450_locked_tiny"};
    static const char* earnedRegular[] = {"medal_100_unlocked", "medal_200_unlocked", "medal_300_unlocked",
                                          "medal_350_unlocked", "medal_400_unlocked", "medal_450_unlocked",
                                          "medal_470_unlocked"};
    if (isPlayable(level, total)) {
        show(bigMedalRequired, false);
        show(amountOfMedalsRequiredText, false);
        // The medals are switched on again because a locked level shown earlier on this panel will
        // have hidden them.
        for (auto* s : slots) show(*s, true);
        if (level.specialLevelId) {
            if (background) background->setSprite("level_panel_yellow");
            // All slots are painted locked, then the reached ones are painted over. The loop stops
            // at the first threshold not reached, so it relies on kMedalThresholds being in
            // ascending order.
            for (auto* s : slots) picture(*s, "medal_any_locked_tiny_" + *level.specialLevelId);
            for (size_t i = 0; i < kMedalThresholds.size() && level.highScore >= kMedalThresholds[i]; ++i)
                picture(*slots[i], "medal_any_unlocked_tiny_" + *level.specialLevelId);
        } else {
            for (size_t i = 0; i < 7; ++i) picture(*slots[i], lockedRegular[i]);
            // Counts the medals while painting them: if the score reaches the first three
            // thresholds, slots 0 to 2 change and earned ends at 3.
            size_t earned = 0;
            for (; earned < kMedalThresholds.size() && level.highScore >= kMedalThresholds[earned]; ++earned)
                picture(*slots[earned], earnedRegular[earned]);
            // Green marks a regular level with all seven medals, on the page panels only; panel 0
            // stays white, and a special level keeps its yellow.
            if (earned == 7 && idOfPanel != 0 && background) background->setSprite("level_panel_green");
        }
        return;
    }
    show(bigMedalRequired, true);
    show(amountOfMedalsRequiredText, true);
    for (auto* s : slots) show(*s, false);
    // A page panel has the short form, such as "x12" for 12 medals; panel 0 shows a localized
    // sentence with the number filled in.
    if (amountOfMedalsRequiredText)
        if (auto* label = amountOfMedalsRequiredText->getComponent<TextLabel>())
            label->text = idOfPanel != 0 ? "x" + std::to_string(level.medalsRequiredForUnlock)
                                         : replacePlaceholder(ApplicationState::getLocalizedString("level_locked"),
                                                              std::to_string(level.medalsRequiredForUnlock));
    if (background) background->setSprite("level_panel_red");
}

void SingleLevelOption::makeOptionVisible() { gameObject().setActive(true); }
void SingleLevelOption::makeOptionInvisible() { gameObject().setActive(false); }

void SingleLevelOption::chooseLevel() {
    GameObject* canvas = GameObject::find("MainMenuCanvas");
    MainMenu* menu = canvas ? canvas->getComponent<MainMenu>() : nullptr;
    if (!menu) {
        Log::error("SingleLevelOption: there is no MainMenu on \"MainMenuCanvas\"");
        return;
    }
    // Page panels count from 1 and the menu receives a position from 0, so panel 1 passes 0 and
    // panel 6 passes 5. Panel 0 would pass -1, so this is meant for page panels.
    menu->showSelectedLevel(idOfPanel - 1);
}

TOV_COMPONENT(SingleLevelOption, "one level panel of the level selection");
void SingleLevelOption::describe(ComponentDescription<SingleLevelOption>& d) {
    // The strings are the registered names and are independent of the C++ identifiers: renaming a
    // member in code does not change them.
    d.field("idOfPanel", &SingleLevelOption::idOfPanel, "0 inside the selected-level panel, 1 to 6 on a page")
        .method("chooseLevel", &SingleLevelOption::chooseLevel)
        .method("makeOptionVisible", &SingleLevelOption::makeOptionVisible)
        .method("makeOptionInvisible", &SingleLevelOption::makeOptionInvisible);
}

} // namespace tov
