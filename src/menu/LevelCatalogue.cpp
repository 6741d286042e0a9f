#include "menu/LevelCatalogue.h"

namespace tov {

const std::vector<CatalogueEntry>& levelCatalogue() {
    static const std::vector<CatalogueEntry> c = {
        {"GARDENING", "level_easy", "House", "level_image_house", nullptr},
        {"EAT, PRAY, HUNT!", "level_easy", "Eat Pray Hunt", "level_image_eat_pray_hunt", nullptr},
        {"BUSY STREETS", "level_medium", "Plimsa_1", "level_image_walk_in_the_park", nullptr},
        {"METROPOLIS", "level_hard", "Big Map", "level_image_metropolis", nullptr},
        {"AT NORTH POLE", "level_hard", "North_Pole", "level_image_north_pole", nullptr},
        {"WESTERN TOWN", "level_medium", "com.quillfen.tovalinn.westernsmall", "level_image_western_town", nullptr},
        {"PIRATE BAY", "level_medium", "PirateBay", "level_image_piratebay", nullptr},
        {"TORTUGA", "level_hard", "com.quillfen.tovalinn.tortuga", "level_image_tortuga", nullptr},
        {"RUBY VILLAGE", "level_easy", "com.quillfen.tovalinn.rubyvillage", "level_image_ruby_village", nullptr},
        {"TANG-SHI VILLAGE", "level_hard", "com.quillfen.tovalinn.samurailevel", "level_image_tang_shi_village", nullptr},
        {"HIGH NOON", "level_hard", "com.quillfen.tovalinn.westerncity", "level_image_high_noon", nullptr},
        {"TROUBLE IN THE CLOUDS", "level_hard", "CloudsNeighborhood", "level_image_trouble_in_the_clouds", nullptr},
        {"CHRISTMAS MORNING", "level_easy", "Christmas free", "level_image_xmas_morning", "xmas"},
        {"NOT SO SILENT NIGHT", "level_hard", "Christmas", "level_image_xmas_evening", "xmas"},
        {"GRAVEYARD PARTY", "level_easy", "Graveyard Party", "level_image_graveyard_party", "halloween"},
        {"TRICK OR TREATS", "level_medium", "Trick or Treats", "level_image_trick_or_treats", "halloween"},
    };
    return c;
}

int medalsForScore(int score) {
    int n = 0;
    for (int t : kMedalThresholds)
        if (score >= t) ++n;
    return n;
}

int totalMedalScore(const std::vector<Level>& levels) {
    int total = 0;
    for (const Level& l : levels) {
        if (l.specialLevelId) continue;
        total += medalsForScore(l.highScore);
    }
    return total;
}

} // namespace tov
