/*
 * Asks for the scene "MainMenu" as soon as its component starts, nothing else.
 */
#include "state/FirstSceneBehaviour.h"

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace tov {

void FirstSceneBehaviour::start() { SceneManager::loadScene("MainMenu"); }

TOV_COMPONENT(FirstSceneBehaviour, "boot scene: loads the main menu");

} // namespace tov
