#pragma once
// Hidden eggs, collected across every level and run. The found set lives in the stored settings
// under "foundEggsDict" as the found identifiers, each followed by a comma.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/render/Camera.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

class EasterEgg : public Component {
public:
    std::string eggId;
    void start() override;

    static void describe(ComponentDescription<EasterEgg>& d);
};

class EasterEggController : public Component {
public:
    static inline Ref<EasterEggController> instance;
    /// Keys in the order they were first entered (all values are true).
    static inline std::optional<std::vector<std::string>> foundEasterEggs;
    Ref<Camera> RabbitCam;
    Ref<GameObject> rabbit;
    static inline const std::string prefsKeyFound = "foundEggsDict";

    static bool getEggIsFound(const std::string& eggId);
    void HasBeenFound(GameObject& eggObject);
    static void updateUI();
    static void loadFoundEggs();
    static void storeFoundEggs();
    static void reset();
    static int countActiveEggs();
    void hideAllEggsFoundPanel();
    void removePanel();

    void start() override;

    static void describe(ComponentDescription<EasterEggController>& d);

private:
    void setRabbitLayer(int layer);
    static void enter(const std::string& key);
};

} // namespace tov
