#pragma once
// One level panel of the level selection (1 to 6 on a page), or the one inside the selected-level
// panel (0): the level's preview, its seven medals, or the medals it still needs.

#include "menu/LevelCatalogue.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/ui/Text.h"

namespace tov {

class SingleLevelOption : public Component {
public:
    int idOfPanel = 0;
    Ref<GameObject> medal100, medal200, medal300, medal350, medal400, medal450, medal470;
    Ref<GameObject> bigMedalRequired;
    Ref<GameObject> amountOfMedalsRequiredText;
    Ref<GameObject> levelPreviewImage;
    // Page options also show the level's name and best score (children "/Name Band/Level name" and
    // "/Best score"; absent on the selected-level panel, which has labels of its own).
    Ref<TextLabel> levelNameLabel;
    Ref<TextLabel> bestScoreLabel;

    /// Binds the child objects by their paths (the panel must be active).
    void startPanel();
    /// Shows `levelReference` on the panel, for a player with `playerTotalMedalScore` medals.
    void updateSingleLevelOptionState(const Level& levelReference, int playerTotalMedalScore);
    void makeOptionVisible();
    void makeOptionInvisible();
    /// The panel's button: opens the selected-level panel for this option.
    void chooseLevel();

    static void describe(ComponentDescription<SingleLevelOption>& d);

private:
    float nameFontSize_ = 0.f;  // the name label's designed size; a long name is drawn smaller
};

} // namespace tov
